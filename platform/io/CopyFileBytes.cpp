/*
 * Copies with copy_file_range through both files' offsets, then finishes with a read and write
 * loop from where that stopped to the source's end.
 */
#include "platform/io/CopyFileBytes.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform::io {

int CopyFileBytes(int in, int out, off_t size) {
    off_t done = 0;
    while (done < size) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(size - done), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n == 0) break;  // the source got shorter meanwhile
        if (errno == EINTR) continue;
        // These errors mean the kernel cannot copy between these files, so the plain loop takes
        // over instead of failing.
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
        return errno;
    }
    // Both offsets are set to the count copied so the loop resumes exactly there. This assumes
    // both files started at offset 0.
    if (::lseek(in, done, SEEK_SET) < 0 || ::lseek(out, done, SEEK_SET) < 0) return errno;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        // Reading stops only at end of file, not at size, so bytes the source gained are copied
        // too.
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t off = 0; off < n;) {
            // A short write is continued from where it stopped.
            const ssize_t w = ::write(out, buffer.data() + off, size_t(n - off));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            off += w;
        }
    }
}

}  // namespace platform::io
