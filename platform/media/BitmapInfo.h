#pragma once
#include <cstdint>

#include "platform/io/ByteReader.h"
#include "platform/io/ByteWriter.h"

namespace platform::media {

// The 40-byte bitmap information header of device-independent bitmaps, as BMP files and
// AVI video formats store it.
struct BitmapInfoHeader {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;  // positive: rows stored bottom-up
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 24;
    uint32_t biCompression = 0;  // 0 = uncompressed (BI_RGB), 3 = bit fields, or a four-character code
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

inline bool ReadBitmapInfoHeader(platform::io::ByteReader& r, BitmapInfoHeader& h) {
    return r.u32(h.biSize) && r.i32(h.biWidth) && r.i32(h.biHeight) && r.u16(h.biPlanes) && r.u16(h.biBitCount) &&
           r.u32(h.biCompression) && r.u32(h.biSizeImage) && r.i32(h.biXPelsPerMeter) && r.i32(h.biYPelsPerMeter) &&
           r.u32(h.biClrUsed) && r.u32(h.biClrImportant);
}

inline void WriteBitmapInfoHeader(platform::io::ByteWriter& w, const BitmapInfoHeader& h) {
    w.u32(40);
    w.i32(h.biWidth);
    w.i32(h.biHeight);
    w.u16(h.biPlanes);
    w.u16(h.biBitCount);
    w.u32(h.biCompression);
    w.u32(h.biSizeImage);
    w.i32(h.biXPelsPerMeter);
    w.i32(h.biYPelsPerMeter);
    w.u32(h.biClrUsed);
    w.u32(h.biClrImportant);
}

// Bytes of one row of a DIB: padded to a multiple of 4.
constexpr uint64_t DibStride(uint64_t width, uint32_t bitCount) { return ((width * bitCount + 31) / 32) * 4; }

}  // namespace platform::media
