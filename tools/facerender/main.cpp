// facerender: a photo, the face placed on it by three landmarks, and pose values in; one
// rendered frame (BMP, or PNG for a name ending in ".png") out.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/diag/Diagnostics.h"
#include "platform/io/Paths.h"
#include "platform/io/TempDir.h"
#include "render/RKImageLoad.h"
#include "render/demo/FrameImage.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"
#include "tools/facerender/FaceRig.h"
#include "platform/io/DataRootOption.h"

namespace {
// Returns 2 so that each caller can exit with the usage status directly.
int Usage() {
    std::fprintf(stderr,
                 "usage: facerender PHOTO OUTPUT --eyes LX,LY,RX,RY --mouth MX,MY [--size W,H]\n"
                 "       [--eye-texture BMP] [--mouth-texture BMP] [--variant N]\n"
                 "       [--height N] [--width N] [--tension N] [--expression NAME:LEVEL]\n"
                 "       [--gaze NAME:LEVEL] [--eyelids N]\n"
                 "Landmarks are photo pixels: the eye on the left of the picture first.\n");
    return 2;
}

// Parses comma-separated doubles and requires exactly count of them. "10.5,20" gives {10.5, 20}.
// "10,x" fails when strtod makes no progress, and "10;20" fails on the ';'. Empty text yields no
// numbers.
bool Numbers(const char* text, std::vector<double>& out, size_t count) {
    out.clear();
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        out.push_back(std::strtod(p, &end));
        if (end == p) return false;
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',') return false;
    }
    return out.size() == count;
}

// An eye or mouth texture must be a BMP or TGA picture the renderer reads: empty, or why
// it is refused (the renderer's reader says it in its diagnostics).
std::string TextureRefusal(const std::string& path) {
    // The last four characters, compared without case, so "EYE.BMP" passes.
    const std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    if (!platform::io::EqualsNoCase(ext, ".bmp") && !platform::io::EqualsNoCase(ext, ".tga"))
        return "the renderer reads BMP and TGA textures, and the name ends in neither .bmp nor .tga";
    // said gathers the diagnostic lines written while it lives; they become the reason when
    // loading fails.
    platform::diag::Capture said;
    int width = 0, height = 0, bits = 0;
    if (rkLoadImage(path, &width, &height, &bits)) return {};
    std::string why;
    for (std::string text : said.texts()) {
        // Bare "RK:" prefix lines carry no words and are skipped; each other line is trimmed and
        // the lines are joined with "; ".
        if (text == "RK:") continue;
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        if (!text.empty()) why += (why.empty() ? "" : "; ") + text;
    }
    return why.empty() ? "not a picture the renderer reads" : why;
}

// "smile:200" gives "smile" and 200. atoi turns a missing or non-numeric level into 0, which
// ApplyPose skips. An empty name, as in ":5", is refused.
bool NameLevel(const char* text, std::string& name, int& level) {
    const char* colon = std::strchr(text, ':');
    if (!colon) return false;
    name.assign(text, colon);
    level = std::atoi(colon + 1);
    return !name.empty();
}
}  // namespace

// Exit status is 2 for usage errors, 1 for a file, scene or write failure, and 0 for a written
// frame.
int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "facerender: %s\n", e.c_str()), 2;
    if (argc < 3) return Usage();
    const std::string photo = argv[1], output = argv[2];
    std::vector<double> eyes, mouth, size{256, 256}, v;
    std::string eyeTexture, mouthTexture;
    int variant = 0;
    facerig::Pose pose;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        // Every option takes a value, so an option without one is a usage error.
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        if (a == "--eyes") { if (!Numbers(value, eyes, 4)) return Usage(); }
        else if (a == "--mouth") { if (!Numbers(value, mouth, 2)) return Usage(); }
        else if (a == "--size") { if (!Numbers(value, size, 2) || size[0] < 8 || size[1] < 8 || size[0] > 4096 || size[1] > 4096) return Usage(); }
        else if (a == "--eye-texture") eyeTexture = value;
        else if (a == "--mouth-texture") mouthTexture = value;
        else if (a == "--variant") variant = std::atoi(value);
        else if (a == "--height") pose.height = std::atoi(value);
        else if (a == "--width") pose.width = std::atoi(value);
        else if (a == "--tension") pose.tension = std::atoi(value);
        else if (a == "--eyelids") pose.eyelids = std::atoi(value);
        else if (a == "--expression") { if (!NameLevel(value, pose.expression, pose.level)) return Usage(); }
        else if (a == "--gaze") { if (!NameLevel(value, pose.gaze, pose.gazeLevel)) return Usage(); }
        else return Usage();
    }
    if (eyes.empty() || mouth.empty()) return Usage();
    // Textures are checked before any scene work, so a bad texture fails quickly; exit status is
    // 1.
    for (const auto& [what, path] : {std::pair{"eye", eyeTexture}, {"mouth", mouthTexture}}) {
        const std::string why = path.empty() ? std::string() : TextureRefusal(path);
        if (why.empty()) continue;
        std::fprintf(stderr, "facerender: cannot read the %s texture: %s\n", what, platform::io::AboutFile(path, why).c_str());
        return 1;
    }

    platform::diag::Capture quiet;  // the scene's progress lines
    // Owned, so that the folder of a run that was killed goes with the next run's sweep.
    platform::io::SweepDeadTempDirs(platform::io::SystemTempPath(), "QVR-");
    platform::io::PrivateTempDir temp;
    if (!temp.CreateOwned("QVR-")) {
        std::fprintf(stderr, "facerender: cannot create a temporary folder\n");
        return 1;
    }
    CShow show;
    show.SetTempFolder(temp.path() + "/");
    // The window matches the output size, so the colour buffer has exactly the pixels written out.
    show.SetWindowSize(int(size[0]), int(size[1]));
    show.SetSceneBytes(render::DefaultSceneBytes());
    if (!show.CreateContext(nullptr) || !show.InitScene()) {
        std::fprintf(stderr, "facerender: the face scene cannot be made\n");
        return 1;
    }
    // landmarks are photo pixels; the photo's size is needed to turn them into scene units
    if (!show.LoadFaceImage(photo)) {
        const std::string& why = show.ImageError();
        // "cannot read PHOTO: why", the photo named once where the reader's words name it too.
        const bool named = why.find(photo) != std::string::npos && why.rfind(photo, 0) != 0;
        std::fprintf(stderr, "facerender: cannot read%s\n",
                     (named ? ": " + why : " " + platform::io::AboutFile(photo, why)).c_str());
        return 1;
    }
    const facerig::Landmarks landmarks{{eyes[0], eyes[1]}, {eyes[2], eyes[3]}, {mouth[0], mouth[1]}};
    // With no features given, the chin and the openings are searched in the photo the show has
    // just loaded.
    if (std::string why; !facerig::PlaceOnPhoto(show, landmarks, nullptr, &why)) {
        std::fprintf(stderr, "facerender: %s: %s\n", photo.c_str(), why.c_str());
        return 1;
    }
    if (!facerig::FinishModel(show, photo, eyeTexture, mouthTexture, variant)) {
        std::fprintf(stderr, "facerender: cannot read %s\n", photo.c_str());
        return 1;
    }
    const std::vector<uint32_t> frame = facerig::RenderPose(show, pose);
    std::string error;
    const bool ok = WriteFrameImage(output, frame.data(), int(size[0]), int(size[1]), &error);
    // The scene is unloaded before the write result is checked, so both the success and failure
    // paths release it.
    show.UnloadScene();
    if (!ok) {
        std::fprintf(stderr, "facerender: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
