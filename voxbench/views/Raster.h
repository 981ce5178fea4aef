#pragma once
// Raster primitives over 8-bit index buffers. Every primitive takes the destination, its
// row stride in bytes and a rectangle in pixels, and clips nothing: callers keep the
// rectangle inside the buffer. Rows are addressed as they lie in memory: y = 0 is the
// first row stored, which is the bottom row of a bottom-up picture, and y grows upwards on
// screen. Sources described "top row first" (glyphs, tiles, top-down pictures) are
// written turned over, so that they show upright in a bottom-up picture.
#include <cstdint>

namespace voxbench::views::raster {

// Every pixel of the rectangle becomes `index`.
void Fill(uint8_t* dst, int stride, int x, int y, int w, int h, uint8_t index);

// The bits of `mask` are set in every pixel of the rectangle.
void OrFill(uint8_t* dst, int stride, int x, int y, int w, int h, uint8_t mask);

// The dash pattern: the rectangle's pixels are counted row by row from its first pixel,
// and those whose count has bit 1 clear are touched (two on, two off; a one-pixel column
// gets two rows on, two off).
void DashedOr(uint8_t* dst, int stride, int x, int y, int w, int h, uint8_t mask);
void DashedAnd(uint8_t* dst, int stride, int x, int y, int w, int h, uint8_t andMask);

// Copies a w x h rectangle from a source picture (its own stride, rectangle origin sx, sy
// in its memory rows), skipping source pixels of index 0. The bottom-up copy keeps the
// row order; the top-down copy takes a source stored top row first and turns it over.
void TransparentCopyBottomUp(uint8_t* dst, int stride, int x, int y, int w, int h, const uint8_t* src,
                             int srcStride, int sx, int sy);
void TransparentCopyTopDown(uint8_t* dst, int stride, int x, int y, int w, int h, const uint8_t* src,
                            int srcStride, int sx, int sy);

// An 8-pixel-high glyph, `w` pixels wide, from a source of stride 8 listed top row first,
// skipping index 0; the glyph's top row lands on memory row y + 7.
void GlyphCopy8(uint8_t* dst, int stride, int x, int y, int w, const uint8_t* glyph);

// A 4 x 4 tile (16 bytes, top row first) at x .. x + 3, y .. y + 3; the tile's top row
// lands on memory row y + 3.
void Tile4x4(uint8_t* dst, int stride, int x, int y, const uint8_t* tile);

// Four rows of width w: the band's top row (memory row y + 3) takes tile[0], the next
// tile[4], then tile[8], and the bottom row tile[12]: the first pixels of the tile's rows.
void TileBand4(uint8_t* dst, int stride, int x, int y, int w, const uint8_t* tile);

// The tile's first row (4 bytes) repeated down `h` rows at x .. x + 3.
void TileColumn(uint8_t* dst, int stride, int x, int y, int h, const uint8_t* tile);

// A striped bar of width w rising from memory row y: `filled` rows of `fillIndex`, then
// `open` rows left as they are; counting rows from y, every third row (count 2, 5, 8 ...)
// takes `fillStripe` in the filled part and `openStripe` in the open part.
void StripedFill(uint8_t* dst, int stride, int x, int y, int w, int filled, int open, uint8_t fillIndex,
                 uint8_t fillStripe, uint8_t openStripe);

}  // namespace voxbench::views::raster
