// A process that owns temporary folders, for the temporary-folder tests.
//   tempdir_owner hold PARENT     an owned folder in PARENT; prints its path, waits for
//                                 standard input to close, then ends normally
//   tempdir_owner process         the process's temporary folder with a file in it;
//                                 prints its path and ends normally
//   tempdir_owner process-hold    the same, then waits for standard input to close
//   tempdir_owner throw           the same, then ends on an uncaught exception
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "platform/io/TempDir.h"

namespace {

void waitForClose() {
    char c;
    while (::read(0, &c, 1) > 0) {
    }
}

std::string processFolderWithFile() {
    std::string error;
    std::string path = platform::io::ProcessTempPath(&error);
    if (path.empty()) throw std::runtime_error(error);
    int fd = platform::io::CreateNewFile(path + "/work.bin", &error);
    if (fd < 0) throw std::runtime_error(error);
    ::close(fd);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "hold" && argc > 2) {
        platform::io::PrivateTempDir dir;
        std::string error;
        if (!dir.CreateOwned("qvown-", argv[2], &error)) {
            std::fprintf(stderr, "tempdir_owner: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", dir.path().c_str());
        std::fflush(stdout);
        waitForClose();
        return 0;
    }
    if (mode == "process" || mode == "process-hold" || mode == "throw") {
        std::string path = processFolderWithFile();
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
        if (mode == "process-hold") waitForClose();
        if (mode == "throw") throw std::runtime_error("thrown on purpose");
        return 0;
    }
    std::fprintf(stderr, "usage: tempdir_owner hold PARENT | process | process-hold | throw\n");
    return 2;
}
