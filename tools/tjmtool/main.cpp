// tjmtool: inspect and check .tjm model files.
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/model/TjmReader.h"

namespace {

const char* kUsage =
    "usage: tjmtool info MODEL.tjm\n"
    "       tjmtool validate MODEL.tjm...\n"
    "\n"
    "  info      prints the header, the vertex counts of the four meshes and the textures\n"
    "  validate  checks every count and size; exit status 0 only when all models are sound\n";

std::string Guid(const uint8_t* b) {
    char s[40];
    std::snprintf(s, sizeof s, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3], b[2],
                  b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return s;
}

void PrintTexture(const char* name, const tjm::TjmTexture& t, bool bmp) {
    if (bmp)
        std::printf("%-16s BMP %d x %d, %d bits, %zu pixel bytes\n", name, t.info.width, t.info.height, t.info.bitCount,
                    t.pixels.size());
    else
        std::printf("%-16s JPEG %zu bytes\n", name, t.jpeg.size());
}

int Info(const char* path) {
    tjm::TjmModel m;
    std::string error;
    if (tjm::ReadTjmFile(path, m, &error) != tjm::kStatusOk) {
        std::fprintf(stderr, "tjmtool: %s: %s\n", path, error.c_str());
        return 1;
    }
    const tjm::TjmHeader& h = m.header;
    std::printf("tag              \"%.4s\"\n", h.tag);
    std::printf("scene            \"%s\"\n", h.SceneName().c_str());
    std::printf("texture type     \"%.4s\" (%s)\n", h.textureType, h.BmpTextures() ? "BMP" : "JPEG");
    std::printf("voice mode       %s\n", Guid(h.voiceMode).c_str());
    std::printf("volume           %d %%\n", h.volume);
    std::printf("pitch            %d\n", h.pitch);
    std::printf("speed            %d\n", h.speed);
    for (size_t i = 0; i < m.meshes.size(); ++i)
        std::printf("mesh %-11s %zu vertices\n", tjm::kMeshNames[i], m.meshes[i].size());
    PrintTexture("face texture", m.face, h.BmpTextures());
    PrintTexture("eyeball texture", m.eyeball, h.BmpTextures());
    if (m.hasExtension) std::printf("mouth variant    %d\n", m.mouthVariant & 0xff);
    else std::printf("mouth variant    0 (no extension)\n");
    if (!m.mouthJpeg.empty()) std::printf("mouth texture    JPEG %zu bytes\n", m.mouthJpeg.size());
    else std::printf("mouth texture    none\n");
    return 0;
}

int Validate(int count, char** paths) {
    int bad = 0;
    for (int i = 0; i < count; ++i) {
        tjm::TjmModel m;
        std::string error;
        if (tjm::ReadTjmFile(paths[i], m, &error) != tjm::kStatusOk) {
            std::fprintf(stderr, "tjmtool: %s: %s\n", paths[i], error.c_str());
            ++bad;
        } else {
            std::printf("%s: ok\n", paths[i]);
        }
    }
    return bad ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 3 && !std::strcmp(argv[1], "info")) return Info(argv[2]);
    if (argc >= 3 && !std::strcmp(argv[1], "validate")) return Validate(argc - 2, argv + 2);
    std::fputs(kUsage, stderr);
    return 2;
}
