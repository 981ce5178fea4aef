// skingen DESC OUTDIR: makes a panel skin (bitmaps, content file, text profile) from a short
// description (see SkinDescription.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "tools/skingen/SkinBuilder.h"
#include "tools/skingen/SkinDescription.h"

// Runs a description through four steps in order and stops at the first that fails: reads DESC,
// parses it into a SkinDescription, builds the bitmaps, content and profile into SkinFiles, and
// writes them into OUTDIR. Exit status is 0 on success or on help, 2 when the argument count is
// wrong, and 1 when a step fails, with that step's reason on stderr. Parse and build errors also
// name DESC. Help is shown only when "--help" or "-h" is the sole argument.
int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "usage: skingen DESC OUTDIR\n"
            "Draws the skin a description names (size, palette, background, children with their\n"
            "looks and labels) and writes NAME_bg.bmp, NAME_fc.bmp, NAME.cnt and NAME.ini into\n"
            "OUTDIR. The same description always gives the same bytes.\n");
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "skingen: expected DESC OUTDIR (see --help)\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::io::ReadFileBytes(argv[1], bytes, &error, uint64_t(1) << 20)) {
        std::fprintf(stderr, "skingen: %s\n", error.c_str());
        return 1;
    }
    skingen::SkinDescription skin;
    if (!skingen::ParseSkinDescription(std::string(bytes.begin(), bytes.end()), skin, &error)) {
        std::fprintf(stderr, "skingen: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    skingen::SkinFiles files;
    if (!skingen::BuildSkin(skin, files, &error)) {
        std::fprintf(stderr, "skingen: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!skingen::WriteSkin(files, argv[2], &error)) {
        std::fprintf(stderr, "skingen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
