// cursor-pictures: draws the program's own cursors into a folder.
//   cursor-pictures OUTDIR     writes OUTDIR/cursor5992.cur ... OUTDIR/waiting.ani
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/io/FileIO.h"
#include "tools/cursor-pictures/CursorPictures.h"

int main(int argc, char** argv) {
    using cursor_pictures::AllCursorPictures;
    // Only a single argument that is exactly "--help" or "-h" prints the usage, so an output
    // folder with either name cannot be given.
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::printf("usage: cursor-pictures OUTDIR\nWrites the program's own cursors into OUTDIR:\n");
        for (const auto& p : AllCursorPictures()) std::printf("  %s\n", p.file);
        return 0;
    }
    // A wrong argument count exits with 2, apart from the 1 used for a failed picture.
    if (argc != 2) {
        std::fprintf(stderr, "cursor-pictures: expected one output folder (see --help)\n");
        return 2;
    }
    for (const auto& p : AllCursorPictures()) {
        const auto bytes = p.encode();
        const std::string path = std::string(argv[1]) + "/" + p.file;
        std::string error;
        // An empty encoding counts as a failure too; then no write error was set, so the message
        // says "cannot encode". The loop stops at the first failure, leaving earlier files
        // written.
        if (bytes.empty() || !platform::io::WriteFileAtomically(path, bytes, &error)) {
            std::fprintf(stderr, "cursor-pictures: %s: %s\n", path.c_str(), error.empty() ? "cannot encode" : error.c_str());
            return 1;
        }
    }
    return 0;
}
