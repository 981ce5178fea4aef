// Device-independent bitmap rows to a 32-bit surface, with every size checked first.
#include <endian.h>
#include <bit>
#include <cstring>

#include "platform/win/GdiInternal.h"

namespace platform::win::detail {

namespace {

// Bit position and width of one colour mask, so that `get` can pull that channel out of a packed
// pixel and scale it to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0, bits = 0;
    // A zero mask leaves shift and bits at 0; `get` then answers 0 for that channel.
    explicit Channel(uint32_t m) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
    }
    uint8_t get(uint32_t v) const {
        if (!mask) return 0;
        uint32_t x = (v & mask) >> shift;
        // Masks of 8 bits or more keep only their top 8. For example, a 10-bit channel holding
        // 1023 gives 1023 >> 2 = 255.
        if (bits >= 8) return uint8_t(x >> (bits - 8));
        uint32_t max = (1u << bits) - 1;
        // Narrower channels are scaled with rounding. For the 5-bit mask 0x7C00, max is 31: a
        // value of 31 gives (7905 + 15) / 31 = 255, and 16 gives 4095 / 31 = 132.
        return uint8_t((x * 255 + max / 2) / max);
    }
};

bool Fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

// Set bits are contiguous when their count equals the span between the leading and trailing zeros.
// For 0x7C00 that is 32 - 17 - 10 = 5, which matches; for 0x0505 the span is 11 but only 4 bits
// are set.
bool Contiguous(uint32_t m) { return m == 0 || std::popcount(m) == 32 - std::countl_zero(m) - std::countr_zero(m); }

}  // namespace

