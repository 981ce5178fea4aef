/*
 * Reads RGB photos as double colours for image analysis. PhotoSampler interpolates bilinearly
 * between the four pixels around a point, and the free Point operators supply the vector
 * arithmetic the analyses share.
 */
#pragma once
// Reading a photo for image analysis: colours as doubles, bilinear reads with pixel centres
// at +0.5 (points outside take the border pixels), and the small point arithmetic the
// analyses share.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/facerender/FacePaint.h"

namespace facerig {

// Photo pixels, R, G, B bytes, rows top-down.
struct PhotoPixels {
    int width = 0, height = 0;
    const uint8_t* rgb = nullptr;
};

struct Colour {
    double r = 0, g = 0, b = 0;
    Colour operator+(const Colour& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Colour operator*(double k) const { return {r * k, g * k, b * k}; }
    double Luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
    // The channel spread, for example 150 for (200, 100, 50); a grey gives 0.
    double Saturation() const { return std::max({r, g, b}) - std::min({r, g, b}); }
    // Rounds each channel by adding 0.5 and keeps only the low 24 bits.
    uint32_t Packed() const { return Rgb(r + 0.5, g + 0.5, b + 0.5) & 0xFFFFFFu; }
};

inline double Distance(const Colour& a, const Colour& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
inline double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline double Length(Point a) { return std::sqrt(Dot(a, a)); }

class PhotoSampler {
public:
    explicit PhotoSampler(const PhotoPixels& p) : p_(p) {}
    // Pixel centres sit at +0.5, so q = (10.5, 4.5) reads pixel (10, 4) alone. Coordinates are
    // clamped to the border pixels, and x1 and y1 are held to the last column or row. The photo
    // must be at least 1 × 1.
    Colour At(Point q) const {
        const double fx = std::clamp(q.x - 0.5, 0.0, double(p_.width - 1));
        const double fy = std::clamp(q.y - 0.5, 0.0, double(p_.height - 1));
        const int x0 = int(fx), y0 = int(fy);
        const int x1 = std::min(x0 + 1, p_.width - 1), y1 = std::min(y0 + 1, p_.height - 1);
        const double ax = fx - x0, ay = fy - y0;
        return Pixel(x0, y0) * ((1 - ax) * (1 - ay)) + Pixel(x1, y0) * (ax * (1 - ay)) + Pixel(x0, y1) * ((1 - ax) * ay) +
               Pixel(x1, y1) * (ax * ay);
    }
    // There is no bounds check, so x must lie in 0 .. width − 1 and y in 0 .. height − 1.
    Colour Pixel(int x, int y) const {
        const uint8_t* q = p_.rgb + (size_t(y) * size_t(p_.width) + size_t(x)) * 3;
        return {double(q[0]), double(q[1]), double(q[2])};
    }
    int width() const { return p_.width; }
    int height() const { return p_.height; }

private:
    PhotoPixels p_;
};

}  // namespace facerig
