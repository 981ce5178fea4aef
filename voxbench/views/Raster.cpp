/*
 * Writes fills, dashes, transparent copies and 4 x 4 tiles into 8-bit index buffers addressed by
 * memory row. Most primitives return at once on a non-positive width or height. Row addresses use
 * ptrdiff_t so that y * stride cannot overflow int.
 */
#include "voxbench/views/Raster.h"

#include <cstddef>
#include <cstring>

namespace voxbench::views::raster {

namespace {
// A negative y or x reaches bytes before the given pointer; nothing is clipped.
inline uint8_t* At(uint8_t* dst, int stride, int x, int y) { return dst + ptrdiff_t(y) * stride + x; }
}  // namespace

void Fill(uint8_t* dst, int stride, int x, int y, int w, int h, uint8_t index) {
    if (w <= 0 || h <= 0) return;
    for (int r = 0; r < h; ++r) std::memset(At(dst, stride, x, y + r), index, size_t(w));
}

void OrFill(uint8_t* dst, int stride, int x, int y, int w, int h, uint8_t mask) {
    if (w <= 0 || h <= 0) return;
    for (int r = 0; r < h; ++r) {
        uint8_t* p = At(dst, stride, x, y + r);
        for (int c = 0; c < w; ++c) p[c] |= mask;
    }
}

void DashedOr(uint8_t* dst, int stride, int x, int y, int w, int h, uint8_t mask) {
    if (w <= 0 || h <= 0) return;
    // The count runs on across rows without resetting. For example, with width 3, row 0 touches
    // counts 0 and 1 and skips 2; row 1 skips 3 and touches 4 and 5.
    unsigned count = 0;
    for (int r = 0; r < h; ++r) {
        uint8_t* p = At(dst, stride, x, y + r);
        for (int c = 0; c < w; ++c, ++count)
            if (!(count & 2)) p[c] |= mask;
    }
}

void DashedAnd(uint8_t* dst, int stride, int x, int y, int w, int h, uint8_t andMask) {
    if (w <= 0 || h <= 0) return;
    unsigned count = 0;
    for (int r = 0; r < h; ++r) {
        uint8_t* p = At(dst, stride, x, y + r);
        for (int c = 0; c < w; ++c, ++count)
            if (!(count & 2)) p[c] &= andMask;
    }
}

void TransparentCopyBottomUp(uint8_t* dst, int stride, int x, int y, int w, int h, const uint8_t* src,
                             int srcStride, int sx, int sy) {
    if (w <= 0 || h <= 0) return;
    for (int r = 0; r < h; ++r) {
        uint8_t* d = At(dst, stride, x, y + r);
        const uint8_t* s = src + ptrdiff_t(sy + r) * srcStride + sx;
        // Index 0 in the source is transparent and leaves the destination as it was.
        for (int c = 0; c < w; ++c)
            if (s[c]) d[c] = s[c];
    }
}

void TransparentCopyTopDown(uint8_t* dst, int stride, int x, int y, int w, int h, const uint8_t* src,
                            int srcStride, int sx, int sy) {
    if (w <= 0 || h <= 0) return;
    for (int r = 0; r < h; ++r) {
        // Source row r lands on destination row y + h - 1 - r; with h = 8, source row 0 goes to y
        // + 7.
        uint8_t* d = At(dst, stride, x, y + h - 1 - r);
        const uint8_t* s = src + ptrdiff_t(sy + r) * srcStride + sx;
        for (int c = 0; c < w; ++c)
            if (s[c]) d[c] = s[c];
    }
}

void GlyphCopy8(uint8_t* dst, int stride, int x, int y, int w, const uint8_t* glyph) {
    TransparentCopyTopDown(dst, stride, x, y, w, 8, glyph, 8, 0, 0);
}

void Tile4x4(uint8_t* dst, int stride, int x, int y, const uint8_t* tile) {
    // No size check is made: exactly four rows of four bytes are written, and tile row r goes to y
    // + 3 - r.
    for (int r = 0; r < 4; ++r) std::memcpy(At(dst, stride, x, y + 3 - r), tile + 4 * r, 4);
}

void TileBand4(uint8_t* dst, int stride, int x, int y, int w, const uint8_t* tile) {
    if (w <= 0) return;
    // Only the first byte of each tile row is used, spread across w pixels.
    for (int r = 0; r < 4; ++r) std::memset(At(dst, stride, x, y + 3 - r), tile[4 * r], size_t(w));
}

void TileColumn(uint8_t* dst, int stride, int x, int y, int h, const uint8_t* tile) {
    // The same first tile row is copied to every row, so no turning over is needed.
    for (int r = 0; r < h; ++r) std::memcpy(At(dst, stride, x, y + r), tile, 4);
}

void StripedFill(uint8_t* dst, int stride, int x, int y, int w, int filled, int open, uint8_t fillIndex,
                 uint8_t fillStripe, uint8_t openStripe) {
    if (w <= 0) return;
    if (filled < 0) filled = 0;
    if (open < 0) open = 0;
    // Example with filled 4 and open 3: rows 0, 1 and 3 take fillIndex, row 2 takes fillStripe,
    // row 5 takes openStripe, and rows 4 and 6 are left alone.
    for (int r = 0; r < filled + open; ++r) {
        const bool stripe = r % 3 == 2;
        uint8_t* p = At(dst, stride, x, y + r);
        if (r < filled)
            std::memset(p, stripe ? fillStripe : fillIndex, size_t(w));
        else if (stripe)
            std::memset(p, openStripe, size_t(w));
    }
}

}  // namespace voxbench::views::raster
