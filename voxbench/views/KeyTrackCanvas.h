#pragma once
// The key track's picture as it draws it: top-down coordinates over an 8-bit bottom-up
// picture (rows padded to 4 bytes), every operation clipped to the picture.
#include <cstdint>
#include <vector>

#include "voxbench/views/ExpressionStrip.h"

namespace voxbench {

class KeyTrackCanvas {
public:
    // `pixels` is resized to the picture and cleared to index 0, unless `keep` and it
    // already has the picture's size.
    KeyTrackCanvas(std::vector<uint8_t>& pixels, int width, int height, bool keep = false);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    uint8_t at(int x, int y) const { return pixels_[Offset(x, y)]; }

    void Fill(int x, int y, int w, int h, uint8_t index);
    void OrFill(int x, int y, int w, int h, uint8_t mask);
    // A vertical dashed line (two on, two off from row y) setting or clearing mask bits.
    void DashedOr(int x, int y, int h, uint8_t mask);
    void DashedAnd(int x, int y, int h, uint8_t keep);
    // Picture n of the strip with its top-left corner at (x, y), index 0 skipped.
    void Picture(const ExpressionStrip& strip, int n, int x, int y);
    // An 8 x 8 glyph (top row first, index 0 skipped) with its top-left corner at (x, y).
    void Glyph(const uint8_t* glyph, int x, int y);
    // A level bar over rows y to y + h - 1: the lowest `filled` rows in `fill` with every
    // third row in `fillStripe`, the rows above kept with every third row in `emptyStripe`.
    void StripedBar(int x, int y, int w, int h, int filled, uint8_t fill, uint8_t fillStripe, uint8_t emptyStripe);

private:
    size_t Offset(int x, int y) const { return size_t(height_ - 1 - y) * size_t(stride_) + size_t(x); }
    // The part of a rectangle inside the picture; false when nothing is left.
    bool Clip(int& x, int& y, int& w, int& h) const;

    std::vector<uint8_t>& pixels_;
    int width_, height_, stride_;
};

}  // namespace voxbench
