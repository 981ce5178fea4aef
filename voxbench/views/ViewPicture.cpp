/*
 * Keeps an 8-bit picture as one vector of stride times height bytes, and a palette whose bitmap
 * header infoFor refills from a picture before the back buffer draws it. The palette's 256 colours
 * survive each infoFor call; only the header fields change.
 */
#include "voxbench/views/ViewPicture.h"

#include <algorithm>
#include <cstring>

namespace voxbench::views {

using namespace platform::win;

ViewPicture::ViewPicture(int width, int height) { reset(width, height); }

void ViewPicture::clear(uint8_t index) { std::fill(pixels_.begin(), pixels_.end(), index); }

void ViewPicture::reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // A zero side empties both, so a 10 by 0 request gives a 0 by 0 picture with no bytes.
    if (width_ == 0 || height_ == 0) width_ = height_ = 0;
    stride_ = PictureStride(width_);
    // Width 5 gives stride 8, so a height of 3 needs 24 bytes, padding included.
    pixels_.assign(size_t(stride_) * size_t(height_), 0);
}

ViewPalette::ViewPalette() {
    info_.bmiHeader = BITMAPINFOHEADER{};
    info_.bmiHeader.biBitCount = 8;
    info_.bmiHeader.biClrUsed = 256;
    for (RGBQUAD& q : info_.bmiColors) q = RGBQUAD{};
}

void ViewPalette::set(int index, COLORREF c) {
    if (index < 0 || index > 255) return;
    RGBQUAD& q = info_.bmiColors[index];
    q.rgbRed = BYTE(c & 0xFF);
    q.rgbGreen = BYTE((c >> 8) & 0xFF);
    q.rgbBlue = BYTE((c >> 16) & 0xFF);
    q.rgbReserved = 0;
}

COLORREF ViewPalette::get(int index) const {
    if (index < 0 || index > 255) return 0;
    const RGBQUAD& q = info_.bmiColors[index];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

const BITMAPINFO& ViewPalette::infoFor(const ViewPicture& picture) {
    BITMAPINFOHEADER& h = info_.bmiHeader;
    h.biSize = 40;
    h.biWidth = picture.width();
    h.biHeight = picture.height();  // positive: bottom row first
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(picture.byteSize());
    h.biClrUsed = 256;
    h.biClrImportant = 0;
    return info_;
}

}  // namespace voxbench::views
