// album-pictures: draws the album's built-in bitmaps and icons into a folder.
//   album-pictures OUTDIR     writes OUTDIR/bitmap13017.bmp ... OUTDIR/icon14013.ico
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/io/FileIO.h"
#include "tools/album-pictures/AlbumPictures.h"

int main(int argc, char** argv) {
    using album_pictures::AllAlbumPictures;
    // Help is recognised only as the sole argument. It lists each picture's file name, so the
    // output set is known without writing anything.
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::printf("usage: album-pictures OUTDIR\nWrites the album's built-in pictures into OUTDIR:\n");
        for (const auto& p : AllAlbumPictures()) std::printf("  %s\n", p.file);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "album-pictures: expected one output folder (see --help)\n");
        return 2;
    }
    // Pictures are written one at a time. The first failure ends the run with status 1, and files
    // already written stay in the folder.
    for (const auto& p : AllAlbumPictures()) {
        const auto bytes = album_pictures::EncodeAlbumPicture(p);
        const std::string path = std::string(argv[1]) + "/" + p.file;
        std::string error;
        // An empty encoding counts as a failure. When error is left empty, as it is when the
        // encoding came back empty and no write was tried, the message says "cannot encode".
        if (bytes.empty() || !platform::io::WriteFileAtomically(path, bytes, &error)) {
            std::fprintf(stderr, "album-pictures: %s: %s\n", path.c_str(), error.empty() ? "cannot encode" : error.c_str());
            return 1;
        }
    }
    return 0;
}
