/*
 * Checks whether a folder may be swapped out for a freshly made one, swaps it, and then disposes
 * of the folder it replaced. WhyFolderCannotBeReplaced runs first. It refuses mount points,
 * folders that are or hold an input, and anything but regular files that `ownFile` accepts, and
 * records each accepted file in `checked`. ReplaceFolder then puts `made` at `folder` and reports
 * where the old folder went. RemoveReplacedFolder takes that path and `checked`: it deletes only
 * files still matching the record and moves everything else into the new folder, or undoes the
 * swap.
 */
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
// Lets the mask test in IsMountRoot compile where headers lack the flag; the test only trusts the
// bit when the kernel reports it in the attributes mask.
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

namespace platform::io {

namespace {

// A file by device and inode, so it is recognised under any name or hard link.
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
    // The empty path with AT_EMPTY_PATH describes `fd` itself; the answer counts only if the
    // kernel says it supports this attribute.
    if (::statx(fd, "", AT_EMPTY_PATH, 0, &sx) == 0 && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    struct stat parent {};
    // A parent on another device marks a mount boundary; a parent that cannot be read counts as no
    // mount root.
    return ::fstatat(fd, "..", &parent, 0) == 0 && parent.st_dev != self.st_dev;
}

// "a/b" gives "a", "/x" gives "/", and "x" gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string WhyFolderCannotBeReplaced(const std::string& folder, const std::string& shown,
                                      const std::function<bool(std::string_view)>& ownFile,
                                      std::initializer_list<std::string> inputs, std::vector<CheckedFile>* checked) {
    if (checked) checked->clear();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A missing folder has nothing to lose, so the empty reason lets it be replaced.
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
        // Refuses when the input is the folder itself or sits directly in it; for example, input
        // "out/f.wav" with folder "out" matches by the holder's identity.
        if (Of(st) == Of(self) ||
            (::stat(FolderOf(input).c_str(), &holder) == 0 && Of(holder) == Of(self))) {
            ::close(fd);
            return shown + " holds the input '" + input + "'";
        }
        // Kept to catch an input that appears in the folder under another name, as a hard link.
        files.emplace_back(Of(st), input);
    }
    // On success the stream owns `fd`, and closedir closes it.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        return shown + ": cannot read the folder: " + std::strerror(err);
    }
    std::string why;
    // Cleared before each readdir, so a null return can be told apart as end or error at the check
    // after the loop.
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            why = shown + ": cannot read '" + name + "': " + std::strerror(errno);
            break;
        }
        // The first reason found stops the scan; the input check below only adds a reason when
        // none was set.
        if (S_ISDIR(st.st_mode)) why = shown + " holds the folder '" + name + "'";
        else if (S_ISLNK(st.st_mode)) why = shown + " holds the link '" + name + "'";
        else if (!S_ISREG(st.st_mode) || !ownFile(name)) why = shown + " holds '" + name + "'";
        for (const auto& [identity, input] : files)
            if (why.empty() && identity == Of(st)) why = shown + " holds the input '" + input + "'";
        if (!why.empty()) break;
        if (checked) checked->push_back({name, st.st_dev, st.st_ino});
        errno = 0;
    }
    if (why.empty() && errno != 0) why = shown + ": cannot read the folder: " + std::strerror(errno);
    ::closedir(dir);
    // The caller gets either every accepted file or none, never a partial list.
    if (!why.empty() && checked) checked->clear();
    return why;
}

bool ReplaceFolder(const std::string& made, const std::string& folder, const std::string& aside, std::string* why,
                   std::string* replaced) {
    auto fail = [&](int err) {
        if (why) *why = std::strerror(err);
        return false;
    };
    // The exchange swaps both names in one step, so the old folder now lives at `made`.
    if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0) {
        if (replaced) *replaced = made;
        return true;
    }
    // Only an exchange the file system or kernel cannot do falls back to two renames.
    if (errno != EINVAL && errno != ENOSYS) return fail(errno);
    // Between these two renames no folder exists under `folder`.
    if (::rename(folder.c_str(), aside.c_str()) != 0) return fail(errno);
    if (::rename(made.c_str(), folder.c_str()) == 0) {
        if (replaced) *replaced = aside;
        return true;
    }
    const int err = errno;
    ::rename(aside.c_str(), folder.c_str());
    return fail(err);
}

