#pragma once
// Window regions of bitmaps, cached in .rgn files. Caches are written to the per-user cache
// folder only, which is read first; a cache beside the bitmap (its extension replaced by
// "rgn") is read but never written. A cache is taken only when it names the bitmap's time
// and the size of its bytes, and one beside the bitmap only when it also names their hash.
// A cache that cannot be written never fails a load. The user's caches are kept to
// kRegionCacheMaxFiles files and kRegionCacheMaxBytes bytes: the least recently used go first.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/WinTypes.h"

namespace panel {

inline constexpr size_t kRegionCacheMaxFiles = 512;
inline constexpr uint64_t kRegionCacheMaxBytes = uint64_t(32) << 20;

// The cache beside the bitmap, and the per-user one, of a resolved bitmap path.
std::string RegionCachePathBeside(const std::string& bitmapPath);
std::string RegionCachePathForUser(const std::string& bitmapPath);
// Where the user's cache of a resolved bitmap path is written (its folder made); empty with
// the reason when the user's cache folder cannot be made.
std::string UserRegionCacheFile(const std::string& bitmapPath, std::string* error = nullptr);

// The cached region of `folder`\`name`: NULL when no cache exists. A cache older or newer
// than the bitmap, of other bytes than the bitmap's, or not a valid cache, gives the region
// computed from `bitmap` (when one is given), written to the user's cache. A bitmap that
// cannot be opened shows the "File I/O error" box and gives NULL.
platform::win::HRGN ReadRegionCache(const std::string& folder, const std::string& name, platform::win::HWND hwnd,
                                    platform::win::HBITMAP bitmap, platform::win::COLORREF transparent, int width);
// Writes the cache of `folder`\`name` into the user's cache folder; 1 when written, else 0.
int WriteRegionCache(const std::string& folder, const std::string& name, platform::win::HRGN region);
// Writes the region as the plain .rgn file beside the bitmap, the form a frame's data ships
// (for the tools that make that data); 1 when written, else 0 with the reason.
int WriteRegionFileBeside(const std::string& folder, const std::string& name, platform::win::HRGN region,
                          std::string* error);

// The window region of a content's background: the cached one, else the computed one
// (written to the cache when possible). NULL only when the bitmap gives an empty region.
platform::win::HRGN ContentBackgroundRegion(const std::string& folder, const std::string& name,
                                            platform::win::HWND hwnd, platform::win::HBITMAP bitmap);

// The region of a part of the bitmap `folder`\`name` (`part` names it, e.g. the cell's
// rectangle) from the user's cache, taken only when it names the bitmap's time and size and
// lies within `bounds`, so that the bitmap's pixels are not read; else `compute`'s region,
// written to that cache when there is one.
platform::win::HRGN CachedPartRegion(const std::string& folder, const std::string& name, const std::string& part,
                                     const platform::win::RECT& bounds,
                                     const std::function<platform::win::HRGN()>& compute);

}  // namespace panel
