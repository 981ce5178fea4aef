#include "panel/region/RegionCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <tuple>
#include <vector>

#include "panel/content/BitmapPath.h"
#include "panel/region/BitmapRegion.h"
#include "panel/region/RgnFile.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"

namespace panel {

using namespace platform::win;

namespace {

// Largest bitmap file hashed for its cache.
constexpr uint64_t kMaxBitmapFileBytes = uint64_t(1) << 28;

// The bitmap's path on this system: the stored form resolved, or its native spelling when
// the file does not exist (the caller then reports that).
std::string BitmapFilePath(const std::string& folder, const std::string& name) {
    const std::string stored = MakeBitmapPath(folder, name);
    const std::string found = ResolveDataPath(stored);
    return found.empty() ? platform::io::ToNativeSeparators(stored) : found;
}

void ShowFileError(const std::string& path, int err) {
    const std::string text = path + "\n" + std::strerror(err);
    MessageBox(nullptr, text.c_str(), "File I/O error", MB_OK | MB_ICONERROR);
}

uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

bool ReadCacheFile(const std::string& path, RgnFile& out, bool& exists) {
    std::vector<uint8_t> bytes;
    std::error_code ec;
    exists = std::filesystem::is_regular_file(path, ec);
    if (!exists || !platform::io::ReadFileBytes(path, bytes, nullptr, uint64_t(1) << 26)) return false;
    std::string why;
    if (ParseRgnFile(bytes, out, &why)) return true;
    platform::diag::Printf("Region cache %s ignored: %s\n", path.c_str(), why.c_str());
    return false;
}

// A cache is only a guess at the bitmap's region: one that could not have come from this
// bitmap (no rectangle, or one outside the bitmap's columns and rows as the window shifts
// them) is doubted, and the region is computed again. Only sizes are compared: reading the
// pixels is what the cache saves.
bool CacheFitsBitmap(const RgnFile& cache, HWND hwnd, HBITMAP bitmap, int width, std::string& why) {
    BITMAP bm{};
    if (!GetObject(bitmap, sizeof bm, &bm)) return true;  // nothing to compare with
    const int64_t columns = width < 0 ? bm.bmWidth : std::min<int64_t>(width, bm.bmWidth);
    const POINT off = ClientOffset(hwnd);
    if (cache.count == 0) return why = "it holds no rectangle", false;
    const int64_t left = off.x, top = off.y, right = left + columns, bottom = top + bm.bmHeight;
    if (cache.bounds[0] < left || cache.bounds[1] < top || cache.bounds[2] > right || cache.bounds[3] > bottom) {
        why = "its bounds " + std::to_string(cache.bounds[0]) + "," + std::to_string(cache.bounds[1]) + "-" +
              std::to_string(cache.bounds[2]) + "," + std::to_string(cache.bounds[3]) + " leave the " +
              std::to_string(columns) + " x " + std::to_string(bm.bmHeight) + " bitmap";
        return false;
    }
    return true;
}

// A cache of the user's that was taken counts as used now: the least recently used go first.
void MarkUsed(const std::string& path) { ::utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW); }

// The user's caches in the open `folder` beyond the bounds go (never `writtenName`, just written), the least
// recently used first. Other programs may write and remove caches there meanwhile: only this
// folder's .rgn files are looked at, never through a link, and one replaced since it was
// looked at is passed over.
void KeepUserCachesBounded(int folder, const std::string& writtenName) {
    const int listed = ::dup(folder);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0) ::close(listed);
        return;
    }
    struct Cache {
        int64_t usedNs;
        std::string name;
        ino_t inode;
        uint64_t bytes;
    };
    std::vector<Cache> caches;
    uint64_t bytes = 0;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        struct stat st {};
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".rgn") != 0 ||
            ::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        caches.push_back({int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, name, st.st_ino, uint64_t(st.st_size)});
        bytes += uint64_t(st.st_size);
    }
    size_t count = caches.size();
    if (count > kRegionCacheMaxFiles || bytes > kRegionCacheMaxBytes) {
        std::sort(caches.begin(), caches.end(),
                  [](const Cache& a, const Cache& b) { return std::tie(a.usedNs, a.name) < std::tie(b.usedNs, b.name); });
        for (const Cache& c : caches) {
            if (count <= kRegionCacheMaxFiles && bytes <= kRegionCacheMaxBytes) break;
            struct stat st {};
            if (c.name == writtenName ||
                ::fstatat(::dirfd(dir), c.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_ino != c.inode ||
                int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec != c.usedNs)
                continue;
            if (::unlinkat(::dirfd(dir), c.name.c_str(), 0) == 0 || errno == ENOENT) {
                --count;
                bytes -= c.bytes;
            }
        }
    }
    ::closedir(dir);
}

