#include "platform/media/Yuv420.h"

namespace platform::media {
namespace {

// Y' = 0.299 R + 0.587 G + 0.114 B, in thousandths so the rounding is exact.
inline uint8_t Luma(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// Cb = 128 - 0.168736 R - 0.331264 G + 0.5 B and Cr = 128 + 0.5 R - 0.418688 G - 0.081312 B
// of the mean of n pixels (sums sr, sg, sb), in millionths: offset by 128 and a half so the
// numerator is never negative, then rounded down, which is rounding half up.
template <uint32_t n>
inline uint8_t Chroma(int32_t weighted) {
    const uint32_t v = static_cast<uint32_t>(weighted + static_cast<int32_t>(n * 128500000u)) / (n * 1000000u);
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

template <uint32_t n>
inline void PutChroma(uint32_t sr, uint32_t sg, uint32_t sb, uint8_t* cb, uint8_t* cr) {
    const int32_t r = static_cast<int32_t>(sr), g = static_cast<int32_t>(sg), b = static_cast<int32_t>(sb);
    *cb = Chroma<n>(-168736 * r - 331264 * g + 500000 * b);
    *cr = Chroma<n>(500000 * r - 418688 * g - 81312 * b);
}

}  // namespace

void DibToYuv420Full(const uint8_t* dib, size_t stride, int width, int height, const Yuv420Planes& out) {
    if (width <= 0 || height <= 0) return;
    const int fullW = width / 2 * 2;
    // The picture's row y is the DIB's row height-1-y.
    auto row = [&](int y) { return dib + stride * static_cast<size_t>(height - 1 - y); };
    for (int y = 0; y < height; y += 2) {
        const bool pair = y + 1 < height;
        const uint8_t* s0 = row(y);
        const uint8_t* s1 = pair ? row(y + 1) : s0;
        uint8_t* y0 = out.y + out.yStride * y;
        uint8_t* y1 = pair ? y0 + out.yStride : y0;
        uint8_t* cb = out.cb + out.cbStride * (y / 2);
        uint8_t* cr = out.cr + out.crStride * (y / 2);
        for (int x = 0; x < fullW; x += 2) {
            const uint8_t* a = s0 + 3 * x;
            const uint8_t* c = s1 + 3 * x;
            y0[x] = Luma(a[2], a[1], a[0]);
            y0[x + 1] = Luma(a[5], a[4], a[3]);
            y1[x] = Luma(c[2], c[1], c[0]);
            y1[x + 1] = Luma(c[5], c[4], c[3]);
            const uint32_t sb = a[0] + a[3] + c[0] + c[3], sg = a[1] + a[4] + c[1] + c[4], sr = a[2] + a[5] + c[2] + c[5];
            if (pair) PutChroma<4>(sr, sg, sb, cb + x / 2, cr + x / 2);
            else PutChroma<2>(sr / 2, sg / 2, sb / 2, cb + x / 2, cr + x / 2);
        }
        if (fullW < width) {  // the odd last column
            const uint8_t* a = s0 + 3 * fullW;
            const uint8_t* c = s1 + 3 * fullW;
            y0[fullW] = Luma(a[2], a[1], a[0]);
            y1[fullW] = Luma(c[2], c[1], c[0]);
            if (pair) PutChroma<2>(a[2] + c[2], a[1] + c[1], a[0] + c[0], cb + fullW / 2, cr + fullW / 2);
            else PutChroma<1>(a[2], a[1], a[0], cb + fullW / 2, cr + fullW / 2);
        }
    }
}

}  // namespace platform::media
