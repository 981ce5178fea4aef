/*
 * Paints a synthetic face onto a Canvas from the built-in face shape's vertices. Each vertex is
 * stretched by sx and sy, placed by the similarity and turned into a pixel position. Layers then
 * go down in a fixed order: background, optional neck, shaded skin oval, optional beard, brows,
 * eye openings with iris and pupil, optional glasses, lips and mouth, each covering what came
 * before. The lid vertices are pulled toward their corner line before the openings are built, so
 * the returned features match what was painted. Soften blurs a finished canvas, and facephotos
 * calls it after PaintFace.
 */
#include "tools/facerender/FacePaint.h"

#include <algorithm>

#include "render/RKShape.h"
#include "render/face/MouthTables.h"
#include "render/face/Show.h"
#include "tools/facerender/FaceFeatures.h"

namespace facerig {

// Clamping before the cast keeps out-of-range channels from wrapping, and alpha is always opaque.
// For example, Rgb(300, -5, 128) gives 0xFFFF0080.
uint32_t Rgb(double r, double g, double b) {
    const auto c = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0)); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// Even-odd ray casting: it counts the polygon edges that a ray to the right of (x, y) crosses. j
// starts at the last vertex, so the closing edge is included. A horizontal edge fails the first
// test, so its division is never reached. An empty polygon runs no iterations and gives false.
bool InsidePolygon(const std::vector<Point>& poly, double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    return inside;
}

// Tests every pixel centre of the canvas against the whole polygon with no bounding box, so the
// cost is width × height × vertex count.
void Polygon(Canvas& c, const std::vector<Point>& poly, uint32_t colour) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (InsidePolygon(poly, x + 0.5, y + 0.5)) c.Put(x, y, colour);
}

// Contours 0 and 2 give the upper lids and 1 and 3 the lower ones. The lower contour is walked
// backwards without its end vertices, so the outline runs round the opening once between the upper
// contour's end points.
std::vector<std::vector<Point>> EyeOpenings(const std::vector<Point>& p) {
    std::vector<std::vector<Point>> out;
    for (int contours : {0, 2}) {
        std::vector<Point> poly;
        for (int k = 0; k < face::kContours[contours].count; ++k) poly.push_back(p[size_t(face::kContours[contours].vertices[k])]);
        for (int k = face::kContours[contours + 1].count - 2; k > 0; --k)
            poly.push_back(p[size_t(face::kContours[contours + 1].vertices[k])]);
        out.push_back(std::move(poly));
    }
    const auto meanX = [](const std::vector<Point>& poly) {
        double x = 0;
        for (const Point& q : poly) x += q.x;
        return x / double(poly.size());
    };
    // Ordering by mean x puts the opening on the left of the picture first, whichever contour pair
    // it came from.
    if (meanX(out[1]) < meanX(out[0])) std::swap(out[0], out[1]);
    return out;
}