// Writes a cache of the user's; false with the reason. Its folder is opened once, never through
// a link, and the cache is written and the folder trimmed through that descriptor: a link in
// the folder's place (made before or meanwhile) leads no write or removal into another folder.
bool WriteUserCache(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    const std::string folder = path.substr(0, path.find_last_of('/')), name = path.substr(folder.size() + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        error = folder + ": " + (errno == ELOOP || errno == ENOTDIR ? "not a folder of its own (a link)" : std::strerror(errno));
        return false;
    }
    // (the open folder's own name: the system does not look the path up again)
    const std::string held = "/proc/self/fd/" + std::to_string(dir) + "/" + name;
    const bool written = platform::io::WriteFileAtomically(held, bytes, &error);
    if (written) KeepUserCachesBounded(dir, name);
    else error = platform::io::ReplacePathInText(error, held, path);
    ::close(dir);
    return written;
}

// The user's cache of that name, when there is one in a folder of its own (never one reached
// through a link in the folder's place); else empty.
std::string FindUserCache(const std::string& cacheName) {
    const std::string found =
        platform::io::FindInFolder(platform::io::UserFolder(platform::io::UserFolderKind::Cache), cacheName);
    struct stat st {};
    if (found.empty() || ::lstat(found.substr(0, found.find_last_of('/')).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return found;
}

}  // namespace

std::string RegionCachePathBeside(const std::string& bitmapPath) {
    const size_t dot = bitmapPath.rfind('.');
    const size_t sep = bitmapPath.find_last_of('/');
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return bitmapPath + ".rgn";
    return bitmapPath.substr(0, dot + 1) + "rgn";
}

namespace {

// The user's cache of the bitmap (empty `part`) or of a part of it.
std::string UserCacheName(const std::string& bitmapPath, const std::string& part) {
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(bitmapPath, ec).lexically_normal().string();
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(absolute)));
    const std::string stem = std::filesystem::path(bitmapPath).stem().string();
    return std::string("regions/") + hash + "-" + stem + (part.empty() ? "" : "-" + part) + ".rgn";
}

}  // namespace

std::string RegionCachePathForUser(const std::string& bitmapPath) { return UserCacheName(bitmapPath, ""); }

std::string UserRegionCacheFile(const std::string& bitmapPath, std::string* error) {
    return platform::io::UserFilePath(platform::io::UserFolderKind::Cache, RegionCachePathForUser(bitmapPath), error);
}

HRGN ReadRegionCache(const std::string& folder, const std::string& name, HWND hwnd, HBITMAP bitmap,
                     COLORREF transparent, int width) {
    const std::string bitmapPath = BitmapFilePath(folder, name);
    const std::string userName = RegionCachePathForUser(bitmapPath);
    const std::string userCache = FindUserCache(userName);
    RgnFile cache;
    bool exists = false, valid = false, beside = false;
    if (!userCache.empty()) valid = ReadCacheFile(userCache, cache, exists);
    if (!valid) valid = beside = ReadCacheFile(RegionCachePathBeside(bitmapPath), cache, exists);
    if (!valid && !exists && userCache.empty()) return nullptr;

    uint64_t bitmapTime = 0;
    if (!FileWriteTime(bitmapPath, bitmapTime)) {
        ShowFileError(bitmapPath, errno);
        return nullptr;
    }
    // A cache is taken only for the bitmap it was computed from: its time and the size of its
    // bytes, and for a cache beside the bitmap (not written here) the hash of those bytes too.
    std::string why;
    std::error_code ec;
    if (!valid) {
    } else if (cache.fileTime != bitmapTime) {
        why = "the bitmap changed";
    } else if (!cache.hasBitmapHash) {
        why = "it does not name its bitmap's size and hash";
    } else if (std::filesystem::file_size(bitmapPath, ec) != cache.bitmap.size || ec) {
        why = "it was computed from a bitmap of another size";
    } else if (std::vector<uint8_t> bytes; beside && !platform::io::ReadFileBytes(bitmapPath, bytes, &why, kMaxBitmapFileBytes)) {
        why = "the bitmap cannot be read: " + why;
    } else if (beside && HashBitmapFile(bytes) != cache.bitmap) {
        why = "it was computed from another bitmap";
    } else if (bitmap) {
        CacheFitsBitmap(cache, hwnd, bitmap, width, why);
    }
    if (!why.empty()) {
        platform::diag::Printf("Region cache of %s not used: %s\n", bitmapPath.c_str(), why.c_str());
        valid = false;
    }
    if (!valid && bitmap) {
        HRGN computed = BitmapToRegion(hwnd, bitmap, transparent, width);
        if (computed) WriteRegionCache(folder, name, computed);
        return computed;
    }
    if (!valid) return nullptr;
    if (!beside) MarkUsed(userCache);
    return ExtCreateRegion(nullptr, DWORD(cache.regionData.size()), cache.regionData.data());
}

