/*
 * Copies one file onto a target path through a temporary file beside the target. The source and
 * target are checked first. The bytes then go to the temporary file, which takes the source's
 * permission bits and is renamed over the target. Any failure after the temporary file exists
 * removes it again.
 */
#include "modules/filemanager/main/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/io/CopyFileBytes.h"
#include "platform/io/TempName.h"

namespace filemanager {

namespace {

std::string Reason(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Closes its descriptor when it leaves scope, so every early return closes what was opened.
// release hands the descriptor out without closing it.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

}  // namespace

CopyOutcome CopyFileInto(const std::string& source, const std::string& target) {
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return {CopyResult::Failed, Reason("cannot be read", errno)};
    struct stat from {};
    if (::fstat(in.get(), &from) != 0) return {CopyResult::Failed, Reason("cannot be read", errno)};
    if (!S_ISREG(from.st_mode)) return {CopyResult::Failed, "is not a file"};

    struct stat to {};
    if (::stat(target.c_str(), &to) == 0) {
        // This test runs before the read-only test, so copying a file onto itself answers SameFile
        // even when the file has no write bit.
        if (to.st_dev == from.st_dev && to.st_ino == from.st_ino) return {CopyResult::SameFile, {}};
        if (!S_ISREG(to.st_mode)) return {CopyResult::Failed, "the target is not a file"};
        if ((to.st_mode & 0222) == 0) return {CopyResult::Failed, "the target is read-only"};
    } else if (errno != ENOENT) {
        return {CopyResult::Failed, Reason("the target cannot be reached", errno)};
    }

    std::string temp = platform::io::TempTemplateBeside(target, ".", ".");
    Fd out(::mkstemp(temp.data()));
    if (out.get() < 0) return {CopyResult::Failed, Reason("the target folder cannot be written", errno)};
    auto fail = [&](const char* what, int error) {
        ::unlink(temp.c_str());
        return CopyOutcome{CopyResult::Failed, Reason(what, error)};
    };
    if (const int error = platform::io::CopyFileBytes(in.get(), out.get(), from.st_size)) return fail("copy failed", error);
    if (::fchmod(out.get(), from.st_mode & 0777) != 0) return fail("copy failed", errno);
    // The descriptor is released first so the destructor does not close it a second time. A failed
    // close, which can report a delayed write error, fails the copy before the rename.
    if (::close(out.release()) != 0) return fail("copy failed", errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail("cannot be put in place", errno);
    return {CopyResult::Copied, {}};
}

}  // namespace filemanager
