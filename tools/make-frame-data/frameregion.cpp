// frameregion SHAPE.bmp PICTURE: the window shape of a picture, as the panels cache it.
// The shape is a bitmap of the picture's size whose black pixels lie outside the window;
// its region is written as the region cache beside PICTURE (PICTURE's stem + ".rgn"),
// stamped with PICTURE's last-write time.
#include <cstdio>
#include <cstring>
#include <string>

#include "panel/draw/PictureFiles.h"
#include "panel/region/BitmapRegion.h"
#include "panel/region/RegionCache.h"
#include "platform/win/Gdi.h"

namespace win = platform::win;

namespace {
std::string FolderOf(const std::string& p) {
    const size_t s = p.find_last_of('/');
    return s == std::string::npos ? "." : p.substr(0, s);
}
std::string NameOf(const std::string& p) {
    const size_t s = p.find_last_of('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: frameregion SHAPE.bmp PICTURE\n"
                    "Writes the region of SHAPE's non-black pixels as PICTURE's region cache (.rgn).\n");
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "frameregion: expected SHAPE.bmp PICTURE (see --help)\n");
        return 2;
    }
    const std::string shape = argv[1], picture = argv[2];
    win::HBITMAP bitmap = panel::LoadBitmapFile(FolderOf(shape), NameOf(shape));
    if (!bitmap) {
        std::fprintf(stderr, "frameregion: %s: cannot read the bitmap\n", shape.c_str());
        return 1;
    }
    win::HRGN region = panel::BitmapToRegion(nullptr, bitmap, win::RGB(0, 0, 0), -1);
    win::DeleteObject(bitmap);
    if (!region) {
        std::fprintf(stderr, "frameregion: %s: every pixel is black\n", shape.c_str());
        return 1;
    }
    std::string error;
    const int written = panel::WriteRegionFileBeside(FolderOf(picture), NameOf(picture), region, &error);
    win::DeleteObject(region);
    if (!written) {
        std::fprintf(stderr, "frameregion: %s: the region file could not be written: %s\n", picture.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
