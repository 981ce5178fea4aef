// tjmtool: make, inspect and check .tjm model files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/model/TjmReader.h"
#include "kernel/model/TjmWriter.h"
#include "platform/io/Paths.h"
#include "tools/tjmtool/ModelMaker.h"
#include "platform/io/DataRootOption.h"
#include "platform/io/FileIO.h"

namespace {

// Printed to stdout for --help, and to stderr with exit status 2 whenever the command line matches
// no command.
const char* kUsage =
    "usage: tjmtool make PHOTO MODEL.tjm --eyes LX,LY,RX,RY --mouth MX,MY [--eye-texture BMP]\n"
    "                    [--mouth-texture PICTURE] [--variant N]\n"
    "       tjmtool info MODEL.tjm\n"
    "       tjmtool validate MODEL.tjm...\n"
    "\n"
    "  make      places the built-in face on the photo by its landmarks (photo pixels inside\n"
    "            the photo, the eye on the left of the picture first), fits its eye and mouth\n"
    "            contours to the eye openings and lip lines found around them and writes the\n"
    "            model; the eyeball texture is made from the photo's own eyes unless\n"
    "            --eye-texture gives one, the inside of the mouth is the built-in one in\n"
    "            the hue of the photo's lips unless --mouth-texture gives a picture; the\n"
    "            mouth variant is 1 (lips and lids drawn along smoothed curves) unless\n"
    "            --variant gives another (0: the plain contour polygons)\n"
    "  info      prints the header, the vertex counts of the four meshes and the textures\n"
    "  validate  checks every count and size; exit status 0 only when all models are sound\n";

// Formats 16 bytes as a braced GUID, the first three groups with their bytes reversed and the rest
// in order: bytes 00 01 02 … 0F print as {03020100-0504-0706-0809-0A0B0C0D0E0F}. The 38 characters
// and the terminator fit in s.
std::string Guid(const uint8_t* b) {
    char s[40];
    std::snprintf(s, sizeof s, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3], b[2],
                  b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return s;
}

// bmp follows the header's texture kind: a BMP texture reports its info header and pixel byte
// count, a JPEG one only its byte count.
void PrintTexture(const char* name, const tjm::TjmTexture& t, bool bmp) {
    if (bmp)
        std::printf("%-16s BMP %d x %d, %d bits, %zu pixel bytes\n", name, t.info.width, t.info.height, t.info.bitCount,
                    t.pixels.size());
    else
        std::printf("%-16s JPEG %zu bytes\n", name, t.jpeg.size());
}

// Exit status 1 when the file cannot be read as a model, with the reader's message tied to the
// path. Otherwise the header fields, the mesh sizes and the textures go to stdout, and the status
// is 0.
int Info(const char* path) {
    tjm::TjmModel m;
    std::string error;
    if (tjm::ReadTjmFile(path, m, &error) != tjm::kStatusOk) {
        std::fprintf(stderr, "tjmtool: %s\n", platform::io::AboutFile(path, error).c_str());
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
    // Only the low byte of the variant is shown, the same byte MakeModel stores.
    if (m.hasExtension) std::printf("mouth variant    %d\n", m.mouthVariant & 0xff);
    else std::printf("mouth variant    0 (no extension)\n");
    if (!m.mouthJpeg.empty()) std::printf("mouth texture    JPEG %zu bytes\n", m.mouthJpeg.size());
    else std::printf("mouth texture    none\n");
    return 0;
}

// Fills out only when exactly count comma-separated numbers parse. With count 4, "10,20,30,40"
// fills out, while "10,20,x" or three numbers return false and leave out untouched. Each number
// must end at a comma or at the end of the text.
bool Numbers(const char* text, double* out, size_t count) {
    std::vector<double> v;
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        v.push_back(std::strtod(p, &end));
        if (end == p || (*end && *end != ',')) return false;
        p = *end == ',' ? end + 1 : end;
    }
    if (v.size() != count) return false;
    for (size_t i = 0; i < count; ++i) out[i] = v[i];
    return true;
}

// Returns -1 for any command-line mistake so that main prints the usage. It returns 1 when making
// or writing the model fails, and 0 once the model is written.
int Make(int argc, char** argv) {
    if (argc < 4) return -1;
    tjm::MakeOptions o;
    o.photo = argv[2];
    const std::string output = argv[3];
    bool eyes = false, mouth = false;
    // Options come in name-value pairs from argv[4] on. A name without its value, or an unknown
    // name, is a usage error. A repeated option keeps its last value.
    for (int i = 4; i < argc; i += 2) {
        if (i + 1 >= argc) return -1;
        const std::string a = argv[i];
        const char* value = argv[i + 1];
        if (a == "--eyes") eyes = Numbers(value, o.eyes, 4);
        else if (a == "--mouth") mouth = Numbers(value, o.mouth, 2);
        else if (a == "--eye-texture") o.eyeTexture = value;
        else if (a == "--mouth-texture") o.mouthTexture = value;
        else if (a == "--variant") o.mouthVariant = std::atoi(value);
        else return -1;
    }
    // Both landmark options are required. A malformed one counts as missing, because Numbers
    // returned false into its flag.
    if (!eyes || !mouth) return -1;
    // The output must not be one of the inputs. A non-empty message from OutputIsInput is printed,
    // and the run ends with status 1 before anything is made.
    if (const std::string same = platform::io::OutputIsInput(output, {o.photo, o.eyeTexture, o.mouthTexture});
        !same.empty())
        return std::fprintf(stderr, "tjmtool: %s\n", same.c_str()), 1;
    tjm::TjmModel model;
    std::string error;
    if (!tjm::MakeModel(o, model, &error) || !tjm::WriteTjmFile(output, model, &error)) {
        std::fprintf(stderr, "tjmtool: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Reads every path even after a failure, so each bad model gets its own message. The status is 1
// if any of them failed.
int Validate(int count, char** paths) {
    int bad = 0;
    for (int i = 0; i < count; ++i) {
        tjm::TjmModel m;
        std::string error;
        if (tjm::ReadTjmFile(paths[i], m, &error) != tjm::kStatusOk) {
            std::fprintf(stderr, "tjmtool: %s\n", platform::io::AboutFile(paths[i], error).c_str());
            ++bad;
        } else {
            std::printf("%s: ok\n", paths[i]);
        }
    }
    return bad ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The data-root option is taken before any command is looked at; if it is refused, the tool
    // exits with status 2.
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "tjmtool: %s\n", e.c_str()), 2;
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && !std::strcmp(argv[1], "make")) {
        const int r = Make(argc, argv);
        // A negative result is a usage error. Control falls through the other checks, which cannot
        // match "make", to the usage text.
        if (r >= 0) return r;
    }
    // info takes exactly one model; validate takes one or more.
    if (argc == 3 && !std::strcmp(argv[1], "info")) return Info(argv[2]);
    if (argc >= 3 && !std::strcmp(argv[1], "validate")) return Validate(argc - 2, argv + 2);
    std::fputs(kUsage, stderr);
    return 2;
}
