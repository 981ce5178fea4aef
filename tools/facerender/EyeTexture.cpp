#include "tools/facerender/EyeTexture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "render/RKShape.h"
#include "render/face/Show.h"
#include "tools/facerender/FacePaint.h"
#include "tools/facerender/PhotoSampler.h"

namespace facerig {
namespace {

// Texture coordinates (u, v) -> photo pixels, fitted to the vertices of an eye mesh.
struct Affine {
    Point origin, du, dv;
    Point At(double u, double v) const { return origin + du * u + dv * v; }
    Point Linear(double u, double v) const { return du * u + dv * v; }
    // (u, v) of a photo point; the map is checked to be invertible when fitted
    Point Inverse(Point p) const {
        const Point q = p - origin;
        const double det = du.x * dv.y - dv.x * du.y;
        return {(q.x * dv.y - dv.x * q.y) / det, (du.x * q.y - q.x * du.y) / det};
    }
};

bool FitAffine(const RKShape& s, int width, int height, Affine& out) {
    // least squares of [1 u v] -> x and -> y through the normal equations
    double m[3][3] = {}, bx[3] = {}, by[3] = {};
    for (int i = 0; i < s.vertexCount; ++i) {
        const RKVertex& v = s.vertices[i];
        const double row[3] = {1, v.u, v.v};
        const Point p = PixelFromScene({v.x, v.y}, width, height);
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) m[a][b] += row[a] * row[b];
            bx[a] += row[a] * p.x, by[a] += row[a] * p.y;
        }
    }
    const auto det3 = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det3(m);
    if (!(std::abs(d) > 1e-9)) return false;
    double sx[3], sy[3];
    for (int k = 0; k < 3; ++k) {  // Cramer's rule
        double mx[3][3], my[3][3];
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) mx[a][b] = my[a][b] = m[a][b];
        for (int a = 0; a < 3; ++a) mx[a][k] = bx[a], my[a][k] = by[a];
        sx[k] = det3(mx) / d, sy[k] = det3(my) / d;
    }
    out = {{sx[0], sy[0]}, {sx[1], sy[1]}, {sx[2], sy[2]}};
    return std::abs(out.du.x * out.dv.y - out.dv.x * out.du.y) > 1e-6;
}

// What one eye of the photo gives.
struct EyeFindings {
    Affine map;  // texture -> photo
    std::vector<Point> opening;
    Iris iris;
    bool edgeFound = false;
    std::vector<Colour> whites;  // candidate eye-white pixels
    // the lid's skin above the eye and the iris's visible lower part, to tell a lid that
    // covers the iris from the iris itself
    Colour skin, lowerIris;
    bool lowerIrisSeen = false;
};

double Distance2(const Colour& a, const Colour& b) { return Distance(a, b) * Distance(a, b); }

Colour MeanWhite(std::vector<Colour> whites) {
    // the brightest, least coloured part of what the opening shows beside the iris: the lids'
    // skin and shadows are darker or more coloured
    std::sort(whites.begin(), whites.end(), [](const Colour& a, const Colour& b) {
        return a.Luma() - a.Saturation() > b.Luma() - b.Saturation();
    });
    const size_t n = std::max<size_t>(1, whites.size() * 3 / 10);
    Colour sum;
    for (size_t i = 0; i < n; ++i) sum = sum + whites[i];
    return sum * (1.0 / double(n));
}

}  // namespace