namespace {

// Puts the replaced folder back at `folder`, and what replaced it back at `made`.
bool UndoReplace(const std::string& replaced, const std::string& folder, const std::string& made) {
    // `replaced == made` means the exchange was used, and a second exchange reverses it.
    if (replaced == made) return ::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0;
    if (::rename(folder.c_str(), made.c_str()) != 0) return false;
    if (::rename(replaced.c_str(), folder.c_str()) == 0) return true;
    ::rename(made.c_str(), folder.c_str());
    return false;
}

}  // namespace

ReplacedFolderEnd RemoveReplacedFolder(const std::string& replaced, const std::string& folder,
                                       const std::string& made, const std::string& shown,
                                       const std::vector<CheckedFile>& checked, std::string* why) {
    // Only a regular file whose name, device and inode all match one recorded entry is deleted; a
    // file put in under a checked name is treated as someone else's.
    const auto isChecked = [&](const std::string& name, const struct stat& st) {
        if (!S_ISREG(st.st_mode)) return false;
        for (const CheckedFile& c : checked)
            if (c.name == name && c.dev == st.st_dev && c.ino == st.st_ino) return true;
        return false;
    };
    const auto undo = [&](std::string text) {
        if (UndoReplace(replaced, folder, made)) {
            if (why) *why = std::move(text);
            return ReplacedFolderEnd::kRestored;
        }
        // `errno` here is from the rename in UndoReplace that failed.
        if (why) *why = std::move(text) + "; it is left at " + replaced + " (" + std::strerror(errno) + ")";
        return ReplacedFolderEnd::kLeft;
    };
    // A program working in the folder may still add to it until it is gone: each round takes
    // what is there, and the folder is removed once a round finds nothing new.
    constexpr int kRounds = 100;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::string> own, others;
        {
            DIR* dir = ::opendir(replaced.c_str());
            if (!dir) return undo(shown + ": cannot read the replaced folder: " + std::strerror(errno));
            errno = 0;
            while (const dirent* e = ::readdir(dir)) {
                const std::string name = e->d_name;
                if (name == "." || name == "..") continue;
                struct stat st {};
                if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && isChecked(name, st))
                    own.push_back(name);
                else
                    others.push_back(name);
            }
            ::closedir(dir);
        }
        // Everything else first, so that a name that is taken undoes the replacement before
        // anything is deleted.
        for (const std::string& name : others) {
            // RENAME_NOREPLACE fails with EEXIST instead of overwriting a file of the render.
            if (::renameat2(AT_FDCWD, (replaced + "/" + name).c_str(), AT_FDCWD, (folder + "/" + name).c_str(),
                            RENAME_NOREPLACE) == 0)
                continue;
            const int err = errno;
            // (moved back too: the replaced folder comes back whole)
            for (const std::string& back : others) {
                // Only the names moved before the failing one are moved back, in the order they
                // went.
                if (back == name) break;
                ::renameat2(AT_FDCWD, (folder + "/" + back).c_str(), AT_FDCWD, (replaced + "/" + back).c_str(),
                            RENAME_NOREPLACE);
            }
            return undo("'" + name + "' was put into " + shown + " while the render took its place, and " +
                        (err == EEXIST ? std::string("the render has a file of that name")
                                       : std::string("it cannot join the render: ") + std::strerror(err)));
        }
        for (const std::string& name : own) {
            struct stat st {};
            const std::string path = replaced + "/" + name;
            // Checked again just before unlinking, so a file swapped in since the listing is kept
            // and goes to the others next round. ENOENT means it is already gone.
            if (::lstat(path.c_str(), &st) == 0 && isChecked(name, st) && ::unlink(path.c_str()) != 0 && errno != ENOENT) {
                if (why) *why = shown + ": cannot delete the earlier '" + name + "': " + std::strerror(errno);
                return ReplacedFolderEnd::kLeft;
            }
        }
        // rmdir succeeds only on an empty folder. ENOTEMPTY or EEXIST means something arrived
        // during the round, so another round runs.
        if (::rmdir(replaced.c_str()) == 0) return ReplacedFolderEnd::kRemoved;
        if (errno != ENOTEMPTY && errno != EEXIST) {
            if (why) *why = shown + ": cannot remove the replaced folder: " + std::strerror(errno);
            return ReplacedFolderEnd::kLeft;
        }
    }
    if (why) *why = shown + ": files keep being written into the replaced folder";
    return ReplacedFolderEnd::kLeft;
}

}  // namespace platform::io
