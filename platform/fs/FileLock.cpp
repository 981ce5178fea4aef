#include "platform/fs/FileLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io/UserFolders.h"

namespace platform::fs {
namespace {

bool privateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

}  // namespace

std::string UserLockFolder(std::string* error) {
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/' && privateFolder(run)) return run;
    // "locks" in the user's state folder, made (0700) with its parents.
    std::string file = platform::io::UserFilePath(platform::io::UserFolderKind::State, "locks/any.lock", error);
    if (file.empty()) return {};
    std::string folder = file.substr(0, file.rfind('/'));
    if (!privateFolder(folder)) {
        if (error) *error = "'" + folder + "' is not a private folder of this user";
        return {};
    }
    return folder;
}

FileLock::FileLock(std::string name, std::string folder) : name_(std::move(name)), folder_(std::move(folder)) {}

FileLock::~FileLock() {
    Unlock();
    if (fd_ >= 0) ::close(fd_);
}

bool FileLock::open(std::string* error) {
    if (fd_ >= 0) return true;
    std::string folder = folder_.empty() ? UserLockFolder(error) : folder_;
    if (folder.empty()) return false;
    path_ = folder + "/" + name_ + ".lock";
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        if (error) *error = "cannot open lock '" + path_ + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

bool FileLock::acquire(bool wait, std::string* error) {
    if (locked_) return true;
    for (;;) {
        if (!open(error)) return false;
        int rc;
        do rc = ::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
        while (rc != 0 && errno == EINTR);
        busy_ = rc != 0 && errno == EWOULDBLOCK;
        if (rc != 0) {
            if (error) *error = std::string("cannot take lock '") + name_ + "': " + std::strerror(errno);
            return false;
        }
        // A holder that removed the file on its way out leaves this one locking a file that no
        // name leads to any more: the lock is taken again on the file the name now gives.
        struct stat held {}, named {};
        if (::fstat(fd_, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            break;
        ::close(fd_);
        fd_ = -1;
    }
    locked_ = true;
    return true;
}

bool FileLock::Lock(std::string* error) { return acquire(true, error); }
bool FileLock::TryLock(std::string* error) { return acquire(false, error); }

void FileLock::Unlock() {
    if (!locked_) return;
    ::flock(fd_, LOCK_UN);
    locked_ = false;
}

void FileLock::UnlockAndRemove() {
    if (!locked_) return;
    // Removed while still held: a waiting holder finds its file gone and makes a new one.
    ::unlink(path_.c_str());
    Unlock();
    ::close(fd_);
    fd_ = -1;
}

}  // namespace platform::fs