namespace {

// The cache's bytes of a region: the bitmap's time, the region, and with `hashed` the hash
// of the bitmap's bytes. False (with the "File I/O error" box for a bitmap that cannot be
// read) when there is nothing to write.
bool EncodeRegionCache(const std::string& bitmapPath, HRGN region, bool hashed, std::vector<uint8_t>& bytes) {
    RgnFile file;
    if (!FileWriteTime(bitmapPath, file.fileTime)) {
        ShowFileError(bitmapPath, errno);
        return false;
    }
    if (hashed) {
        std::vector<uint8_t> picture;
        std::string error;
        if (!platform::io::ReadFileBytes(bitmapPath, picture, &error, kMaxBitmapFileBytes)) {
            platform::diag::Printf("Region cache of %s not written: %s\n", bitmapPath.c_str(), error.c_str());
            return false;
        }
        file.bitmap = HashBitmapFile(picture);
        file.hasBitmapHash = true;
    }
    const DWORD size = GetRegionData(region, 0, nullptr);
    if (size == 0) return false;
    file.regionData.resize(size);
    if (GetRegionData(region, size, file.regionData.data()) != size) return false;
    bytes = EncodeRgnFile(file);
    return true;
}

}  // namespace

int WriteRegionCache(const std::string& folder, const std::string& name, HRGN region) {
    const std::string bitmapPath = BitmapFilePath(folder, name);
    std::vector<uint8_t> bytes;
    if (!EncodeRegionCache(bitmapPath, region, true, bytes)) return 0;
    // Always in the user's own cache folder: a folder of skins is never written to, and a
    // cache there is only read.
    std::string error;
    const std::string userPath = UserRegionCacheFile(bitmapPath, &error);
    if (!userPath.empty() && WriteUserCache(userPath, bytes, error)) return 1;
    platform::diag::Printf("Region cache of %s not written: %s\n", bitmapPath.c_str(), error.c_str());
    return 0;
}

int WriteRegionFileBeside(const std::string& folder, const std::string& name, HRGN region, std::string* error) {
    const std::string bitmapPath = BitmapFilePath(folder, name);
    std::vector<uint8_t> bytes;
    if (!EncodeRegionCache(bitmapPath, region, false, bytes)) return 0;
    return platform::io::WriteFileAtomically(RegionCachePathBeside(bitmapPath), bytes, error) ? 1 : 0;
}

HRGN CachedPartRegion(const std::string& folder, const std::string& name, const std::string& part, const RECT& bounds,
                      const std::function<HRGN()>& compute) {
    const std::string bitmapPath = BitmapFilePath(folder, name);
    const std::string cacheName = UserCacheName(bitmapPath, part);
    uint64_t bitmapTime = 0;
    std::error_code ec;
    const uint64_t bitmapSize = std::filesystem::file_size(bitmapPath, ec);
    const bool known = !ec && FileWriteTime(bitmapPath, bitmapTime);
    const std::string cached = known ? FindUserCache(cacheName) : "";
    RgnFile cache;
    bool exists = false;
    if (!cached.empty() && ReadCacheFile(cached, cache, exists)) {
        std::string why;
        if (cache.fileTime != bitmapTime)
            why = "the bitmap changed";
        else if (!cache.hasBitmapHash || cache.bitmap.size != bitmapSize)
            why = "it was computed from a bitmap of another size";
        else if (cache.count == 0 || cache.bounds[0] < bounds.left || cache.bounds[1] < bounds.top ||
                 cache.bounds[2] > bounds.right || cache.bounds[3] > bounds.bottom)
            why = "its rectangles leave the part";
        else if (HRGN region = ExtCreateRegion(nullptr, DWORD(cache.regionData.size()), cache.regionData.data()))
            return MarkUsed(cached), region;
        else
            why = "it holds no region";
        platform::diag::Printf("Region cache %s not used: %s\n", cached.c_str(), why.c_str());
    }
    HRGN computed = compute();
    if (!computed || !known) return computed;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!EncodeRegionCache(bitmapPath, computed, true, bytes)) return computed;
    const std::string userPath =
        platform::io::UserFilePath(platform::io::UserFolderKind::Cache, cacheName, &error);
    if (userPath.empty() || !WriteUserCache(userPath, bytes, error))
        platform::diag::Printf("Region cache of %s not written: %s\n", bitmapPath.c_str(), error.c_str());
    return computed;
}

HRGN ContentBackgroundRegion(const std::string& folder, const std::string& name, HWND hwnd, HBITMAP bitmap) {
    if (HRGN cached = ReadRegionCache(folder, name, hwnd, bitmap, CLR_INVALID, -1)) return cached;
    HRGN computed = BitmapToRegion(hwnd, bitmap, CLR_INVALID, -1);
    if (!computed) return nullptr;
    WriteRegionCache(folder, name, computed);
    return computed;
}

}  // namespace panel
