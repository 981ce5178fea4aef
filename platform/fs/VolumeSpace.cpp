/*
 * Answers which file system holds a path, and how much room it has. QueryVolume trims trailing
 * slashes and climbs to the nearest existing ancestor. It reads free space with statvfs, then
 * finds the mount point by walking the real path upward while the device stays the same.
 */
#include "platform/fs/VolumeSpace.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/io/Paths.h"

namespace platform::fs {
namespace {

// Examples: "/a/b" gives "/a", "/a" gives "/", "a" gives ".", and "/" gives "/". The last two make
// the callers' loops stop, since the parent equals the path.
std::string parentOf(const std::string& path) {
    if (path == "/") return path;
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

VolumeInfo QueryVolume(const std::string& input) {
    VolumeInfo info;
    std::string path = platform::io::ToNativeSeparators(input);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) path.push_back('.');
    // The nearest existing ancestor stands for a file that is still to be written.
    struct stat st {};
    // The climb ends at the first path stat accepts. It gives up at "/" or "." (its own parent) or
    // after 4096 steps.
    for (int guard = 0; ::stat(path.c_str(), &st) != 0; ++guard) {
        std::string up = parentOf(path);
        if (up == path || guard > 4096) return info;
        path = up;
    }
    struct statvfs vfs {};
    if (::statvfs(path.c_str(), &vfs) != 0) return info;
    // The 128-bit product cannot overflow; the result is clamped to INT64_MAX.
    unsigned __int128 bytes = static_cast<unsigned __int128>(vfs.f_bavail) * vfs.f_frsize;
    info.freeBytes = bytes > static_cast<unsigned __int128>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
    info.device = static_cast<uint64_t>(st.st_dev);

    // The mount point: walk up from the real folder while the device stays the same.
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return info;
    std::string folder = resolved;
    // For a file, the walk starts at its folder.
    if (!S_ISDIR(st.st_mode)) folder = parentOf(folder);
    while (folder != "/") {
        std::string up = parentOf(folder);
        struct stat ust {};
        // The walk stops below the first parent on another device (or one that cannot be read),
        // which leaves folder at the mount point.
        if (::stat(up.c_str(), &ust) != 0 || ust.st_dev != st.st_dev) break;
        folder = up;
    }
    info.mountPoint = folder;
    info.ok = true;
    return info;
}

bool SameVolume(const VolumeInfo& a, const VolumeInfo& b) { return a.ok && b.ok && a.device == b.device; }

}  // namespace platform::fs
