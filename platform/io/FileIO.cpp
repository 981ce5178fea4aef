#include "platform/io/FileIO.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::io {
namespace {
void setError(std::string* error, const std::string& what, const std::string& path, int err) {
    if (error) *error = what + " '" + path + "': " + std::strerror(err);
}

// The temporary files of this writer are "NAME.tmp" and six letters or digits.
bool IsWriterTempName(const char* name) {
    const size_t n = std::strlen(name);
    if (n < 11 || std::strncmp(name + n - 10, ".tmp", 4) != 0) return false;
    for (size_t i = n - 6; i < n; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// A writer killed before its rename leaves its temporary file beside the target. The
// first write into a folder in each process removes those of ours unchanged for a day
// (a writer still at work touches its file far more often).
void SweepStaleTempFiles(const std::string& target) {
    static std::mutex mutex;
    static auto* swept = new std::set<std::string>;  // never destroyed: writers may run at exit
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    {
        std::lock_guard lock(mutex);
        if (!swept->insert(folder).second) return;
    }
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    const int listFd = ::dup(dirFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) ::close(listFd);
        ::close(dirFd);
        return;
    }
    constexpr time_t kStaleSeconds = 24 * 60 * 60;
    const time_t now = ::time(nullptr);
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(dir)) {
        if (!IsWriterTempName(e->d_name)) continue;
        struct stat st {};
        if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && now - st.st_mtime >= kStaleSeconds)
            stale.push_back(e->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : stale) ::unlinkat(dirFd, name.c_str(), 0);
    ::close(dirFd);
}
}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string* error, uint64_t maxBytes) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot open", path, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = errno ? errno : EISDIR;
        ::close(fd);
        setError(error, "not a readable file", path, err);
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        if (error) *error = "file too large '" + path + "'";
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            setError(error, "cannot read", path, err);
            return false;
        }
        if (n == 0) break;  // the file shrank meanwhile
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    ::close(fd);
    return true;
}

AtomicFileWriter::~AtomicFileWriter() { Abort(); }

bool AtomicFileWriter::Open(const std::string& path, std::string* error) {
    Abort();
    if (path.empty()) {
        if (error) *error = "empty file name";
        return false;
    }
    target_ = path;
    SweepStaleTempFiles(path);
    std::string tmpl = path + ".tmpXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) {
        setError(error, "cannot create a temporary file beside", path, errno);
        return false;
    }
    temp_ = name.data();
    // Keep the mode of the file being replaced; a new file gets the usual 0666 & ~umask.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        ::fchmod(fd_, st.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
    failed_ = false;
    return true;
}

bool AtomicFileWriter::Write(const void* data, size_t n) {
    if (fd_ < 0 || failed_) return false;
    auto p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd_, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            failed_ = true;
            failure_ = std::strerror(w < 0 ? errno : ENOSPC);
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool AtomicFileWriter::Commit(std::string* error) {
    if (fd_ < 0) {
        if (error) *error = "no file open";
        return false;
    }
    if (failed_) {
        if (error) *error = "cannot write '" + target_ + "': " + failure_;
        Abort();
        return false;
    }
    if (flush_ && ::fsync(fd_) != 0) {
        setError(error, "cannot flush", target_, errno);
        Abort();
        return false;
    }
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        setError(error, "cannot close", target_, errno);
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        setError(error, "cannot replace", target_, errno);
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    temp_.clear();
    return true;
}

void AtomicFileWriter::Abort() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    failed_ = false;
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> data, std::string* error) {
    AtomicFileWriter w;
    if (!w.Open(path, error)) return false;
    w.Write(data.data(), data.size());
    return w.Commit(error);
}

bool WriteFileReplacing(const std::string& path, std::span<const uint8_t> data, std::string* error) {
    AtomicFileWriter w(false);
    if (!w.Open(path, error)) return false;
    w.Write(data.data(), data.size());
    return w.Commit(error);
}

bool SyncVolume(const std::string& path, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot open", path, errno);
        return false;
    }
    const bool ok = ::syncfs(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok) setError(error, "cannot flush the volume of", path, err);
    return ok;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace platform::io
