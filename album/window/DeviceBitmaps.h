#pragma once
// Thumbnails between the album's in-memory bitmaps and the window layer's bitmaps.
#include <optional>

#include "album/data/DeviceBitmap.h"
#include "platform/win/Gdi.h"

namespace album {

platform::win::HBITMAP BitmapFromDevice(const DeviceBitmap& bitmap);
std::optional<DeviceBitmap> DeviceFromBitmap(platform::win::HBITMAP bitmap);

}  // namespace album
