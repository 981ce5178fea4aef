#include "platform/io/TempDir.h"

#include "platform/io/EndingSignals.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <string>
#include <vector>

namespace platform::io {
namespace {

void setError(std::string* error, const std::string& what, const std::string& path, int err) {
    if (error) *error = what + " '" + path + "': " + std::strerror(err);
}

// Deeper folders than this are left in place rather than holding a descriptor per level.
constexpr int kMaxDepth = 64;

// Empties the folder open as `fd`: files and links are unlinked, folders emptied and
// removed; nothing is followed. Only system calls are made (the folder is listed with
// getdents64 into a buffer on the stack), so a signal handler may remove a tree too.
void removeContentsAt(int fd, int depth) {
    // A folder of ours made read-only (by a program run in it) still goes: its entries can
    // only be removed once it is writable again.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    for (int pass = 0; pass < 3; ++pass) {  // entries removed while listing may hide others
        if (::lseek(fd, 0, SEEK_SET) != 0) return;
        bool removed = false, left = false;
        alignas(8) char buffer[1024];
        for (long got; (got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0;) {
            for (long at = 0; at < got;) {
                const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
                at += e->d_reclen;
                const char* name = e->d_name;
                if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
                if (::unlinkat(fd, name, 0) == 0) {
                    removed = true;
                    continue;
                }
                if (errno != EISDIR && errno != EPERM) {
                    left = true;
                    continue;
                }
                if (depth < kMaxDepth) {
                    int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (sub >= 0) {
                        removeContentsAt(sub, depth + 1);
                        ::close(sub);
                    }
                }
                if (::unlinkat(fd, name, AT_REMOVEDIR) == 0) removed = true;
                else left = true;
            }
        }
        if (!left || !removed) return;
    }
}

// Removes `name` in the folder `parentFd`, never following a link.
bool removeTreeAt(int parentFd, const char* name) {
    if (::unlinkat(parentFd, name, 0) == 0) return true;  // a file or a link
    if (errno != EISDIR && errno != EPERM) return errno == ENOENT;
    int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        removeContentsAt(fd, 0);
        ::close(fd);
    }
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

std::string parentOf(const std::string& path, std::string& name) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) {
        name = p;
        return ".";
    }
    name = p.substr(slash + 1);
    return slash == 0 ? "/" : p.substr(0, slash);
}

// A folder whose maker was killed before its owner file took its name: unchanged for a
// day, and holding nothing but the staged owner file, no longer locked by anyone.
bool HalfMadeOwnedFolder(int fd, const struct stat& folder) {
    constexpr time_t kStaleSeconds = 24 * 60 * 60;
    if (::time(nullptr) - folder.st_mtime < kStaleSeconds) return false;
    const std::string staged = std::string(PrivateTempDir::kOwnerFileName) + ".new";
    int listFd = ::dup(fd);
    if (listFd < 0) return false;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return false;
    }
    bool onlyStaged = true;
    while (dirent* e = ::readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        if (staged != e->d_name) {
            onlyStaged = false;
            break;
        }
    }
    ::closedir(dir);
    if (!onlyStaged) return false;
    int stagedFd = ::openat(fd, staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (stagedFd < 0) return errno == ENOENT;
    struct stat ss {};
    const bool free = ::fstat(stagedFd, &ss) == 0 && S_ISREG(ss.st_mode) && ::flock(stagedFd, LOCK_EX | LOCK_NB) == 0;
    ::close(stagedFd);
    return free;
}

}  // namespace

std::string SystemTempPath() {
    const char* env = std::getenv("TMPDIR");
    if (env && *env) {
        struct stat st {};
        if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode)) {
            std::string p = env;
            while (p.size() > 1 && p.back() == '/') p.pop_back();
            return p;
        }
    }
    return "/tmp";
}

int CreateNewFile(const std::string& path, std::string* error) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) setError(error, "cannot create the new file", path, errno);
    return fd;
}

bool RemoveTree(const std::string& path, std::string* error) {
    if (path.empty()) return true;
    std::string name;
    std::string parent = parentOf(path, name);
    int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        if (errno == ENOENT) return true;
        setError(error, "cannot open the folder", parent, errno);
        return false;
    }
    bool ok = removeTreeAt(parentFd, name.c_str());
    int err = errno;
    ::close(parentFd);
    if (!ok) setError(error, "cannot remove", path, err);
    return ok;
}

int SweepDeadTempDirs(const std::string& parent, const std::string& prefix) {
    if (prefix.empty()) return 0;  // never everything in a folder
    int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return 0;
    std::vector<std::string> candidates;
    if (int listFd = ::dup(parentFd); listFd >= 0) {
        if (DIR* dir = ::fdopendir(listFd)) {
            while (dirent* e = ::readdir(dir))
                if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) candidates.push_back(e->d_name);
            ::closedir(dir);
        } else {
            ::close(listFd);
        }
    }
    int removed = 0;
    for (const std::string& name : candidates) {
        int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;  // a file, a link, or gone meanwhile
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
            ::close(fd);
            continue;
        }
        int marker = ::openat(fd, PrivateTempDir::kOwnerFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat ms {};
        // The owner's lock is free only once every process holding it has ended.
        if (marker >= 0 && ::fstat(marker, &ms) == 0 && S_ISREG(ms.st_mode) && ::flock(marker, LOCK_EX | LOCK_NB) == 0) {
            removeContentsAt(fd, 0);
            if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0) ++removed;
        } else if (marker < 0 && errno == ENOENT && HalfMadeOwnedFolder(fd, st)) {
            removeContentsAt(fd, 0);
            if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0) ++removed;
        }
        if (marker >= 0) ::close(marker);
        ::close(fd);
    }
    ::close(parentFd);
    return removed;
}

