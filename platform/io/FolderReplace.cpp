#include "platform/io/FolderReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

namespace platform::io {

namespace {

struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const Identity&) const = default;
};

Identity Of(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// Whether the folder open as `fd` is the root of a mount: told by the kernel where it can,
// else by a device other than its parent's.
bool IsMountRoot(int fd, const struct stat& self) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, 0, &sx) == 0 && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    struct stat parent {};
    return ::fstatat(fd, "..", &parent, 0) == 0 && parent.st_dev != self.st_dev;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string WhyFolderCannotBeReplaced(const std::string& folder, const std::string& shown,
                                      const std::function<bool(std::string_view)>& ownFile,
                                      std::initializer_list<std::string> inputs) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::string() : shown + ": cannot read the folder: " + std::strerror(errno);
    struct stat self {};
    if (::fstat(fd, &self) != 0) {
        const int err = errno;
        ::close(fd);
        return shown + ": cannot read the folder: " + std::strerror(err);
    }
    if (IsMountRoot(fd, self)) {
        ::close(fd);
        return shown + " is a mount point, which cannot be replaced";
    }
    // The inputs, and the folders that hold them.
    std::vector<std::pair<Identity, std::string>> files;
    for (const std::string& input : inputs) {
        struct stat st {};
        if (input.empty() || ::stat(input.c_str(), &st) != 0) continue;
        struct stat holder {};
        if (Of(st) == Of(self) ||
            (::stat(FolderOf(input).c_str(), &holder) == 0 && Of(holder) == Of(self))) {
            ::close(fd);
            return shown + " holds the input '" + input + "'";
        }
        files.emplace_back(Of(st), input);
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        return shown + ": cannot read the folder: " + std::strerror(err);
    }
    std::string why;
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            why = shown + ": cannot read '" + name + "': " + std::strerror(errno);
            break;
        }
        if (S_ISDIR(st.st_mode)) why = shown + " holds the folder '" + name + "'";
        else if (S_ISLNK(st.st_mode)) why = shown + " holds the link '" + name + "'";
        else if (!S_ISREG(st.st_mode) || !ownFile(name)) why = shown + " holds '" + name + "'";
        for (const auto& [identity, input] : files)
            if (why.empty() && identity == Of(st)) why = shown + " holds the input '" + input + "'";
        if (!why.empty()) break;
        errno = 0;
    }
    if (why.empty() && errno != 0) why = shown + ": cannot read the folder: " + std::strerror(errno);
    ::closedir(dir);
    return why;
}

bool ReplaceFolder(const std::string& made, const std::string& folder, const std::string& aside, std::string* why) {
    auto fail = [&](int err) {
        if (why) *why = std::strerror(err);
        return false;
    };
    if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return fail(errno);
    if (::rename(folder.c_str(), aside.c_str()) != 0) return fail(errno);
    if (::rename(made.c_str(), folder.c_str()) == 0) return true;
    const int err = errno;
    ::rename(aside.c_str(), folder.c_str());
    return fail(err);
}

}  // namespace platform::io