// The iris as the dark disc with the brightest sides around it: the centre searched near the
// landmark, the radius over the sizes an iris has against the eye distance. Only the sides
// of the ring count, where the white shows; lids and lashes lie above and below.
Iris FindIris(const PhotoSampler& photo, Point landmark, double eyeDistance, Point axis, Point normal) {
    struct Ray {
        double c, s;
    };
    std::vector<Ray> inner, outer;
    for (int k = 0; k < 32; ++k) {
        const double a = 2 * std::numbers::pi * (k + 0.5) / 32, c = std::cos(a), s = std::sin(a);
        if (std::abs(s) <= 0.6) inner.push_back({c, s});
        if (std::abs(s) <= 0.5) outer.push_back({c, s});
    }
    static constexpr double kInner[] = {0.2, 0.4, 0.6, 0.75}, kOuter[] = {1.25, 1.4, 1.55};
    const auto mean = [&](Point c, double r, const std::vector<Ray>& rays, const auto& radii) {
        double sum = 0;
        int n = 0;
        for (double f : radii)
            for (const Ray& ray : rays) {
                sum += photo.At(c + axis * (ray.c * f * r) + normal * (ray.s * f * r)).Luma();
                ++n;
            }
        return sum / n;
    };
    Iris best{landmark, 0.09 * eyeDistance, 0};
    const double step = 0.07 * eyeDistance / 8;
    for (int iy = -8; iy <= 8; ++iy)
        for (int ix = -8; ix <= 8; ++ix) {
            const Point c = landmark + axis * (ix * step) + normal * (iy * step);
            for (int k = 0; k < 12; ++k) {
                const double r = eyeDistance * (0.055 + 0.075 * k / 11);
                const double contrast = mean(c, r, outer, kOuter) - mean(c, r, inner, kInner);
                // of equal candidates the one nearest the landmark
                if (contrast > best.contrast + 1e-9 ||
                    (std::abs(contrast - best.contrast) <= 1e-9 && Length(c - landmark) < Length(best.centre - landmark)))
                    best = {c, r, contrast};
            }
        }
    // The radius to the middle of the edge, where the brightness rises fastest on the sides:
    // the ring contrast above favours a slightly small disc when the edge is soft.
    const double h = std::max(0.5, 0.1 * best.radius);
    double rise = -1e9, edge = best.radius;
    for (int k = 0; k <= 24; ++k) {
        const double r = best.radius * (0.8 + 0.5 * k / 24);
        const double up = mean(best.centre, r + h, outer, std::array<double, 1>{1}) -
                          mean(best.centre, r - h, outer, std::array<double, 1>{1});
        if (up > rise) rise = up, edge = r;
    }
    best.radius = edge;
    return best;
}