// Checks every header field and buffer size against the bitmap's needs before any pixel is read,
// and fills `out` only when all checks pass. On failure `out` is left untouched and `error`, if
// given, names the first check that failed.
bool CheckDib(const BITMAPINFOHEADER& h, const uint8_t* colors, size_t colorBytes, size_t bitsBytes, DibLayout& out,
              std::string* error) {
    const int bpp = h.biBitCount;
    if (h.biWidth <= 0) return Fail(error, "bitmap width is not positive");
    // A negative height marks a top-down bitmap; INT32_MIN is refused because it has no positive
    // int32 counterpart.
    if (h.biHeight == 0 || h.biHeight == INT32_MIN) return Fail(error, "bitmap height is zero or out of range");
    if (h.biPlanes != 1) return Fail(error, "bitmap plane count is not 1");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Fail(error, "unsupported bits per pixel");
    if (h.biCompression == BI_BITFIELDS) {
        if (bpp != 16 && bpp != 32) return Fail(error, "bit fields need 16 or 32 bits per pixel");
    } else if (h.biCompression != BI_RGB) {
        return Fail(error, "unsupported compression");
    }
    const uint64_t width = uint64_t(h.biWidth);
    const bool topDown = h.biHeight < 0;
    const uint64_t height = topDown ? uint64_t(-int64_t(h.biHeight)) : uint64_t(h.biHeight);
    // Each side is capped at 65535, and the area at 2^26 (67,108,864) pixels.
    if (width > 65535 || height > 65535 || width * height > (uint64_t(1) << 26))
        return Fail(error, "bitmap dimensions too large");
    uint32_t palette[256] = {};
    size_t paletteSize = 0;
    if (bpp <= 8) {
        size_t maxColors = size_t(1) << bpp;
        // A biClrUsed of 0 means the full table of 2^bpp entries. Only a larger explicit count can
        // pass 256.
        size_t used = h.biClrUsed ? size_t(h.biClrUsed) : maxColors;
        if (used > 256) return Fail(error, "colour table too large");
        if (used * 4 > colorBytes) return Fail(error, "colour table shorter than its count");
        for (size_t i = 0; i < used; ++i) {
            const uint8_t* q = colors + 4 * i;
            // Each table entry is four bytes (blue, green, red, unused) and becomes an opaque
            // 0xAARRGGBB value.
            palette[i] = 0xFF000000u | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
        }
        paletteSize = used;
    }
    uint32_t masks[3] = {0, 0, 0};
    // Without BI_BITFIELDS, 16-bit pixels are 5-5-5 and 32-bit pixels are 8-8-8; BI_BITFIELDS
    // replaces these with the three masks at the start of the colour data.
    if (bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (h.biCompression == BI_BITFIELDS) {
        if (colorBytes < 12) return Fail(error, "bit field masks missing");
        std::memcpy(masks, colors, 12);
        for (uint32_t m : masks) {
            if (!Contiguous(m)) return Fail(error, "bit field mask is not contiguous");
            // A 16-bit pixel has no bits above bit 15, so a mask reaching there is refused.
            if (bpp == 16 && (m >> 16)) return Fail(error, "bit field mask wider than the pixel");
        }
    }
    // Rows are padded to whole 4-byte words. At 24 bpp and width 3, that is 72 bits, so (72 + 31)
    // / 32 = 3 words, or 12 bytes.
    const uint64_t stride = ((width * uint64_t(bpp) + 31) / 32) * 4;
    // Both factors are at most 65535, so this product cannot overflow 64 bits.
    if (stride * height > bitsBytes) return Fail(error, "pixel data shorter than the bitmap needs");
    out.width = int(width);
    out.height = int(height);
    out.bpp = bpp;
    out.topDown = topDown;
    out.stride = size_t(stride);
    std::memcpy(out.palette, palette, sizeof palette);
    out.paletteSize = paletteSize;
    std::memcpy(out.masks, masks, sizeof masks);
    return true;
}

// Expects a layout accepted by CheckDib for these same bits; it does no bounds checks of its own.
std::unique_ptr<Surface> DecodeCheckedDib(const DibLayout& l, const uint8_t* bits) {
    const int bpp = l.bpp;
    const uint64_t width = uint64_t(l.width), height = uint64_t(l.height), stride = l.stride;
    const bool topDown = l.topDown;
    const uint32_t* palette = l.palette;
    const size_t paletteSize = l.paletteSize;
    const uint32_t* masks = l.masks;
    Channel r(masks[0]), g(masks[1]), b(masks[2]);

    // Every pixel of the surface is written below, so its first fill does not matter.
    auto s = std::make_unique<Surface>(int(width), int(height), 0);
    // With the default 32-bit masks, rows are copied whole and only the alpha byte is overwritten.
    const bool plain32 = bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    for (uint64_t row = 0; row < height; ++row) {
        const uint8_t* src = bits + stride * row;
        // Bottom-up bitmaps store their last row first. With a height of 3, source row 0 lands in
        // surface row 2.
        uint32_t* dst = s->row(int(topDown ? row : height - 1 - row));
        // The depths of nearly every file, one row at a time.
        if (bpp == 24) {
            // Four pixels from three little-endian words (b g r b | g r b g | r b g r), the
            // rest one at a time: a skin's bitmaps are decoded on the way to a window's first
            // picture.
            uint64_t x = 0;
            for (; x + 4 <= width; x += 4, src += 12) {
                uint32_t w0, w1, w2;
                std::memcpy(&w0, src, 4), std::memcpy(&w1, src + 4, 4), std::memcpy(&w2, src + 8, 4);
                w0 = le32toh(w0), w1 = le32toh(w1), w2 = le32toh(w2);
                // w0 holds b0 g0 r0 b1 from low byte to high. Pixel 0 is its low three bytes;
                // pixel 1 takes b1 from the top byte of w0 and g1 r1 from the low half of w1.
                dst[x] = 0xFF000000u | (w0 & 0xFFFFFFu);
                dst[x + 1] = 0xFF000000u | (w0 >> 24) | ((w1 & 0xFFFFu) << 8);
                dst[x + 2] = 0xFF000000u | (w1 >> 16) | ((w2 & 0xFFu) << 16);
                dst[x + 3] = 0xFF000000u | (w2 >> 8);
            }
            for (; x < width; ++x, src += 3)
                dst[x] = 0xFF000000u | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
            continue;
        }
        if (plain32) {
            std::memcpy(dst, src, width * 4);
            // Alpha is forced to opaque; the stored fourth byte is dropped.
            for (uint64_t x = 0; x < width; ++x) dst[x] = 0xFF000000u | (dst[x] & 0xFFFFFFu);
            continue;
        }
        for (uint64_t x = 0; x < width; ++x) {
            uint32_t px;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                uint64_t bitPos = x * uint64_t(bpp);
                // Pixels are packed from the most significant bit. At 4 bpp and x = 3, bitPos is
                // 12, so it reads byte 1 with shift 8 - 4 - 4 = 0, the low nibble; at 1 bpp and x
                // = 0, the shift is 7.
                uint32_t idx = (src[bitPos / 8] >> (8 - bpp - bitPos % 8)) & ((1u << bpp) - 1);
                // An index past the colour table gives opaque black.
                px = idx < paletteSize ? palette[idx] : 0xFF000000u;
                break;
            }
            case 16: {
                // 16-bit pixels are read as little-endian byte pairs.
                uint32_t v = uint32_t(src[2 * x]) | (uint32_t(src[2 * x + 1]) << 8);
                px = 0xFF000000u | (uint32_t(r.get(v)) << 16) | (uint32_t(g.get(v)) << 8) | b.get(v);
                break;
            }
            case 24:
                px = 0xFF000000u | (uint32_t(src[3 * x + 2]) << 16) | (uint32_t(src[3 * x + 1]) << 8) | src[3 * x];
                break;
            default: {
                uint32_t v;
                std::memcpy(&v, src + 4 * x, 4);
                px = 0xFF000000u | (uint32_t(r.get(v)) << 16) | (uint32_t(g.get(v)) << 8) | b.get(v);
                break;
            }
            }
            dst[x] = px;
        }
    }
    return s;
}

// Validates first, so on failure `out` is unchanged and nothing is decoded.
bool DecodeDib(const BITMAPINFOHEADER& h, const uint8_t* colors, size_t colorBytes, const uint8_t* bits,
               size_t bitsBytes, std::unique_ptr<Surface>& out, std::string* error) {
    DibLayout layout;
    if (!CheckDib(h, colors, colorBytes, bitsBytes, layout, error)) return false;
    out = DecodeCheckedDib(layout, bits);
    return true;
}

}  // namespace platform::win::detail
