#include "platform/io/FileIO.h"
#include "platform/io/InputFile.h"
#include "platform/io/TempName.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <system_error>
#include <thread>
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

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// fsync of a file or folder by name; errno of the failure, 0 on success.
int SyncPath(const std::string& path, bool folder) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : O_NOFOLLOW));
    if (fd < 0) return errno;
    int err = 0;
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        // A folder that cannot be flushed on its own (some network file systems) is
        // made durable by the server; nothing more can be done for it here.
        if (!(folder && (errno == EINVAL || errno == EROFS))) err = errno;
        break;
    }
    ::close(fd);
    return err;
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
    const std::string folder = FolderOf(target);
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

namespace {
// Opens a regular file for reading; -1 with the reason, else the descriptor and its size.
int OpenForReading(const std::string& path, uint64_t& size, std::string* error) {
    std::string why;
    const int fd = OpenInputFile(path, why, &size);
    if (fd < 0 && error) *error = "cannot open '" + path + "': " + why;
    return fd;
}

// Reads up to out.size() bytes from the start; out keeps what was read.
bool ReadInto(int fd, const std::string& path, uint8_t* out, size_t& size, std::string* error) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            setError(error, "cannot read", path, errno);
            return false;
        }
        if (n == 0) break;  // the file shrank meanwhile
        got += static_cast<size_t>(n);
    }
    size = got;
    return true;
}

template <class Bytes>
bool ReadWholeFile(const std::string& path, Bytes& out, std::string* error, uint64_t maxBytes) {
    uint64_t size = 0;
    const int fd = OpenForReading(path, size, error);
    if (fd < 0 || size > maxBytes) {
        if (fd >= 0) {
            ::close(fd);
            if (error) *error = "file too large '" + path + "'";
        }
        out.clear();
        return false;
    }
    // The read overwrites every byte it keeps, so the buffer is not cleared first.
    out.resize(static_cast<size_t>(size));
    size_t got = out.size();
    const bool ok = ReadInto(fd, path, out.data(), got, error);
    ::close(fd);
    if (!ok) {
        out.clear();
        return false;
    }
    out.resize(got);
    return true;
}
}  // namespace

bool ReadFileHead(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, uint64_t& fileSize,
                  std::string* error) {
    const int fd = OpenForReading(path, fileSize, error);
    if (fd < 0) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(std::min<uint64_t>(maxBytes, fileSize)));
    size_t got = out.size();
    const bool ok = ReadInto(fd, path, out.data(), got, error);
    ::close(fd);
    out.resize(ok ? got : 0);
    return ok;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string* error, uint64_t maxBytes) {
    return ReadWholeFile(path, out, error, maxBytes);
}

bool ReadFileBytes(const std::string& path, ByteBuffer& out, std::string* error, uint64_t maxBytes) {
    return ReadWholeFile(path, out, error, maxBytes);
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
    std::string tmpl = TempTemplateBeside(path, "", ".tmp");
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) {
        setError(error, "cannot create a temporary file beside", path, errno);
        return false;
    }
    temp_ = name.data();
    written_ = behind_ = 0;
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

// Writes all n bytes, at the file's position or, given an offset, at that offset.
bool AtomicFileWriter::WriteAll(const void* data, size_t n, const uint64_t* offset) {
    if (fd_ < 0 || failed_) return false;
    auto p = static_cast<const uint8_t*>(data);
    uint64_t at = offset ? *offset : 0;
    while (n > 0) {
        ssize_t w = offset ? ::pwrite(fd_, p, n, static_cast<off_t>(at)) : ::write(fd_, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            failed_ = true;
            failure_ = std::strerror(w < 0 ? errno : ENOSPC);
            return false;
        }
        p += w;
        at += static_cast<uint64_t>(w);
        n -= static_cast<size_t>(w);
        if (!offset) written_ += static_cast<uint64_t>(w);
    }
    // A file to be flushed goes to the disk in pieces as it grows (no wait here: a failure
    // shows at the flush).
    constexpr uint64_t kWriteBehind = uint64_t(8) << 20;
    if (flush_ && written_ - behind_ >= kWriteBehind) {
        ::sync_file_range(fd_, static_cast<off_t>(behind_), static_cast<off_t>(written_ - behind_), SYNC_FILE_RANGE_WRITE);
        behind_ = written_;
    }
    return true;
}

