/*
 * Reads texels of the current texture and filters them. Texel turns one texel of a 3- or 4-byte
 * texture into a 32-bit value, Channel picks one byte of it, and FetchTexel combines the texel at
 * a given column and row with its border-clamped neighbours, according to the MER_FILTER word and
 * the smoothed-nearest word. Callers pass column and row already inside the texture; only the
 * neighbours are clamped here.
 */
#pragma once
// Texel fetch with the four filters. Neighbours beyond a border are the border texel; the
// texels of a 24-bit texture have alpha 255.
#include <cstdint>
#include <cstring>

#include "render/mer/MerState.h"

namespace mer {

inline uint32_t Texel(const MerState& s, uint32_t x, uint32_t y) {
    // No bounds check: x and y must lie inside the texture.
    const uint8_t* p = s.texels + size_t(y) * size_t(s.texPitch) + size_t(x) * size_t(s.texBytes);
    // 24-bit texels are stored B, G, R in memory and come back as 0xFFRRGGBB.
    if (s.texBytes == 3) return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    uint32_t v;
    // memcpy reads four bytes with no alignment requirement, in host byte order.
    std::memcpy(&v, p, 4);
    return v;
}

inline uint32_t Channel(uint32_t texel, int k) { return (texel >> (8 * k)) & 255; }

// Texel column a, row b, fractions c (across) and d (down), 0..255.
inline uint32_t FetchTexel(const MerState& s, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Neighbour indices clamp at the borders, so the left neighbour of column 0 is column 0
    // itself.
    const uint32_t maxX = uint32_t(s.texWidth - 1), maxY = uint32_t(s.texHeight - 1);
    const uint32_t left = a > 0 ? a - 1 : 0, right = a < maxX ? a + 1 : maxX;
    const uint32_t up = b > 0 ? b - 1 : 0, down = b < maxY ? b + 1 : maxY;
    const uint32_t t = Texel(s, a, b);
    uint32_t out = 0;
    switch (s.words[MER_FILTER]) {
        case MER_FILTER_BILINEAR: {
            const uint32_t t10 = Texel(s, right, b), t01 = Texel(s, a, down), t11 = Texel(s, right, down);
            // The four weights sum to 256 × 256 = 65536, hence the >> 16; c = d = 128 gives each
            // weight 16384, an even average of the four texels.
            const uint32_t w00 = (256 - c) * (256 - d), w10 = c * (256 - d), w01 = (256 - c) * d, w11 = c * d;
            for (int k = 0; k < 4; ++k)
                out |= ((w00 * Channel(t, k) + w10 * Channel(t10, k) + w01 * Channel(t01, k) + w11 * Channel(t11, k)) >>
                        16) << (8 * k);
            return out;
        }
        case MER_FILTER_BLUR5: {
            const uint32_t l = Texel(s, left, b), r = Texel(s, right, b), u = Texel(s, a, up), dn = Texel(s, a, down);
            for (int k = 0; k < 4; ++k)
                out |= ((4 * Channel(t, k) + Channel(l, k) + Channel(r, k) + Channel(u, k) + Channel(dn, k)) >> 3)
                       << (8 * k);
            return out;
        }
        case MER_FILTER_BLUR4: {
            const uint32_t l = Texel(s, left, b), r = Texel(s, right, b), u = Texel(s, a, up), dn = Texel(s, a, down);
            for (int k = 0; k < 4; ++k)
                out |= ((Channel(l, k) + Channel(r, k) + Channel(u, k) + Channel(dn, k)) >> 2) << (8 * k);
            return out;
        }
        default:
            break;
    }
    // MER_FILTER_NEAREST, and any filter value not handled above, returns the texel itself unless
    // the smoothing word is set.
    if (!s.words[MER_SMOOTH_NEAREST]) return t;
    // Smoothed nearest: a horizontal and a vertical pair, each weighted to 256.
    const uint32_t h = c >= 128 ? Texel(s, right, b) : Texel(s, left, b);
    // Blends toward the neighbour on the side the fraction leans to: c = 200 takes the right texel
    // at weight 72 and the centre at 184, while c = 128 gives the centre all 256.
    const uint32_t wh0 = c >= 128 ? 384 - c : c + 128, wh1 = c >= 128 ? c - 128 : 128 - c;
    const uint32_t v = d >= 128 ? Texel(s, a, down) : Texel(s, a, up);
    const uint32_t wv0 = d >= 128 ? 384 - d : d + 128, wv1 = d >= 128 ? d - 128 : 128 - d;
    // Each pair weighs 256, so the pairs together weigh 512, hence the >> 9; only B, G and R are
    // filtered, and alpha stays the centre's.
    for (int k = 0; k < 3; ++k)
        out |= ((wh0 * Channel(t, k) + wh1 * Channel(h, k) + wv0 * Channel(t, k) + wv1 * Channel(v, k)) >> 9)
               << (8 * k);
    return out | (t & 0xFF000000u);
}

}  // namespace mer
