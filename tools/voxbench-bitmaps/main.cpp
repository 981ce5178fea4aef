// voxbench-bitmaps: draws the voice editor's built-in bitmaps into a folder (8-bit palette
// bitmaps, byte-identical on every run).
//   voxbench-bitmaps OUTDIR     writes OUTDIR/bitmap104.bmp (the expression pictures) and
//                               OUTDIR/bitmap106.bmp (the toolbar's buttons)
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/io/FileIO.h"
#include "platform/win/Bmp.h"
#include "tools/voxbench-bitmaps/ExpressionFaces.h"
#include "tools/voxbench-bitmaps/ToolbarButtons.h"

namespace {

using voxbench_bitmaps::IndexedPicture;

// Each built-in bitmap: its file name and the function that draws it.
struct Bitmap {
    const char* file;
    IndexedPicture (*draw)();
};
const Bitmap kBitmaps[] = {
    {"bitmap104.bmp", voxbench_bitmaps::DrawExpressionStrip},
    {"bitmap106.bmp", voxbench_bitmaps::DrawToolbarStrip},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::printf("usage: voxbench-bitmaps OUTDIR\nWrites the voice editor's built-in bitmaps into OUTDIR:\n");
        for (const Bitmap& b : kBitmaps) std::printf("  %s\n", b.file);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "voxbench-bitmaps: expected one output folder (see --help)\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const Bitmap& b : kBitmaps) {
        const IndexedPicture picture = b.draw();
        const auto bytes =
            platform::win::EncodeIndexedBmp(picture.width(), picture.height(), picture.indices(), picture.palette());
        const std::string path = folder + "/" + b.file;
        std::string error;
        if (bytes.empty() || !platform::io::WriteFileAtomically(path, bytes, &error)) {
            std::fprintf(stderr, "voxbench-bitmaps: %s: %s\n", path.c_str(), error.empty() ? "cannot encode" : error.c_str());
            return 1;
        }
    }
    return 0;
}
