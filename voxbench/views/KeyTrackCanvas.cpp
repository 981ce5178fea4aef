/*
 * Clips top-down rectangles to the picture, then hands them to the raster primitives, which
 * address memory rows bottom-up through MemoryRow. Pictures and glyphs skip index 0. Glyphs and
 * level bars are refused outright when clipping would change their height.
 */
#include "voxbench/views/KeyTrackCanvas.h"

#include <algorithm>

#include "voxbench/views/Raster.h"

namespace voxbench::views {

// Example: x = -3, w = 10 on a 100-wide picture gives x = 0, w = 7, dx = 3. A rectangle wholly
// outside leaves w or h at 0 or below and answers false.
bool KeyTrackCanvas::Clip(int& x, int& y, int& w, int& h, int* dx, int* dy) const {
    const int x1 = std::min(width(), x + w), y1 = std::min(height(), y + h);
    const int cx = std::max(0, x), cy = std::max(0, y);
    if (dx) *dx = cx - x;
    if (dy) *dy = cy - y;
    x = cx, y = cy;
    w = x1 - x, h = y1 - y;
    return w > 0 && h > 0;
}

void KeyTrackCanvas::Fill(int x, int y, int w, int h, uint8_t index) {
    if (Clip(x, y, w, h)) raster::Fill(p_.bits(), p_.stride(), x, MemoryRow(y, h), w, h, index);
}

void KeyTrackCanvas::OrFill(int x, int y, int w, int h, uint8_t mask) {
    if (Clip(x, y, w, h)) raster::OrFill(p_.bits(), p_.stride(), x, MemoryRow(y, h), w, h, mask);
}

void KeyTrackCanvas::DashedOr(int x, int y, int h, uint8_t mask) {
    int w = 1;
    if (Clip(x, y, w, h)) raster::DashedOr(p_.bits(), p_.stride(), x, MemoryRow(y, h), 1, h, mask);
}

void KeyTrackCanvas::DashedAnd(int x, int y, int h, uint8_t keep) {
    int w = 1;
    if (Clip(x, y, w, h)) raster::DashedAnd(p_.bits(), p_.stride(), x, MemoryRow(y, h), 1, h, keep);
}

void KeyTrackCanvas::Picture(const ExpressionStrip& strip, int n, int x, int y) {
    const int s = strip.side();
    if (n < 0 || n >= strip.count()) return;
    int w = s, h = s, dx = 0, dy = 0;
    if (!Clip(x, y, w, h, &dx, &dy)) return;
    // Source memory rows: the picture's rows dy .. dy + h - 1 from its top.
    const int sy = s - dy - h;
    // The strip is stored bottom row first, so the lowest needed row is s - dy - h. With side 24,
    // cutting 5 top rows (dy 5, h 19) reads from row 0, and cutting 4 bottom rows (dy 0, h 20)
    // reads from row 4.
    raster::TransparentCopyBottomUp(p_.bits(), p_.stride(), x, MemoryRow(y, h), w, h, strip.pixels.bits(),
                                    strip.pixels.stride(), n * s + dx, sy);
}

void KeyTrackCanvas::Glyph(const uint8_t* glyph, int x, int y) {
    int w = 8, h = 8, dx = 0, dy = 0;
    if (!Clip(x, y, w, h, &dx, &dy) || h != 8) return;  // glyphs are never cut at the top or bottom
    raster::GlyphCopy8(p_.bits(), p_.stride(), x, MemoryRow(y, 8), w, glyph + dx);
}

void KeyTrackCanvas::StripedBar(int x, int y, int w, int h, int filled, uint8_t fill, uint8_t fillStripe,
                                uint8_t openStripe) {
    filled = std::clamp(filled, 0, h);
    int cx = x, cw = w, cy = y, ch = h;
    if (!Clip(cx, cy, cw, ch) || ch != h) return;  // bars stay within their band
    // A bar that keeps its full height cannot have had y moved, so MemoryRow takes the original y;
    // only the columns are clipped.
    raster::StripedFill(p_.bits(), p_.stride(), cx, MemoryRow(y, h), cw, filled, h - filled, fill, fillStripe,
                        openStripe);
}

}  // namespace voxbench::views
