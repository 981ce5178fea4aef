#include "modules/filemanager/main/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace filemanager {

namespace {

std::string Reason(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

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

// Copies every byte of `in` (from offset 0) to `out`; 0 or the errno of the failure.
int CopyBytes(int in, int out, off_t size) {
    off_t done = 0;
    while (done < size) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(size - done), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n == 0) break;  // the source got shorter meanwhile
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
            break;
        }
        return errno;
    }
    // What copy_file_range could not take (and whatever the source grew by) goes the plain road.
    if (::lseek(in, done, SEEK_SET) < 0 || ::lseek(out, done, SEEK_SET) < 0) return errno;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t off = 0; off < n;) {
            const ssize_t w = ::write(out, buffer.data() + off, size_t(n - off));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            off += w;
        }
    }
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat x {}, y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

CopyOutcome CopyFileInto(const std::string& source, const std::string& target) {
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return {CopyResult::Failed, Reason("cannot be read", errno)};
    struct stat from {};
    if (::fstat(in.get(), &from) != 0) return {CopyResult::Failed, Reason("cannot be read", errno)};
    if (!S_ISREG(from.st_mode)) return {CopyResult::Failed, "is not a file"};

    struct stat to {};
    if (::stat(target.c_str(), &to) == 0) {
        if (to.st_dev == from.st_dev && to.st_ino == from.st_ino) return {CopyResult::SameFile, {}};
        if (!S_ISREG(to.st_mode)) return {CopyResult::Failed, "the target is not a file"};
        if ((to.st_mode & 0222) == 0) return {CopyResult::Failed, "the target is read-only"};
    } else if (errno != ENOENT) {
        return {CopyResult::Failed, Reason("the target cannot be reached", errno)};
    }

    std::string temp = FolderOf(target) + "/." + NameOf(target) + ".XXXXXX";
    Fd out(::mkstemp(temp.data()));
    if (out.get() < 0) return {CopyResult::Failed, Reason("the target folder cannot be written", errno)};
    auto fail = [&](const char* what, int error) {
        ::unlink(temp.c_str());
        return CopyOutcome{CopyResult::Failed, Reason(what, error)};
    };
    if (const int error = CopyBytes(in.get(), out.get(), from.st_size)) return fail("copy failed", error);
    if (::fchmod(out.get(), from.st_mode & 0777) != 0) return fail("copy failed", errno);
    if (::close(out.release()) != 0) return fail("copy failed", errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail("cannot be put in place", errno);
    return {CopyResult::Copied, {}};
}

}  // namespace filemanager
