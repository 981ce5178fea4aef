#pragma once
// The pictures the editor's custom views draw: 8 bits per pixel, rows padded to a multiple
// of 4 bytes, bottom row first, shown through a 256-entry palette whose index bits 64 and
// 128 act as layers (cursor and selection).
#include <cstdint>
#include <vector>

#include "platform/win/Gdi.h"

namespace voxbench::views {

// Layer bits of palette indices.
inline constexpr uint8_t kLayerPlay = 64;        // play cursor
inline constexpr uint8_t kLayerSelection = 128;  // selection band or cursor line

// What a view shows when it is too small or has no data.
inline constexpr platform::win::COLORREF kDarkFill = platform::win::RGB(15, 15, 15);

// Bytes in one row of an 8-bit picture of `width` pixels.
inline constexpr int PictureStride(int width) { return (width + 3) & ~3; }

class ViewPicture {
public:
    ViewPicture() = default;
    // A cleared (index 0) picture; sizes below 0 count as 0.
    ViewPicture(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    uint8_t* bits() { return pixels_.data(); }
    const uint8_t* bits() const { return pixels_.data(); }
    size_t byteSize() const { return pixels_.size(); }

    // Rows counted from the top of the picture (the last row in memory).
    uint8_t* rowFromTop(int y) { return bits() + size_t(height_ - 1 - y) * size_t(stride_); }
    const uint8_t* rowFromTop(int y) const { return bits() + size_t(height_ - 1 - y) * size_t(stride_); }
    uint8_t at(int x, int yFromTop) const { return rowFromTop(yFromTop)[x]; }

    void clear(uint8_t index = 0);
    // A cleared picture of that size (memory kept when the size stays).
    void reset(int width, int height);

private:
    int width_ = 0, height_ = 0, stride_ = 0;
    std::vector<uint8_t> pixels_;
};

// A 40-byte bitmap header followed by 256 colour entries, as the back buffer takes it.
class ViewPalette {
public:
    ViewPalette();
    void set(int index, platform::win::COLORREF colour);
    platform::win::COLORREF get(int index) const;
    // The header made to describe `picture` (width, height, 8 bits, 256 colours).
    const platform::win::BITMAPINFO& infoFor(const ViewPicture& picture);
    const platform::win::BITMAPINFO& info() const { return info_; }

private:
    platform::win::BITMAPINFO info_;
};

}  // namespace voxbench::views
