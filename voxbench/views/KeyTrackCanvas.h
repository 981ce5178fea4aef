#pragma once
// The key track's picture as it draws it: rectangles in top-down coordinates, clipped to
// the picture, handed to the raster primitives.
#include <cstdint>

#include "voxbench/views/ExpressionStrip.h"
#include "voxbench/views/ViewPicture.h"

namespace voxbench::views {

class KeyTrackCanvas {
public:
    explicit KeyTrackCanvas(ViewPicture& picture) : p_(picture) {}

    int width() const { return p_.width(); }
    int height() const { return p_.height(); }

    void Fill(int x, int y, int w, int h, uint8_t index);
    void OrFill(int x, int y, int w, int h, uint8_t mask);
    // A vertical dashed line over rows y to y + h - 1, setting or clearing mask bits.
    void DashedOr(int x, int y, int h, uint8_t mask);
    void DashedAnd(int x, int y, int h, uint8_t keep);
    // Picture n of the strip with its top-left corner at (x, y), index 0 skipped.
    void Picture(const ExpressionStrip& strip, int n, int x, int y);
    // An 8 x 8 glyph (top row first, index 0 skipped) with its top-left corner at (x, y).
    void Glyph(const uint8_t* glyph, int x, int y);
    // A level bar over rows y to y + h - 1: the lowest `filled` rows in `fill` with every
    // third row in `fillStripe`, the rows above kept with every third row in `openStripe`.
    void StripedBar(int x, int y, int w, int h, int filled, uint8_t fill, uint8_t fillStripe, uint8_t openStripe);

private:
    // Clips a top-down rectangle to the picture; false when nothing is left. `dx`, `dy`
    // tell how far its left and top edges moved in.
    bool Clip(int& x, int& y, int& w, int& h, int* dx = nullptr, int* dy = nullptr) const;
    // The memory row of the bottom row of a rectangle from top-down row y, h rows high.
    int MemoryRow(int y, int h) const { return p_.height() - y - h; }

    ViewPicture& p_;
};

}  // namespace voxbench::views
