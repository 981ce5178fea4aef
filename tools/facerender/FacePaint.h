#pragma once
// Painting synthetic faces: a skin oval, brows, eye openings with iris and pupil, and lips at
// the built-in face's vertex positions after a chosen placement. Used by facephotos for the
// sample faces and by the tests that need a face whose colours are known.
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/facerender/FaceRig.h"

namespace facerig {

// A picture in 0xAARRGGBB, rows top-down.
struct Canvas {
    int w, h;
    std::vector<uint32_t> px;
    Canvas(int width, int height, uint32_t fill) : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
    void Put(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
};

// Opaque colour from channels clamped to 0..255.
uint32_t Rgb(double r, double g, double b);

// Fills the inside of an ellipse (centre, half axes, rotation) with colour(u, v), where u and
// v are the point's coordinates in half-axis units.
template <class F>
void Ellipse(Canvas& c, Point centre, double ra, double rb, double angle, F colour) {
    const double ca = std::cos(angle), sa = std::sin(angle);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const double dx = x + 0.5 - centre.x, dy = y + 0.5 - centre.y;
            const double u = (dx * ca + dy * sa) / ra, v = (-dx * sa + dy * ca) / rb;
            if (u * u + v * v <= 1) c.Put(x, y, colour(u, v));
        }
}

bool InsidePolygon(const std::vector<Point>& poly, double x, double y);
void Polygon(Canvas& c, const std::vector<Point>& poly, uint32_t colour);

// The two eye openings of the face shape given by its vertices in pixels: the upper lid's
// edge, then the lower lid's back; the opening on the left of the picture first.
std::vector<std::vector<Point>> EyeOpenings(const std::vector<Point>& faceVertices);

// How a painted face looks: without an iris colour the iris is a green ring shaded outward;
// the eye openings at a part of the face's own height; the lips parted on a dark opening,
// closed on a dark line between them, or parted on teeth.
// A beard covers the chin, the cheeks below the mouth and the lip above it, around the lips;
// `chin` lengthens the face below the mouth by that many eye distances, down to a neck (or
// shortens it, less than 0, over the background).
struct FaceLook {
    std::optional<uint32_t> iris;
    double lids = 1;
    enum class Mouth { kParted, kClosed, kTeeth } mouth = Mouth::kParted;
    bool beard = false;
    double chin = 0;
    bool glasses = false;  // dark rims around the eyes over the brows' lower edge, a bridge and the arms
    // The skin in full light (shaded towards the face's edge) and the eyes' white; without
    // them warm skin and a white that is nearly grey.
    std::optional<uint32_t> skin = std::nullopt, white = std::nullopt;
};

struct FaceFeatures;
// A face painted from the built-in face's vertices placed by `t` (scene units) with the
// stretch applied first; returns the landmarks in pixels, and in *painted the eye openings,
// lip lines and chin edge as painted (the chin found when it is inside the picture).
Landmarks PaintFace(CShow& show, const Similarity& t, double sx, double sy, Canvas& c, const FaceLook& look = {},
                    FaceFeatures* painted = nullptr);

// A 3 x 3 binomial blur: soft edges as a camera would give them.
void Soften(Canvas& c);

}  // namespace facerig
