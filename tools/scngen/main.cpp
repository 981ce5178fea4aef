// scngen: writes the default face scene "female.scn" (the render library compiles in the
// copy in data/).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "tools/scngen/DefaultScene.h"
#include "platform/io/DataRootOption.h"

namespace {

void Usage(FILE* to) {
    std::fprintf(to,
                 "usage: scngen OUT.scn\n"
                 "Writes the default face scene to OUT.scn.\n");
}

// Writes through WriteFileAtomically and prints one error line naming the path together with the
// library's reason.
bool Write(const std::string& path, const void* data, size_t size) {
    std::string error;
    if (!platform::io::WriteFileAtomically(path, {static_cast<const uint8_t*>(data), size}, &error)) {
        std::fprintf(stderr, "scngen: %s\n", platform::io::AboutFile(path, "cannot write: " + error).c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The data-root option is handled before the argument loop looks at argv.
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "scngen: %s\n", e.c_str()), 2;
    std::string out;
    // Exactly one positional argument is accepted, the output path. Any other dash option or a
    // second path exits with 2, as does a missing path. --help or -h prints usage to stdout and
    // exits 0.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            Usage(stdout);
            return 0;
        } else if (argv[i][0] != '-' && out.empty()) {
            out = argv[i];
        } else {
            std::fprintf(stderr, "scngen: unexpected argument %s\n", argv[i]);
            Usage(stderr);
            return 2;
        }
    }
    if (out.empty()) {
        Usage(stderr);
        return 2;
    }
    std::vector<uint8_t> scene;
    // A layout failure while building the scene is reported and exits 1, the same code as a failed
    // write.
    try {
        scene = scngen::BuildDefaultScene();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scngen: the scene layout is inconsistent: %s\n", e.what());
        return 1;
    }
    return Write(out, scene.data(), scene.size()) ? 0 : 1;
}
