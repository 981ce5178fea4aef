#pragma once
// Small icon, cursor and animated cursor files made by the tests themselves.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/ByteWriter.h"

namespace wintest {

// A cursor (type 2) or icon (type 1) file of one w x h image. 32 bits: `argb` per pixel
// (top row first) with its alpha; 1 bit: pixels set where argb is nonzero (white on
// black) and the mask clear where its alpha is nonzero.
inline std::vector<uint8_t> IconFile(uint16_t type, int w, int h, int bpp, const std::vector<uint32_t>& argb,
                                     uint16_t hotX = 0, uint16_t hotY = 0) {
    platform::io::ByteWriter dib;
    size_t colours = bpp == 1 ? 2 : 0;
    dib.u32(40), dib.i32(w), dib.i32(2 * h), dib.u16(1), dib.u16(uint16_t(bpp)), dib.u32(0), dib.u32(0);
    dib.i32(0), dib.i32(0), dib.u32(0), dib.u32(0);
    if (colours) dib.u32(0x000000), dib.u32(0xFFFFFF);
    size_t xorStride = (size_t(w) * bpp + 31) / 32 * 4, andStride = (size_t(w) + 31) / 32 * 4;
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(xorStride, 0);
        for (int x = 0; x < w; ++x) {
            uint32_t p = argb[size_t(y * w + x)];
            if (bpp == 32) {
                for (int k = 0; k < 4; ++k) row[size_t(x) * 4 + size_t(k)] = uint8_t(p >> (8 * k));
            } else if (p & 0xFFFFFF) {
                row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
            }
        }
        dib.bytes(row.data(), row.size());
    }
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(andStride, 0);
        for (int x = 0; x < w; ++x)
            if (!(argb[size_t(y * w + x)] >> 24)) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        dib.bytes(row.data(), row.size());
    }
    platform::io::ByteWriter f;
    f.u16(0), f.u16(type), f.u16(1);
    f.u8(uint8_t(w)), f.u8(uint8_t(h)), f.u8(0), f.u8(0), f.u16(hotX), f.u16(hotY);
    f.u32(uint32_t(dib.buffer().size())), f.u32(6 + 16);
    f.bytes(dib.buffer().data(), dib.buffer().size());
    return std::move(f.buffer());
}

inline void Chunk(platform::io::ByteWriter& w, const char* id, const std::vector<uint8_t>& body) {
    w.bytes(id, 4), w.u32(uint32_t(body.size()));
    w.bytes(body.data(), body.size());
    if (body.size() & 1) w.u8(0);
}

// An animated cursor of the given frames; `sequence` and `rates` may be empty.
inline std::vector<uint8_t> AniFile(const std::vector<std::vector<uint8_t>>& frames, uint32_t steps,
                                    const std::vector<uint32_t>& sequence, const std::vector<uint32_t>& rates,
                                    uint32_t rate = 6, uint32_t flags = 1) {
    platform::io::ByteWriter body;
    body.bytes("ACON", 4);
    platform::io::ByteWriter h;
    h.u32(36), h.u32(uint32_t(frames.size())), h.u32(steps), h.u32(0), h.u32(0), h.u32(0), h.u32(0), h.u32(rate), h.u32(flags);
    Chunk(body, "anih", h.buffer());
    auto table = [](const std::vector<uint32_t>& v) {
        platform::io::ByteWriter t;
        for (uint32_t x : v) t.u32(x);
        return t.buffer();
    };
    if (!rates.empty()) Chunk(body, "rate", table(rates));
    if (!sequence.empty()) Chunk(body, "seq ", table(sequence));
    platform::io::ByteWriter list;
    list.bytes("fram", 4);
    for (const auto& f : frames) Chunk(list, "icon", f);
    Chunk(body, "LIST", list.buffer());
    platform::io::ByteWriter riff;
    Chunk(riff, "RIFF", body.buffer());
    return std::move(riff.buffer());
}

}  // namespace wintest