bool AtomicFileWriter::Write(const void* data, size_t n) { return WriteAll(data, n, nullptr); }

void AtomicFileWriter::StartWriteBack() {
    if (fd_ < 0 || failed_ || written_ == behind_) return;
    ::sync_file_range(fd_, static_cast<off_t>(behind_), static_cast<off_t>(written_ - behind_), SYNC_FILE_RANGE_WRITE);
    behind_ = written_;
}

bool AtomicFileWriter::WriteAt(uint64_t offset, const void* data, size_t n) { return WriteAll(data, n, &offset); }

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
    // The samples and what reading them needs (the size, the blocks); the name is made
    // durable by the folder's flush after the rename.
    if (flush_ && ::fdatasync(fd_) != 0) {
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
    // The new name is durable once its folder is on the disk too.
    if (flush_) {
        if (int err = SyncPath(FolderOf(target_), true)) {
            setError(error, "cannot flush the folder of", target_, err);
            return false;
        }
    }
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
    w.StartWriteBack();
    return w.Commit(error);
}

bool WriteFileInPlace(const std::string& path, std::span<const uint8_t> data, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        setError(error, "cannot create", path, errno);
        return false;
    }
    const uint8_t* p = data.data();
    size_t left = data.size();
    int err = 0;
    while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            err = w < 0 ? errno : ENOSPC;
            break;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0) return true;
    setError(error, "cannot write", path, err);
    ::unlink(path.c_str());
    return false;
}

namespace {
// `work` on `count` threads (at most 16), this one and others started for the purpose.
void RunOnNewThreads(const std::function<void()>& work, size_t count) {
    constexpr size_t kFlushThreads = 16;
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < std::min(count, kFlushThreads); ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads: the ones there (and this one) do the rest
        }
    }
    work();
    for (std::thread& t : helpers) t.join();
}
}  // namespace

bool SyncWrittenFiles(std::span<const std::string> paths, std::string* error, const RunTogether& together,
                      bool started) {
    // In groups of open files: first every file's write-back is started, then the files
    // are flushed from several threads at once. One flush after another would wait for a
    // journal commit and a disk cache flush each; flushes that run together share them.
    constexpr size_t kGroup = 256;
    std::vector<int> open;
    auto closeAll = [&] {
        for (int fd : open) ::close(fd);
        open.clear();
    };
    for (size_t first = 0; first < paths.size(); first += kGroup) {
        const size_t end = std::min(paths.size(), first + kGroup);
        for (size_t i = first; i < end; ++i) {
            const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0) {
                setError(error, "cannot flush", paths[i], errno);
                closeAll();
                return false;
            }
            open.push_back(fd);
            // (only a head start: errors show at the fsync)
            if (!started) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        }
        std::vector<int> errs(end - first, 0);
        std::atomic<size_t> next{0};
        auto flushSome = [&] {
            for (size_t k; (k = next.fetch_add(1)) < errs.size();) {
                while (::fsync(open[k]) != 0) {
                    if (errno == EINTR) continue;
                    errs[k] = errno;
                    break;
                }
            }
        };
        if (errs.size() == 1) flushSome();
        else if (together) together(flushSome);
        else RunOnNewThreads(flushSome, errs.size());
        closeAll();
        for (size_t k = 0; k < errs.size(); ++k) {
            if (errs[k]) {
                setError(error, "cannot flush", paths[first + k], errs[k]);
                return false;
            }
        }
    }
    std::vector<std::string> folders;
    for (const std::string& path : paths) {
        std::string folder = FolderOf(path);
        // Sets of files mostly share one folder: the last one seen is the usual repeat.
        if (folders.empty() || folders.back() != folder) folders.push_back(std::move(folder));
    }
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string& folder : folders) {
        if (int err = SyncPath(folder, true)) {
            setError(error, "cannot flush the folder", folder, err);
            return false;
        }
    }
    return true;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string OutputIsInput(const std::string& output, std::initializer_list<std::string> inputs) {
    for (const std::string& input : inputs) {
        if (input.empty() || (input != output && !SameFile(input, output))) continue;
        return "the output '" + output + "' is the input '" + input + "': give the output another name";
    }
    return {};
}

}  // namespace platform::io