PrivateTempDir::~PrivateTempDir() {
    if (!keep_) Remove();
    release();
}

PrivateTempDir::PrivateTempDir(PrivateTempDir&& other) noexcept
    : path_(std::move(other.path_)), keep_(other.keep_), ownerFd_(other.ownerFd_), ownerPid_(other.ownerPid_) {
    other.path_.clear();
    other.ownerFd_ = -1;
    other.ownerPid_ = 0;
}

PrivateTempDir& PrivateTempDir::operator=(PrivateTempDir&& other) noexcept {
    if (this != &other) {
        if (!keep_) Remove();
        release();
        path_ = std::move(other.path_);
        keep_ = other.keep_;
        ownerFd_ = other.ownerFd_;
        ownerPid_ = other.ownerPid_;
        other.path_.clear();
        other.ownerFd_ = -1;
        other.ownerPid_ = 0;
    }
    return *this;
}

bool PrivateTempDir::Create(const std::string& prefix, const std::string& parent, std::string* error) {
    if (!keep_) Remove();
    release();
    keep_ = false;
    std::string base = parent.empty() ? SystemTempPath() : parent;
    std::string tmpl = base + "/" + prefix + "XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {  // mkdtemp makes the folder with mode 0700
        if (error) *error = "cannot create a temporary folder in '" + base + "': " + std::strerror(errno);
        return false;
    }
    path_ = name.data();
    return true;
}

bool PrivateTempDir::CreateOwned(const std::string& prefix, const std::string& parent, std::string* error) {
    if (!Create(prefix, parent, error)) return false;
    // The owner file is locked before it takes its name, so a sweep never finds it
    // unlocked while we live.
    const std::string staging = file(std::string(kOwnerFileName) + ".new");
    int fd = CreateNewFile(staging, error);
    bool ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (ok) {
        std::string pid = std::to_string(::getpid()) + "\n";
        ok = ::write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size()) &&
             ::rename(staging.c_str(), file(kOwnerFileName).c_str()) == 0;
    }
    if (!ok) {
        if (error && fd >= 0) setError(error, "cannot mark the owner of", path_, errno);
        if (fd >= 0) ::close(fd);
        Remove();
        return false;
    }
    ownerFd_ = fd;
    ownerPid_ = ::getpid();
    return true;
}

void PrivateTempDir::Remove() {
    if (path_.empty()) return;
    // A forked child leaves its parent's folder alone.
    if (ownerPid_ == 0 || ownerPid_ == ::getpid()) RemoveTree(path_);
    path_.clear();
    release();
}

void PrivateTempDir::release() {
    if (ownerFd_ >= 0) ::close(ownerFd_);
    ownerFd_ = -1;
    ownerPid_ = 0;
}

namespace {

std::mutex g_processMutex;
PrivateTempDir* g_processDir = nullptr;
std::terminate_handler g_previousTerminate = nullptr;

// The folder's path for a signal handler, which may read no std::string: set while the
// folder stands, for the process that made it.
char g_processDirPath[4096];
std::atomic<pid_t> g_processDirOwner{0};

void removeProcessDirOnSignal() {
    if (g_processDirOwner.load() == ::getpid()) removeTreeAt(AT_FDCWD, g_processDirPath);
}

// An uncaught exception ends the program without running exit's clean-up.
[[noreturn]] void removeProcessDirOnTerminate() {
    if (g_processDir) g_processDir->Remove();
    if (g_previousTerminate) g_previousTerminate();
    std::abort();
}

struct ProcessDirHolder {
    PrivateTempDir dir;
    ~ProcessDirHolder() {
        g_processDirOwner.store(0);
        g_processDir = nullptr;
    }
};

}  // namespace

std::string ProcessTempPath(std::string* error) {
    std::lock_guard<std::mutex> lock(g_processMutex);
    static ProcessDirHolder holder;  // removed by exit with the other static objects
    if (!holder.dir.path().empty() && holder.dir.owner() != ::getpid()) {
        g_processDirOwner.store(0);
        holder.dir.Remove();  // a forked child gets a folder of its own
    }
    if (holder.dir.path().empty()) {
        SweepDeadTempDirs(SystemTempPath(), kProcessTempPrefix);
        if (!holder.dir.CreateOwned(kProcessTempPrefix, {}, error)) return {};
        if (holder.dir.path().size() < sizeof g_processDirPath) {
            std::memcpy(g_processDirPath, holder.dir.path().c_str(), holder.dir.path().size() + 1);
            g_processDirOwner.store(::getpid());
        }
        static const bool installed = [] {
            g_previousTerminate = std::set_terminate(removeProcessDirOnTerminate);
            RunAtEndingSignal(removeProcessDirOnSignal);
            return true;
        }();
        (void)installed;
        g_processDir = &holder.dir;
    }
    return holder.dir.path();
}

}  // namespace platform::io