Landmarks PaintFace(CShow& show, const Similarity& t, double sx, double sy, Canvas& c, const FaceLook& look,
                    FaceFeatures* painted) {
    // The vertices and the landmarks are placed the same way: stretch, then the similarity, then
    // conversion to pixels.
    RKShape* f = show.FaceShape();
    std::vector<Point> p(size_t(f->vertexCount));
    for (int i = 0; i < f->vertexCount; ++i) {
        const Point s = t.Apply({f->vertices[i].x * sx, f->vertices[i].y * sy});
        p[size_t(i)] = PixelFromScene(s, c.w, c.h);
    }
    const Landmarks n = FaceLandmarks(show);
    const auto place = [&](Point q) { return PixelFromScene(t.Apply({q.x * sx, q.y * sy}), c.w, c.h); };
    const Point le = place(n.leftEye), re = place(n.rightEye), mo = place(n.mouth);
    // background: a soft vertical gradient
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) c.Put(x, y, Rgb(70 + 40.0 * y / c.h, 90 + 30.0 * x / c.w, 120));
    // The roll follows the eye line, and eyeDist sets the size of the brows, irises, glasses and
    // lips.
    const double roll = std::atan2(re.y - le.y, re.x - le.x);
    const double eyeDist = std::hypot(re.x - le.x, re.y - le.y);
    // skin oval around the face vertices, shaded
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    // Rotating by -roll about the eye midpoint gives the face's bounding box in its own upright
    // frame; oc rotates the box's centre back into the picture.
    const double cr = std::cos(-roll), sr = std::sin(-roll);
    const Point mid{(le.x + re.x) / 2, (le.y + re.y) / 2};
    for (const Point& q : p) {
        const double u = (q.x - mid.x) * cr - (q.y - mid.y) * sr, v = (q.x - mid.x) * sr + (q.y - mid.y) * cr;
        minX = std::min(minX, u), maxX = std::max(maxX, u), minY = std::min(minY, v), maxY = std::max(maxY, v);
    }
    const Point oc{mid.x + ((minX + maxX) / 2) * std::cos(roll) - ((minY + maxY) / 2) * std::sin(roll),
                   mid.y + ((minX + maxX) / 2) * std::sin(roll) + ((minY + maxY) / 2) * std::cos(roll)};
    // a longer face reaches further down, to a neck in the shadow of the chin
    const double longer = look.chin * eyeDist / 2;
    const Point down{-std::sin(roll), std::cos(roll)};
    const Point ovalCentre = oc + down * longer;
    const double halfWidth = (maxX - minX) / 2 * 1.02, halfHeight = (maxY - minY) / 2 * 1.02 + longer;
    // The neck goes down before the skin oval so the oval covers its top. Its centre is 0.9
    // halfHeight below the oval's centre.
    if (look.chin > 0)
        Ellipse(c, ovalCentre + down * (halfHeight * 0.9), halfWidth * 0.62, halfHeight * 0.8, roll,
                [](double u, double) { return Rgb(180 - 20 * u * u, 132 - 15 * u * u, 108); });
    const uint32_t skin = look.skin.value_or(Rgb(232, 182, 150));
    Ellipse(c, ovalCentre, halfWidth, halfHeight, roll, [skin](double u, double v) {
        const double shade = 1 - 0.18 * (u * u + v * v) + 0.04 * std::sin(9 * u) * std::cos(7 * v);
        return Rgb((skin >> 16 & 255) * shade, (skin >> 8 & 255) * shade, (skin & 255) * shade);
    });
    if (look.beard) {
        // dark, grainy hair over the face from under the nose down
        const double top = Dot(mo - ovalCentre, down) - 0.3 * eyeDist;
        const double ca = std::cos(roll), sa = std::sin(roll);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const double dx = x + 0.5 - ovalCentre.x, dy = y + 0.5 - ovalCentre.y;
                const double u = (dx * ca + dy * sa) / halfWidth, along = -dx * sa + dy * ca, v = along / halfHeight;
                if (u * u + v * v > 1 || along < top) continue;
                const double grain = 0.85 + 0.15 * std::sin(37 * u + 11 * v) * std::cos(23 * v - 5 * u);
                c.Put(x, y, Rgb(78 * grain, 56 * grain, 42 * grain));
            }
    }
    // brows: dark bars above the eyes
    for (const Point& e : {le, re}) {
        // Each brow sits 0.32 eyeDist above its eye along the face's up direction, the opposite of
        // `down`.
        const Point b{e.x + std::sin(roll) * eyeDist * 0.32, e.y - std::cos(roll) * eyeDist * 0.32};
        Ellipse(c, b, eyeDist * 0.26, eyeDist * 0.045, roll, [](double, double) { return Rgb(80, 50, 35); });
    }
    // eyes: the openings in white (the lids toward the line between the corners), iris and
    // pupil at the centres where the openings show them
    for (int contour = 0; contour < 4; ++contour) {
        // The inner vertices of each of the four lid contours are projected onto the line between
        // the contour's end points, and their offset is scaled by `lids`. With lids 1 nothing
        // moves; with 0.7 each vertex comes 30% of the way to that line. p itself changes, so
        // EyeOpenings and FeaturesOfVertices see the narrowed lids.
        const face::Contour& k = face::kContours[contour];
        const Point c0 = p[size_t(k.vertices[0])], c1 = p[size_t(k.vertices[k.count - 1])];
        const Point along{c1.x - c0.x, c1.y - c0.y};
        const double length2 = along.x * along.x + along.y * along.y;
        for (int i = 1; i + 1 < k.count; ++i) {
            Point& q = p[size_t(k.vertices[i])];
            const double f = ((q.x - c0.x) * along.x + (q.y - c0.y) * along.y) / length2;
            const Point foot{c0.x + along.x * f, c0.y + along.y * f};
            q = {foot.x + (q.x - foot.x) * look.lids, foot.y + (q.y - foot.y) * look.lids};
        }
    }
    const std::vector<std::vector<Point>> openings = EyeOpenings(p);
    for (const std::vector<Point>& opening : openings) Polygon(c, opening, look.white.value_or(Rgb(245, 245, 240)));
    const double irisRadius = eyeDist * 0.085;
    for (const Point& e : {le, re})
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // The iris is a disc of radius 0.085 eyeDist around the eye landmark, drawn only
                // inside an opening so the lids cut it off. Below r = 0.45 it is pupil; outside
                // that it is the given iris colour or a green shaded outward.
                const double r = std::hypot(x + 0.5 - e.x, y + 0.5 - e.y) / irisRadius;
                if (r > 1 || !(InsidePolygon(openings[0], x + 0.5, y + 0.5) || InsidePolygon(openings[1], x + 0.5, y + 0.5)))
                    continue;
                c.Put(x, y, r < 0.45 ? Rgb(20, 15, 15) : look.iris ? *look.iris : Rgb(70 + 40 * r, 110 + 30 * r, 60));
            }
    if (look.glasses) {
        // a rim around each eye whose top runs a quarter of the eye distance above it, wide
        // enough to leave the eye's corners clear; a bridge between the rims and the arms
        // from their outer sides to the face's edge
        const uint32_t frame = Rgb(38, 32, 34);
        // Each rim is the ring between an outer ellipse with half axes ra and rb and an inner one
        // shrunk by thick. With ra = 0.4 eyeDist, the two rims come within 0.2 eyeDist of each
        // other.
        const double ra = 0.4 * eyeDist, rb = 0.25 * eyeDist, thick = 0.035 * eyeDist;
        const double ca = std::cos(roll), sa = std::sin(roll);
        for (const Point& e : {le, re})
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const double dx = x + 0.5 - e.x, dy = y + 0.5 - e.y;
                    const double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
                    const double outer = (u / ra) * (u / ra) + (v / rb) * (v / rb);
                    const double inner = (u / (ra - thick)) * (u / (ra - thick)) + (v / (rb - thick)) * (v / (rb - thick));
                    if (outer <= 1 && inner > 1) c.Put(x, y, frame);
                }
        const Point axis{ca, sa};
        // Draws a quadrilateral thick wide around the segment, with its sides offset by half the
        // thickness along the unit normal of the segment.
        const auto bar = [&](Point from, Point to) {
            const Point n{-(to.y - from.y), to.x - from.x};
            const double l = Length(n);
            Polygon(c, {from + n * (thick / 2 / l), to + n * (thick / 2 / l), to - n * (thick / 2 / l), from - n * (thick / 2 / l)}, frame);
        };
        // The bridge and the arms sit 0.08 eyeDist above the eye line.
        const Point up = down * (-0.08 * eyeDist);
        bar(le + axis * (ra - thick / 2) + up, re - axis * (ra - thick / 2) + up);
        bar(le - axis * (ra - thick / 2) + up, le - axis * (0.95 * halfWidth + Dot(le - ovalCentre, axis)) + up);
        bar(re + axis * (ra - thick / 2) + up, re + axis * (0.95 * halfWidth - Dot(re - ovalCentre, axis)) + up);
    }
    // lips: a red oval over the mouth, the opening dark, a dark line or teeth
    Ellipse(c, mo, eyeDist * 0.42, eyeDist * 0.16, roll, [](double u, double v) {
        return Rgb(190 - 30 * v * v, 70 - 20 * u * u, 80);
    });
    // Taken after the lids moved, so the eye openings are the ones painted.
    FaceFeatures features = FeaturesOfVertices(p);
    LipLines& lips = features.mouth;
    std::vector<Point> opening;
    for (int v : face::kMouthOutline) opening.push_back(p[size_t(v)]);
    if (look.mouth == FaceLook::Mouth::kClosed) {
        // the lips meet on the middle line, a dark line about two pixels wide
        for (size_t k = 0; k < lips.upper.size(); ++k) lips.upper[k] = lips.lower[k] = (lips.upper[k] + lips.lower[k]) * 0.5;
        // Both lip lines are first set to their midpoint, the closed line. n is the unit normal of
        // the line between the corners. Shifting the upper points by -n and the lower ones by +n
        // gives a band about two pixels wide.
        const Point n = Point{-(lips.corners[1].y - lips.corners[0].y), lips.corners[1].x - lips.corners[0].x} *
                        (1 / Length(lips.corners[1] - lips.corners[0]));
        std::vector<Point> line{lips.corners[0]};
        for (const Point& q : lips.upper) line.push_back(q - n);
        line.push_back(lips.corners[1]);
        // The lower points are added in reverse so the polygon runs round the band rather than
        // crossing itself.
        for (size_t k = lips.lower.size(); k-- > 0;) line.push_back(lips.lower[k] + n);
        Polygon(c, line, Rgb(110, 30, 40));
    } else if (look.mouth == FaceLook::Mouth::kTeeth) {
        lips.teeth = true;
        // The teeth fill the mouth opening in off-white, and the features record that teeth show.
        Polygon(c, opening, Rgb(236, 232, 222));
    } else {
        Polygon(c, opening, Rgb(110, 30, 40));
    }
    // Everything painted is known exactly, so every feature is marked found.
    for (EyeOpening& e : features.eyes) e.found = true;
    lips.found = true;
    // the chin: where the line down the face through the mouth leaves the skin oval
    const Point axis{std::cos(roll), std::sin(roll)};
    // a is the mouth's offset across the face in half widths, and b is its offset down from the
    // oval's centre. At across-offset a, the oval's lower edge lies halfHeight × √(1 − a²) below
    // the centre, so the step from the mouth is that distance minus b. The max with 0 handles |a|
    // > 1. The chin counts as found only inside the picture and above its last two rows.
    const double a = Dot(mo - ovalCentre, axis) / halfWidth, b = Dot(mo - ovalCentre, down);
    features.chin.at = mo + down * (-b + halfHeight * std::sqrt(std::max(0.0, 1 - a * a)));
    features.chin.found = features.chin.at.x >= 0 && features.chin.at.y >= 0 && features.chin.at.x < c.w &&
                          features.chin.at.y < c.h - 2;
    if (painted) *painted = features;
    return {le, re, mo};
}

void Soften(Canvas& c) {
    // Reads from a copy so blurred pixels do not feed their neighbours. The 1-2-1 weights in both
    // directions sum to 16, and border pixels are repeated. Channel k = 0 is blue, integer
    // division truncates, and alpha is set opaque.
    const std::vector<uint32_t> src = c.px;
    static const int kWeights[3] = {1, 2, 1};
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            int sum[3] = {}, total = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = std::clamp(x + dx, 0, c.w - 1), sy = std::clamp(y + dy, 0, c.h - 1);
                    const int w = kWeights[dx + 1] * kWeights[dy + 1];
                    const uint32_t p = src[size_t(sy) * size_t(c.w) + size_t(sx)];
                    for (int k = 0; k < 3; ++k) sum[k] += w * int((p >> (8 * k)) & 255);
                    total += w;
                }
            c.px[size_t(y) * size_t(c.w) + size_t(x)] =
                0xFF000000u | uint32_t(sum[2] / total) << 16 | uint32_t(sum[1] / total) << 8 | uint32_t(sum[0] / total);
        }
}

}  // namespace facerig
