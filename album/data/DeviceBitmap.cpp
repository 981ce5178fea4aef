/*
 * Converts between top-down RGB pixel rows and the bitmap's bottom-up BGR rows, whose stride
 * rounds width * 3 up to a multiple of 4 (width 5 takes 16 bytes a row).
 */
#include "album/data/DeviceBitmap.h"

namespace album {

DeviceBitmap DeviceBitmap::Make(int width, int height) {
    DeviceBitmap b;
    if (width <= 0 || height <= 0) return b;
    b.width = width;
    b.height = height;
    // Every byte, the row padding included, starts at zero.
    b.bits.assign(size_t(b.Stride()) * size_t(height), 0);
    return b;
}

// The source must hold width * height * 3 bytes; with a size below 1, Make answers an empty bitmap
// and the loop does not run.
DeviceBitmap DeviceBitmap::FromRgb(const uint8_t* rgb, int width, int height) {
    DeviceBitmap b = Make(width, height);
    for (int y = 0; y < b.height; ++y) {
        const uint8_t* src = rgb + size_t(y) * size_t(width) * 3;
        // Source row y lands in stored row height - 1 - y, and R and B change places.
        uint8_t* dst = b.bits.data() + size_t(b.height - 1 - y) * size_t(b.Stride());
        for (int x = 0; x < width; ++x) {
            dst[3 * x + 0] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x + 0];
        }
    }
    return b;
}

uint32_t DeviceBitmap::Pixel(int x, int y) const {
    // A pixel outside the bitmap answers 0, the same as a black one.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* p = bits.data() + size_t(height - 1 - y) * size_t(Stride()) + size_t(x) * 3;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

std::vector<uint8_t> DeviceBitmap::ToRgb() const {
    std::vector<uint8_t> out;
    if (Empty()) return out;
    out.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // ToRgb undoes FromRgb exactly, dropping the padding bytes.
        const uint8_t* src = bits.data() + size_t(height - 1 - y) * size_t(Stride());
        uint8_t* dst = out.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            dst[3 * x + 0] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x + 0];
        }
    }
    return out;
}

}  // namespace album
