// rkdemo: renders the renderer's test scene (a photo-like background and a textured,
// face-sized mesh) to a BMP or PNG file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "render/RKContext.h"
#include "render/demo/DemoScene.h"
#include "render/demo/FrameImage.h"
#include "platform/io/DataRootOption.h"

namespace {
void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: rkdemo [--size WIDTHxHEIGHT] [--turn RADIANS] OUTPUT.bmp|OUTPUT.png\n"
                 "Renders the renderer's test scene: a background picture and a textured face-sized mesh.\n");
}
}  // namespace

int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "rkdemo: %s\n", e.c_str()), 2;
    int width = 640, height = 480;
    float turn = 0.3f;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        // With no value after the flag, the i + 1 < argc test fails and the argument ends up in
        // the usage branch.
        if (arg == "--size" && i + 1 < argc) {
            // "800x600" sets both sizes; a result with fewer than two numbers, or either side
            // outside 16 to 8192, is rejected with exit code 2.
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 16 || height < 16 || width > 8192 ||
                height > 8192) {
                std::fprintf(stderr, "rkdemo: bad size '%s' (16x16 to 8192x8192)\n", argv[i]);
                return 2;
            }
        } else if (arg == "--turn" && i + 1 < argc) {
            char* end = nullptr;
            turn = std::strtof(argv[++i], &end);
            // Any characters left after the number, as in "0.3rad", make the turn invalid.
            if (!end || *end) {
                std::fprintf(stderr, "rkdemo: bad turn '%s'\n", argv[i]);
                return 2;
            }
        } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
            output = arg;
        } else {
            Usage(stderr);
            return 2;
        }
    }
    if (output.empty()) {
        Usage(stderr);
        return 2;
    }
    // Exit code 1 marks failures after parsing, while 2 marks bad command lines.
    DemoScene scene;
    if (!scene.Build(width, height)) {
        std::fprintf(stderr, "rkdemo: cannot set up a %dx%d render context\n", width, height);
        return 1;
    }
    scene.Render(turn);
    std::string error;
    const RKContext* c = scene.context();
    // Writes the colour buffer left by Render, at the size the context reports.
    if (!WriteFrameImage(output, c->colorBuffer, c->width, c->height, &error)) {
        std::fprintf(stderr, "rkdemo: %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    std::printf("rkdemo: wrote %s (%dx%d, %d triangles)\n", output.c_str(), width, height, scene.triangles());
    return 0;
}
