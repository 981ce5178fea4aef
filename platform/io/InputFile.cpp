#include "platform/io/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::io {

namespace {
// What a file that is not a regular one is, for the reason it is refused.
const char* NotRegular(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder, not a regular file";
    if (S_ISFIFO(mode)) return "a pipe (FIFO), not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    return "not a regular file";
}
}  // namespace

int OpenInputFile(const std::string& path, std::string& why, uint64_t* size) {
    // Looked at first: opening a device can have effects of its own.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return why = std::strerror(errno), -1;
    if (!S_ISREG(st.st_mode)) return why = NotRegular(st.st_mode), -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return why = std::strerror(errno), -1;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        why = S_ISREG(st.st_mode) ? std::strerror(errno) : NotRegular(st.st_mode);
        ::close(fd);
        return -1;
    }
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

}  // namespace platform::io
