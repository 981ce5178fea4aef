/*
 * Converts thumbnails in both directions through a 32-bit surface: out to a window bitmap with
 * every pixel made opaque, and back by unpacking each pixel into three RGB bytes. Empty input
 * gives null or nullopt.
 */
#include "album/window/DeviceBitmaps.h"

#include <vector>

namespace album {

using namespace platform::win;

HBITMAP BitmapFromDevice(const DeviceBitmap& bitmap) {
    if (bitmap.Empty()) return nullptr;
    Surface s(bitmap.width, bitmap.height);
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) s.at(x, y) = 0xFF000000u | bitmap.Pixel(x, y);
    return BitmapFromSurface(s);
}

std::optional<DeviceBitmap> DeviceFromBitmap(HBITMAP bitmap) {
    const Surface* s = BitmapSurface(bitmap);
    if (!s || s->width() <= 0 || s->height() <= 0) return std::nullopt;
    std::vector<uint8_t> rgb(size_t(s->width()) * size_t(s->height()) * 3);
    size_t k = 0;
    for (int y = 0; y < s->height(); ++y)
        for (int x = 0; x < s->width(); ++x) {
            const uint32_t p = s->at(x, y);
            // Drops the top byte and stores red, green and blue in row order; for example
            // 0xFF102030 becomes the bytes 0x10, 0x20, 0x30.
            rgb[k++] = uint8_t(p >> 16), rgb[k++] = uint8_t(p >> 8), rgb[k++] = uint8_t(p);
        }
    return DeviceBitmap::FromRgb(rgb.data(), s->width(), s->height());
}

}  // namespace album
