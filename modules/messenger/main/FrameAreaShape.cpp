/*
 * Builds the frame area's clipping region from a bitmap found in the Content folder, trying the
 * cached region first and scanning the bitmap's pixels only when the cache gives none.
 */
#include "modules/messenger/main/FrameAreaShape.h"

#include "panel/draw/PictureFiles.h"
#include "panel/region/BitmapRegion.h"
#include "panel/region/RegionCache.h"
#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Gdi.h"

namespace messenger {

namespace win = platform::win;

win::HRGN FrameAreaRegion(const std::string& contentFolder, win::HWND area) {
    const std::string picture = platform::io::FindInFolder(contentFolder, kFrameAreaPicture);
    if (picture.empty()) return nullptr;
    // Keeps the part after the last '/', since the loaders take folder and name apart; a path
    // without '/' passes whole.
    const std::string name = picture.substr(picture.find_last_of('/') + 1);
    win::HBITMAP bitmap = panel::LoadBitmapFile(contentFolder, name);
    if (!bitmap) return nullptr;
    win::HRGN region = panel::ReadRegionCache(contentFolder, name, area, bitmap, 0, -1);
    if (!region) {
        region = panel::BitmapToRegion(area, bitmap, 0, -1);
        if (region) panel::WriteRegionCache(contentFolder, name, region);
    }
    // Freed on both outcomes, as the bitmap only feeds the region.
    win::DeleteObject(bitmap);
    return region;
}

}  // namespace messenger
