#pragma once
// A palette picture as the tool draws it: indices top row first, colours as 0xRRGGBB.
// Shapes are decided on pixel centres, without smoothing, so the colours stay few and the
// output is the same on every run.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace voxbench_bitmaps {

struct Point {
    double x, y;
};

class IndexedPicture {
public:
    IndexedPicture(int width, int height, std::vector<uint32_t> palette);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& indices() const { return indices_; }
    const std::vector<uint32_t>& palette() const { return palette_; }
    uint8_t at(int x, int y) const { return indices_[size_t(y) * size_t(width_) + size_t(x)]; }

    // Drawing is clipped to the clip rectangle (the whole picture unless set).
    struct Clip {
        int left, top, right, bottom;
    };
    Clip clip() const { return {clipLeft_, clipTop_, clipRight_, clipBottom_}; }
    void SetClip(int left, int top, int right, int bottom);
    void SetClip(Clip c) { SetClip(c.left, c.top, c.right, c.bottom); }
    // Narrows the clip rectangle to its part within these bounds.
    void NarrowClip(int left, int top, int right, int bottom);
    void Pixel(int x, int y, uint8_t c);
    void FillRect(int left, int top, int right, int bottom, uint8_t c);
    void Ellipse(Point centre, double rx, double ry, uint8_t c);
    // The ring between radius r - width and r.
    void Ring(Point centre, double r, double width, uint8_t c);
    // A stroke of `thickness` from a to b (round ends).
    void Line(Point a, Point b, double thickness, uint8_t c);
    // A quadratic curve from a through the pull of control to b.
    void Curve(Point a, Point control, Point b, double thickness, uint8_t c);

private:
    template <class Inside>
    void Cover(double left, double top, double right, double bottom, Inside inside, uint8_t c);

    int width_, height_;
    int clipLeft_ = 0, clipTop_ = 0, clipRight_, clipBottom_;
    std::vector<uint8_t> indices_;
    std::vector<uint32_t> palette_;
};

}  // namespace voxbench_bitmaps
