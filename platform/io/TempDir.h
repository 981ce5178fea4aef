#pragma once
#include <string>
#include <sys/types.h>

namespace platform::io {

// The system temporary folder: $TMPDIR when set to an existing folder, else /tmp.
std::string SystemTempPath();

// Makes a file that does not exist yet, never through a link (O_CREAT | O_EXCL |
// O_NOFOLLOW, mode 0600). The open descriptor, or -1 with a one-line reason.
int CreateNewFile(const std::string& path, std::string* error = nullptr);

// Removes a folder and everything in it. Links met on the way are removed themselves,
// never followed; when `path` itself is a link only the link goes.
bool RemoveTree(const std::string& path, std::string* error = nullptr);

// Removes the owned folders "<parent>/<prefix>*" (see PrivateTempDir::CreateOwned) whose
// owner process is gone. A folder whose owner still runs, a folder without an owner file,
// a link and a folder of another user are left alone, but for a folder left half-made (no
// owner file, nothing in it but the staged one, unchanged for a day). Answers how many
// were removed.
int SweepDeadTempDirs(const std::string& parent, const std::string& prefix);

// A private temporary folder (mode 0700, unpredictable name) that is removed with all it
// holds when the object goes away, unless Keep() was called.
class PrivateTempDir {
public:
    // The owner file of an owned folder: the owner's pid, locked (flock) while it lives.
    static constexpr const char* kOwnerFileName = ".owner";

    PrivateTempDir() = default;
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;
    PrivateTempDir(PrivateTempDir&& other) noexcept;
    PrivateTempDir& operator=(PrivateTempDir&& other) noexcept;

    // Creates `<parent>/<prefix>XXXXXX`; parent defaults to SystemTempPath().
    bool Create(const std::string& prefix, const std::string& parent = {}, std::string* error = nullptr);
    // The same, and the folder belongs to this process: it holds the owner file, so a
    // sweep in any process can tell a folder left by a dead process from one in use.
    // A child made by fork() never removes its parent's folder.
    bool CreateOwned(const std::string& prefix, const std::string& parent = {}, std::string* error = nullptr);
    const std::string& path() const { return path_; }
    // Path of a file inside the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void Remove();
    void Keep() { keep_ = true; }
    // The process that owns the folder (0 when it is not an owned one).
    pid_t owner() const { return ownerPid_; }

private:
    void release();
    std::string path_;
    bool keep_ = false;
    int ownerFd_ = -1;
    pid_t ownerPid_ = 0;
};

// The temporary folder of this process, shared by every module: an owned folder
// "<temp>/qvtmp-XXXXXX" made on first use (after a sweep of the folders that processes
// now gone left behind) and removed when the process exits, also when it ends on an
// uncaught exception. Modules keep their fixed file names inside it and make their files
// with CreateNewFile. Empty, with a reason, when no folder can be made.
std::string ProcessTempPath(std::string* error = nullptr);
// The prefix of those folders in the system temporary folder.
constexpr const char* kProcessTempPrefix = "qvtmp-";

}  // namespace platform::io
