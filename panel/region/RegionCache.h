#pragma once
// Window regions of bitmaps, cached in .rgn files. The cache lives beside the bitmap (its
// extension replaced by "rgn"); when that folder cannot be written, or is in the install
// folder, in the per-user cache folder, which is read first. A cache that cannot be written never fails a load.
#include <string>

#include "platform/win/WinTypes.h"

namespace panel {

// The cache beside the bitmap, and the per-user one, of a resolved bitmap path.
std::string RegionCachePathBeside(const std::string& bitmapPath);
std::string RegionCachePathForUser(const std::string& bitmapPath);

// The cached region of `folder`\`name`: NULL when no cache exists. A cache older or newer
// than the bitmap, or not a valid cache, gives the region computed from `bitmap` (when
// one is given), written back to the cache. A bitmap that cannot be opened shows the
// "File I/O error" box and gives NULL.
platform::win::HRGN ReadRegionCache(const std::string& folder, const std::string& name, platform::win::HWND hwnd,
                                    platform::win::HBITMAP bitmap, platform::win::COLORREF transparent, int width);
// Writes the cache of `folder`\`name`; 1 when written, else 0.
int WriteRegionCache(const std::string& folder, const std::string& name, platform::win::HRGN region);

// The window region of a content's background: the cached one, else the computed one
// (written to the cache when possible). NULL only when the bitmap gives an empty region.
platform::win::HRGN ContentBackgroundRegion(const std::string& folder, const std::string& name,
                                            platform::win::HWND hwnd, platform::win::HBITMAP bitmap);

}  // namespace panel
