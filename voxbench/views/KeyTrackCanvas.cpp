#include "voxbench/views/KeyTrackCanvas.h"

#include <algorithm>

namespace voxbench {

KeyTrackCanvas::KeyTrackCanvas(std::vector<uint8_t>& pixels, int width, int height, bool keep)
    : pixels_(pixels), width_(std::max(0, width)), height_(std::max(0, height)), stride_((width_ + 3) & ~3) {
    const size_t size = size_t(stride_) * size_t(height_);
    if (!keep || pixels_.size() != size) pixels_.assign(size, 0);
}

bool KeyTrackCanvas::Clip(int& x, int& y, int& w, int& h) const {
    const int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
    x = std::max(0, x), y = std::max(0, y);
    w = x1 - x, h = y1 - y;
    return w > 0 && h > 0;
}

void KeyTrackCanvas::Fill(int x, int y, int w, int h, uint8_t index) {
    if (!Clip(x, y, w, h)) return;
    for (int r = y; r < y + h; ++r) std::fill_n(pixels_.begin() + ptrdiff_t(Offset(x, r)), w, index);
}

void KeyTrackCanvas::OrFill(int x, int y, int w, int h, uint8_t mask) {
    if (!Clip(x, y, w, h)) return;
    for (int r = y; r < y + h; ++r) {
        uint8_t* p = pixels_.data() + Offset(x, r);
        for (int i = 0; i < w; ++i) p[i] |= mask;
    }
}

void KeyTrackCanvas::DashedOr(int x, int y, int h, uint8_t mask) {
    if (x < 0 || x >= width_) return;
    for (int i = 0; i < h; ++i)
        if (y + i >= 0 && y + i < height_ && !(i & 2)) pixels_[Offset(x, y + i)] |= mask;
}

void KeyTrackCanvas::DashedAnd(int x, int y, int h, uint8_t keep) {
    if (x < 0 || x >= width_) return;
    for (int i = 0; i < h; ++i)
        if (y + i >= 0 && y + i < height_ && !(i & 2)) pixels_[Offset(x, y + i)] &= keep;
}

void KeyTrackCanvas::Picture(const ExpressionStrip& strip, int n, int x, int y) {
    const int s = strip.side();
    if (n < 0 || n >= strip.count()) return;
    for (int r = 0; r < s; ++r) {
        if (y + r < 0 || y + r >= height_) continue;
        for (int c = 0; c < s; ++c) {
            if (x + c < 0 || x + c >= width_) continue;
            const uint8_t v = strip.at(n, c, r);
            if (v) pixels_[Offset(x + c, y + r)] = v;
        }
    }
}

void KeyTrackCanvas::Glyph(const uint8_t* glyph, int x, int y) {
    for (int r = 0; r < 8; ++r) {
        if (y + r < 0 || y + r >= height_) continue;
        for (int c = 0; c < 8; ++c)
            if (x + c >= 0 && x + c < width_ && glyph[r * 8 + c]) pixels_[Offset(x + c, y + r)] = glyph[r * 8 + c];
    }
}

void KeyTrackCanvas::StripedBar(int x, int y, int w, int h, int filled, uint8_t fill, uint8_t fillStripe,
                                uint8_t emptyStripe) {
    filled = std::clamp(filled, 0, h);
    // Rows counted from the bottom of the bar; every third one is a stripe.
    for (int k = 0; k < h; ++k) {
        const bool stripe = k % 3 == 2;
        const int row = y + h - 1 - k;
        if (k < filled)
            Fill(x, row, w, 1, stripe ? fillStripe : fill);
        else if (stripe)
            Fill(x, row, w, 1, emptyStripe);
    }
}

}  // namespace voxbench
