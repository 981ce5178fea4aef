#pragma once
#include <string>

namespace platform::fs {

// A named lock shared by every process of the user: an flock on a file in a private
// folder of the user (see UserLockFolder). Blocking, without time limit; released by
// Unlock, by destruction, or when the process ends.
class FileLock {
public:
    // `folder` empty: UserLockFolder().
    explicit FileLock(std::string name, std::string folder = {});
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Lock(std::string* error = nullptr);
    bool TryLock(std::string* error = nullptr);  // false at once when another holder has it
    void Unlock();
    // Unlocks and removes the lock file: for locks named after something passing (an output
    // path), which would otherwise leave one file behind for every name ever locked.
    void UnlockAndRemove();
    bool IsLocked() const { return locked_; }
    // True when the last TryLock failed only because another holder has the lock.
    bool HeldElsewhere() const { return busy_; }

private:
    bool open(std::string* error);
    bool acquire(bool wait, std::string* error);
    std::string name_, folder_, path_;
    int fd_ = -1;
    bool locked_ = false;
    bool busy_ = false;
};

// The user's private folder for lock files: $XDG_RUNTIME_DIR when it is a folder of
// ours with mode 0700, else "locks" in the user's state folder (platform/io/UserFolders),
// created with mode 0700 and refused when it is a link, not ours, or open to others.
// Nothing goes to the temporary folder. Empty when no such folder can be had.
std::string UserLockFolder(std::string* error = nullptr);

}  // namespace platform::fs