bool BuildEyeTexture(CShow& show, const PhotoPixels& pixels, const Point eyes[2], EyeTexture& out, std::string* error) {
    const auto fail = [&](const char* text) {
        if (error) *error = text;
        return false;
    };
    if (pixels.width <= 0 || pixels.height <= 0 || !pixels.rgb) return fail("the photo is empty");
    const PhotoSampler photo(pixels);
    const double eyeDistance = Length(eyes[1] - eyes[0]);
    if (!(eyeDistance >= 2)) return fail("the two eye landmarks are less than two pixels apart");
    Point axis = (eyes[1] - eyes[0]) * (1 / eyeDistance);
    if (axis.x < 0) axis = axis * -1;
    const Point normal{-axis.y, axis.x};

    RKShape* faceShape = show.FaceShape();
    if (!faceShape) return fail("the face scene has no face");
    std::vector<Point> faceVertices;
    for (int i = 0; i < faceShape->vertexCount; ++i)
        faceVertices.push_back(PixelFromScene({faceShape->vertices[i].x, faceShape->vertices[i].y}, photo.width(), photo.height()));
    const std::vector<std::vector<Point>> openings = EyeOpenings(faceVertices);

    std::array<EyeFindings, 2> eye;
    for (int e = 0; e < 2; ++e) {
        RKShape* s = show.MeshShape(show.FindMesh(e ? "reye" : "leye"));
        if (!s || s->vertexCount < 3 || !FitAffine(*s, photo.width(), photo.height(), eye[size_t(e)].map))
            return fail("the face scene's eyes are not in place");
    }
    for (EyeFindings& f : eye) {
        const Point centre = f.map.At(0.5, 0.5);
        const auto nearest = [&](const auto& points, const auto& position) {
            return Length(position(points[0]) - centre) <= Length(position(points[1]) - centre) ? 0 : 1;
        };
        const Point landmark = eyes[nearest(eyes, [](Point p) { return p; })];
        f.opening = openings[size_t(nearest(openings, [](const std::vector<Point>& poly) {
            Point m{0, 0};
            for (const Point& q : poly) m = m + q;
            return m * (1.0 / double(poly.size()));
        }))];
        f.iris = FindIris(photo, landmark, eyeDistance, axis, normal);
        // less than ten levels between the iris and its sides: nothing stands out
        f.edgeFound = f.iris.contrast >= 10;
        if (!f.edgeFound) f.iris = {landmark, 0.09 * eyeDistance, f.iris.contrast};
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const Point& q : f.opening)
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        for (int y = std::max(0, int(std::floor(y0))); y <= std::min(photo.height() - 1, int(y1)); ++y)
            for (int x = std::max(0, int(std::floor(x0))); x <= std::min(photo.width() - 1, int(x1)); ++x) {
                // beside the iris along the eye's axis, where an open eye shows its white
                const Point d = Point{x + 0.5, y + 0.5} - f.iris.centre;
                const double along = std::abs(Dot(d, axis)), across = std::abs(Dot(d, normal));
                if (InsidePolygon(f.opening, x + 0.5, y + 0.5) && along > 1.2 * f.iris.radius &&
                    along < 2.8 * f.iris.radius && across < 0.6 * f.iris.radius)
                    f.whites.push_back(photo.Pixel(x, y));
            }
    }
    std::vector<Colour> whites = eye[0].whites;
    whites.insert(whites.end(), eye[1].whites.begin(), eye[1].whites.end());
    // an opening too narrow to show any white: a usual eye white
    const Colour white = whites.empty() ? Colour{232, 226, 220} : MeanWhite(std::move(whites));

    // The side: a power of two from 64 to 256 texels with at least a photo pixel each.
    int side = 64;
    const double across = std::max(Length(eye[0].map.du), Length(eye[1].map.du));
    while (side < 256 && side < across) side *= 2;
    const double last = side - 1;

    // Where the iris sits in the texture: as in the photo, both eyes' places averaged, kept
    // near the middle so that it stays inside the eye when it moves.
    Point at{0, 0};
    for (const EyeFindings& f : eye) at = at + f.map.Inverse(f.iris.centre) * 0.5;
    at.x = std::clamp(at.x, 0.38, 0.62), at.y = std::clamp(at.y, 0.38, 0.62);

    // Iris texels from the photo where the opening shows them, else from the mirror image
    // across the eye's axis (the lower half of the iris for the upper one); what neither
    // shows takes the mean of its ring.
    const auto inside = [](const EyeFindings& f, Point p) { return InsidePolygon(f.opening, p.x, p.y); };
    for (EyeFindings& f : eye) {
        const Point c = f.iris.centre;
        const double r = f.iris.radius;
        Colour sum;
        int n = 0;
        for (int k = -5; k <= 5; ++k) {  // up to 35 degrees either side of straight up
            const double a = k * 7 * std::numbers::pi / 180;
            for (double rr : {2.2, 2.4, 2.6})
                sum = sum + photo.At(c + axis * (std::sin(a) * rr * r) - normal * (std::cos(a) * rr * r)), ++n;
        }
        f.skin = sum * (1.0 / n);
        sum = {}, n = 0;
        for (int k = -4; k <= 4; ++k) {  // the lower 120 degrees
            const double a = k * 15 * std::numbers::pi / 180;
            for (double rr : {0.55, 0.7, 0.85}) {
                const Point p = c + axis * (std::sin(a) * rr * r) + normal * (std::cos(a) * rr * r);
                if (inside(f, p)) sum = sum + photo.At(p), ++n;
            }
        }
        f.lowerIrisSeen = n > 0;
        if (n) f.lowerIris = sum * (1.0 / n);
    }
    size_t tried = 0, seen = 0;
    for (const EyeFindings& f : eye)
        for (int k = 0; k < 64; ++k) {
            const double a = 2 * std::numbers::pi * k / 64;
            for (double rr : {0.3, 0.6, 0.9}) {
                ++tried;
                seen += inside(f, f.iris.centre + axis * (std::cos(a) * rr * f.iris.radius) +
                                      normal * (std::sin(a) * rr * f.iris.radius));
            }
        }
    // an opening that shows almost none of the iris says more about the fit than the eye:
    // take the disc as the photo has it
    const bool trustOpening = seen * 5 >= tried;

    // a point of the iris that shows: inside the opening, and not nearer the lid's colour
    // than the iris's and the white's
    const auto shows = [&](const EyeFindings& f, Point p, Colour* colour) {
        *colour = photo.At(p);
        if (!trustOpening) return true;
        const auto lid = [&](const Colour& seen) {
            const double d = Distance2(seen, f.skin);
            return f.lowerIrisSeen && d < Distance2(seen, f.lowerIris) && d < Distance2(seen, white);
        };
        if (!inside(f, p) || lid(*colour)) return false;
        // a soft lid edge mixes the lid into the iris: a point just below the lid is out too
        const Point above = p - normal * 1.5;
        return Dot(p - f.iris.centre, normal) >= 0 || (inside(f, above) && !lid(photo.At(above)));
    };

    constexpr int kRings = 10;
    std::array<Colour, kRings> ringSum{};
    std::array<int, kRings> ringCount{};
    Colour irisSum;
    int irisCount = 0;
    const size_t count = size_t(side) * size_t(side);
    std::vector<Colour> iris(count);
    std::vector<double> radius(count);
    std::vector<bool> missing(count, false);
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            const size_t i = size_t(row) * size_t(side) + size_t(col);
            const double du = col / last - at.x, dv = row / last - at.y;
            double r = 0;
            for (const EyeFindings& f : eye) r += Length(f.map.Linear(du, dv)) / f.iris.radius / 2;
            radius[i] = r;
            if (r >= 1.1) continue;
            Colour sum;
            int n = 0;
            for (const EyeFindings& f : eye) {
                Point d = f.map.Linear(du, dv);
                const double re = Length(d) / f.iris.radius;
                if (re > 0.95) d = d * (0.95 / re);  // the iris's own edge, not the white beyond
                Colour got;
                if (!shows(f, f.iris.centre + d, &got) && !shows(f, f.iris.centre + d - normal * (2 * Dot(d, normal)), &got))
                    continue;
                sum = sum + got;
                ++n;
            }
            if (!n) {
                missing[i] = true;
                continue;
            }
            iris[i] = sum * (1.0 / n);
            const int ring = std::min(kRings - 1, int(std::min(r, 0.99) * kRings));
            ringSum[size_t(ring)] = ringSum[size_t(ring)] + iris[i];
            ++ringCount[size_t(ring)];
            if (r >= 0.55 && r < 0.9) irisSum = irisSum + iris[i], ++irisCount;
        }
    // rings without any seen texel take the nearest ring that has some
    Colour overall;
    int overallCount = 0;
    for (int k = 0; k < kRings; ++k) overall = overall + ringSum[size_t(k)], overallCount += ringCount[size_t(k)];
    const Colour fallback = overallCount ? overall * (1.0 / overallCount) : photo.At(eye[0].iris.centre);
    const auto ringMean = [&](int ring) {
        for (int d = 0; d < kRings; ++d)
            for (int k : {ring - d, ring + d})
                if (k >= 0 && k < kRings && ringCount[size_t(k)]) return ringSum[size_t(k)] * (1.0 / ringCount[size_t(k)]);
        return fallback;
    };

    out = EyeTexture{};
    out.side = side;
    out.pixels.resize(count);
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            const size_t i = size_t(row) * size_t(side) + size_t(col);
            // the white darker toward the rim of the disc, as a ball turns away, and under
            // the upper lid, whose lashes shade it
            const double qu = 2 * col / last - 1, qv = 2 * row / last - 1;
            double below = 0;  // how far below the iris's centre, in iris radii (up: negative)
            for (const EyeFindings& f : eye)
                below += Dot(f.map.Linear(col / last - at.x, row / last - at.y), normal) / f.iris.radius / 2;
            const double t = std::clamp((-0.3 - below) / 1.2, 0.0, 1.0);
            const double shade = (1 - 0.25 * std::min(1.0, qu * qu + qv * qv)) * (1 - 0.3 * t * t * (3 - 2 * t));
            const Colour ball = white * shade;
            Colour c = ball;
            const double r = radius[i];
            if (r < 1.1) {
                const Colour in = missing[i] ? ringMean(std::min(kRings - 1, int(std::min(r, 0.99) * kRings))) : iris[i];
                const double w = std::clamp((r - 0.9) / 0.2, 0.0, 1.0);
                c = in * (1 - w) + ball * w;
            }
            out.pixels[i] = 0xFF000000u | c.Packed();
        }
    out.iris = (irisCount ? irisSum * (1.0 / irisCount) : fallback).Packed();
    out.sclera = white.Packed();
    out.irisRadius = (eye[0].iris.radius + eye[1].iris.radius) / 2;
    out.irisAt = {at.x * last, at.y * last};
    for (const EyeFindings& f : eye)
        out.irisHalf = out.irisHalf + Point{f.iris.radius / Length(f.map.du), f.iris.radius / Length(f.map.dv)} * (last / 2);
    out.irisFound = eye[0].edgeFound || eye[1].edgeFound;
    return true;
}

}  // namespace facerig
