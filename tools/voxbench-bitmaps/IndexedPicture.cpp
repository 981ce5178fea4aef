/*
 * Rasterises shapes into one palette index per pixel. Every write goes through Pixel, which drops
 * anything outside the clip rectangle. Ellipse, Ring and Line each give Cover a bounding box and a
 * test on pixel centres, and Curve breaks a quadratic into twelve Line segments. SetClip clamps
 * the rectangle to the picture and NarrowClip intersects it with the current one, so callers must
 * save and restore the clip to undo a narrowing.
 */
#include "tools/voxbench-bitmaps/IndexedPicture.h"

#include <algorithm>
#include <cmath>

namespace voxbench_bitmaps {

// Every index starts at 0, so palette entry 0 is the background, and the clip starts as the whole
// picture.
IndexedPicture::IndexedPicture(int width, int height, std::vector<uint32_t> palette)
    : width_(width), height_(height), clipRight_(width), clipBottom_(height),
      indices_(size_t(width) * size_t(height), 0), palette_(std::move(palette)) {}

// Clamping keeps Pixel from indexing outside indices_. Right and bottom are exclusive, and a
// rectangle with right <= left clips everything away.
void IndexedPicture::SetClip(int left, int top, int right, int bottom) {
    clipLeft_ = std::max(0, left), clipTop_ = std::max(0, top);
    clipRight_ = std::min(width_, right), clipBottom_ = std::min(height_, bottom);
}

void IndexedPicture::NarrowClip(int left, int top, int right, int bottom) {
    SetClip(std::max(clipLeft_, left), std::max(clipTop_, top), std::min(clipRight_, right),
            std::min(clipBottom_, bottom));
}

void IndexedPicture::Pixel(int x, int y, uint8_t c) {
    if (x >= clipLeft_ && x < clipRight_ && y >= clipTop_ && y < clipBottom_)
        indices_[size_t(y) * size_t(width_) + size_t(x)] = c;
}

void IndexedPicture::FillRect(int left, int top, int right, int bottom, uint8_t c) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) Pixel(x, y, c);
}

template <class Inside>
void IndexedPicture::Cover(double left, double top, double right, double bottom, Inside inside, uint8_t c) {
    // The box grows to whole pixels plus one and is then clamped to the clip, so only pixels that
    // could pass are tested; for example left 6.5 and right 10.5 test columns 6 to 11.
    const int x0 = std::max(clipLeft_, int(std::floor(left))), x1 = std::min(clipRight_, int(std::ceil(right)) + 1);
    const int y0 = std::max(clipTop_, int(std::floor(top))), y1 = std::min(clipBottom_, int(std::ceil(bottom)) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (inside(x + 0.5, y + 0.5)) Pixel(x, y, c);
}

void IndexedPicture::Ellipse(Point o, double rx, double ry, uint8_t c) {
    Cover(o.x - rx, o.y - ry, o.x + rx, o.y + ry,
          [&](double x, double y) {
              const double dx = (x - o.x) / rx, dy = (y - o.y) / ry;
              return dx * dx + dy * dy <= 1.0;
          },
          c);
}

void IndexedPicture::Ring(Point o, double r, double width, uint8_t c) {
    Cover(o.x - r, o.y - r, o.x + r, o.y + r,
          [&](double x, double y) {
              const double d = std::hypot(x - o.x, y - o.y);
              // Only centres at a distance in (r - width, r] are set; for example r 2.5 and width
              // 0.7 keep distances above 1.8 up to 2.5.
              return d <= r && d > r - width;
          },
          c);
}

void IndexedPicture::Line(Point a, Point b, double thickness, uint8_t c) {
    const double h = thickness / 2;
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    Cover(std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::max(a.x, b.x) + h, std::max(a.y, b.y) + h,
          [&](double x, double y) {
              // t projects the pixel centre onto a→b and is clamped to the segment, which gives
              // round ends. A zero-length line (len2 0) becomes a dot of radius h around a.
              double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
              t = std::clamp(t, 0.0, 1.0);
              return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)) <= h;
          },
          c);
}

void IndexedPicture::Curve(Point a, Point control, Point b, double thickness, uint8_t c) {
    // Points are sampled at t = 1/12 to 1, and consecutive points are joined by Line, whose round
    // ends close the joints.
    constexpr int kSteps = 12;
    Point previous = a;
    for (int i = 1; i <= kSteps; ++i) {
        const double t = double(i) / kSteps, u = 1 - t;
        const Point p{u * u * a.x + 2 * u * t * control.x + t * t * b.x, u * u * a.y + 2 * u * t * control.y + t * t * b.y};
        Line(previous, p, thickness, c);
        previous = p;
    }
}

}  // namespace voxbench_bitmaps
