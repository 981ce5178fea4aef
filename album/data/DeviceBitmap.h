#pragma once
// A 24-bit device-independent bitmap in memory: BGR pixels, rows bottom-up, each row padded
// to a multiple of 4 bytes. What the thumbnail extractor makes and the cache keeps.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace album {

struct DeviceBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;  // Stride() * height bytes

    static int StrideOf(int width) { return (width * 3 + 3) & ~3; }
    int Stride() const { return StrideOf(width); }
    bool Empty() const { return width <= 0 || height <= 0; }

    // A black bitmap of that size (empty for sizes below 1).
    static DeviceBitmap Make(int width, int height);
    // From pixels laid out "RGB", rows top-down.
    static DeviceBitmap FromRgb(const uint8_t* rgb, int width, int height);
    // The pixel at (x, y) counted from the top, as 0xRRGGBB.
    uint32_t Pixel(int x, int y) const;
    // The pixels as "RGB", rows top-down.
    std::vector<uint8_t> ToRgb() const;
};

}  // namespace album
