#pragma once
// Builds small BMP and TGA files byte by byte for the loader tests.
#include <cstdint>
#include <vector>

#include "platform/io/ByteWriter.h"

namespace rktest {

// A BMP with a 40-byte info header; rows are given in file order, unpadded, and padded to
// four bytes here. 8-bit files get a palette of `paletteEntries` entries.
inline std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t>& rows,
                                    uint32_t paletteEntries = 256, const std::vector<uint8_t>& palette = {}) {
    const uint32_t rowBytes = uint32_t(width) * (bits / 8u);
    const uint32_t stride = (rowBytes + 3) & ~3u;
    const uint32_t rowCount = uint32_t(height < 0 ? -height : height);
    const uint32_t paletteBytes = bits == 8 ? 4 * paletteEntries : 0;
    const uint32_t offset = 54 + paletteBytes;
    platform::io::ByteWriter w;
    w.u8('B'); w.u8('M'); w.u32(offset + stride * rowCount); w.u32(0); w.u32(offset);
    w.u32(40); w.i32(width); w.i32(height); w.u16(1); w.u16(bits); w.u32(0); w.u32(stride * rowCount);
    w.u32(2835); w.u32(2835); w.u32(bits == 8 && paletteEntries != 256 ? paletteEntries : 0); w.u32(0);
    for (uint32_t i = 0; i < paletteBytes; ++i) w.u8(i < palette.size() ? palette[i] : 0);
    for (uint32_t y = 0; y < rowCount; ++y) {
        for (uint32_t x = 0; x < rowBytes; ++x) w.u8(rows[y * rowBytes + x]);
        for (uint32_t x = rowBytes; x < stride; ++x) w.u8(0xEE);
    }
    return w.buffer();
}

// An uncompressed true-colour TGA; rows in file order.
inline std::vector<uint8_t> MakeTga(uint16_t width, uint16_t height, uint8_t bits, uint8_t descriptor,
                                    const std::vector<uint8_t>& rows, const std::vector<uint8_t>& id = {},
                                    uint8_t imageType = 2) {
    platform::io::ByteWriter w;
    w.u8(uint8_t(id.size())); w.u8(0); w.u8(imageType);
    w.u16(0); w.u16(0); w.u8(0);
    w.u16(0); w.u16(0); w.u16(width); w.u16(height); w.u8(bits); w.u8(descriptor);
    for (uint8_t b : id) w.u8(b);
    for (uint8_t b : rows) w.u8(b);
    return w.buffer();
}

}  // namespace rktest
