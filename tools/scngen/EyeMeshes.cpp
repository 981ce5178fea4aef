#include "tools/scngen/EyeMeshes.h"

#include <cmath>
#include <numbers>

namespace scngen {
namespace {

constexpr int kRing = 32;
// Half extents of the disc: wide enough to fill the opening however the eye looks.
constexpr float kRadiusX = 48, kRadiusY = 64;

EyeDisc Disc(const std::string& name, Point centre) {
    EyeDisc d{name, {}, {}, {}};
    d.points.push_back(centre);
    d.uv.push_back({0.5f, 0.5f});
    for (int i = 0; i <= kRing; ++i) {
        // clockwise from the top, seen with +x to the right and +y up
        const double a = std::numbers::pi / 2 - 2 * std::numbers::pi * (i % kRing) / kRing;
        const float c = float(std::cos(a)), s = float(std::sin(a));
        d.points.push_back({centre.x + kRadiusX * c, centre.y + kRadiusY * s});
        // +x shows on the left of the picture; v is turned over when the scene is loaded
        d.uv.push_back({0.5f - 0.5f * c, 0.5f + 0.5f * s});
    }
    for (int i = 1; i <= kRing; ++i) d.triangles.push_back({0, i, i + 1});
    return d;
}

Point OpeningCentre(const FaceLayout& face, std::initializer_list<int> contour) {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int v : contour) {
        const Point& p = face.points[v];
        minX = std::fmin(minX, p.x), maxX = std::fmax(maxX, p.x);
        minY = std::fmin(minY, p.y), maxY = std::fmax(maxY, p.y);
    }
    return {(minX + maxX) / 2, (minY + maxY) / 2};
}

}  // namespace

std::vector<EyeDisc> BuildEyes(const FaceLayout& face) {
    return {Disc("LEye", OpeningCentre(face, {1, 2, 4, 6, 8, 28, 29, 30})),
            Disc("REye", OpeningCentre(face, {59, 61, 63, 65, 67, 85, 86, 113}))};
}

std::vector<EyeDisc> BuildEyeVariants(const std::vector<EyeDisc>& eyes) {
    // Where the eyes look (x toward the subject's right, y up), in scene units. "down" is the
    // players' idle glance, which they ask for at small levels (about 20 and 40 of 256): far
    // enough that those move the iris by a pixel or two.
    struct Gaze {
        const char* name;
        float dx, dy;
    };
    static constexpr Gaze kGazes[] = {
        {"wimbo", 7, 2},     {"calculating", -9, 5}, {"angry", 0, -3}, {"begging", 0, 7},
        {"daydream", 8, 6},  {"disgusted", -6, -4},  {"up", 0, 7},     {"down", 0, -30},
        {"left", -10, 0},    {"right", 10, 0},
    };
    std::vector<EyeDisc> out;
    for (const Gaze& g : kGazes) {
        for (const EyeDisc& eye : eyes) {
            EyeDisc v = eye;
            v.name = eye.name + "_" + g.name;
            for (Point& p : v.points) p.x += g.dx, p.y += g.dy;
            out.push_back(std::move(v));
        }
    }
    return out;
}

}  // namespace scngen
