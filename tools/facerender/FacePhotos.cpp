// facephotos: paints the synthetic sample faces (skin oval, eyes, brows, lips) at the built-in
// face's landmark positions after a chosen transform, with an eyeball and an inner-mouth
// picture. Writes into the given folder and prints each face's landmarks in pixels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/diag/Diagnostics.h"
#include "render/RKShape.h"
#include "render/demo/FrameImage.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"
#include "tools/facerender/FaceRig.h"
#include "platform/io/DataRootOption.h"

namespace {
using facerig::Point;

struct Canvas {
    int w, h;
    std::vector<uint32_t> px;
    Canvas(int width, int height, uint32_t fill) : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
    void Put(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
};

uint32_t Rgb(double r, double g, double b) {
    const auto c = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0)); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// Fills the inside of an ellipse (centre, half axes, rotation) with colour(x, y).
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

bool InsidePolygon(const std::vector<Point>& poly, double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    return inside;
}

void Polygon(Canvas& c, const std::vector<Point>& poly, uint32_t colour) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (InsidePolygon(poly, x + 0.5, y + 0.5)) c.Put(x, y, colour);
}

// A face painted from the built-in face's vertices placed by `t` (scene units) with the
// stretch applied first; returns the landmarks in pixels.
facerig::Landmarks PaintFace(CShow& show, const facerig::Similarity& t, double sx, double sy, Canvas& c) {
    RKShape* f = show.FaceShape();
    std::vector<Point> p(size_t(f->vertexCount));
    for (int i = 0; i < f->vertexCount; ++i) {
        const Point s = t.Apply({f->vertices[i].x * sx, f->vertices[i].y * sy});
        p[size_t(i)] = facerig::PixelFromScene(s, c.w, c.h);
    }
    const facerig::Landmarks n = facerig::FaceLandmarks(show);
    const auto place = [&](Point q) { return facerig::PixelFromScene(t.Apply({q.x * sx, q.y * sy}), c.w, c.h); };
    const Point le = place(n.leftEye), re = place(n.rightEye), mo = place(n.mouth);
    // background: a soft vertical gradient
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) c.Put(x, y, Rgb(70 + 40.0 * y / c.h, 90 + 30.0 * x / c.w, 120));
    const double roll = std::atan2(re.y - le.y, re.x - le.x);
    const double eyeDist = std::hypot(re.x - le.x, re.y - le.y);
    // skin oval around the face vertices, shaded
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    const double cr = std::cos(-roll), sr = std::sin(-roll);
    const Point mid{(le.x + re.x) / 2, (le.y + re.y) / 2};
    for (const Point& q : p) {
        const double u = (q.x - mid.x) * cr - (q.y - mid.y) * sr, v = (q.x - mid.x) * sr + (q.y - mid.y) * cr;
        minX = std::min(minX, u), maxX = std::max(maxX, u), minY = std::min(minY, v), maxY = std::max(maxY, v);
    }
    const Point oc{mid.x + ((minX + maxX) / 2) * std::cos(roll) - ((minY + maxY) / 2) * std::sin(roll),
                   mid.y + ((minX + maxX) / 2) * std::sin(roll) + ((minY + maxY) / 2) * std::cos(roll)};
    Ellipse(c, oc, (maxX - minX) / 2 * 1.02, (maxY - minY) / 2 * 1.02, roll, [](double u, double v) {
        const double shade = 1 - 0.18 * (u * u + v * v) + 0.04 * std::sin(9 * u) * std::cos(7 * v);
        return Rgb(232 * shade, 182 * shade, 150 * shade);
    });
    // brows: dark bars above the eyes
    for (const Point& e : {le, re}) {
        const Point b{e.x + std::sin(roll) * eyeDist * 0.32, e.y - std::cos(roll) * eyeDist * 0.32};
        Ellipse(c, b, eyeDist * 0.26, eyeDist * 0.045, roll, [](double, double) { return Rgb(80, 50, 35); });
    }
    // eyes: the openings in white, iris and pupil at the centres
    for (int contours : {0, 2}) {
        std::vector<Point> poly;
        for (int k = 0; k < face::kContours[contours].count; ++k) poly.push_back(p[size_t(face::kContours[contours].vertices[k])]);
        for (int k = face::kContours[contours + 1].count - 2; k > 0; --k)
            poly.push_back(p[size_t(face::kContours[contours + 1].vertices[k])]);
        Polygon(c, poly, Rgb(245, 245, 240));
    }
    for (const Point& e : {le, re}) {
        Ellipse(c, e, eyeDist * 0.085, eyeDist * 0.085, 0, [](double u, double v) {
            const double r = std::sqrt(u * u + v * v);
            return r < 0.45 ? Rgb(20, 15, 15) : Rgb(70 + 40 * r, 110 + 30 * r, 60);
        });
    }
    // lips: a red oval over the mouth, the opening as a dark line
    Ellipse(c, mo, eyeDist * 0.42, eyeDist * 0.16, roll, [](double u, double v) {
        return Rgb(190 - 30 * v * v, 70 - 20 * u * u, 80);
    });
    std::vector<Point> opening;
    for (int v : face::kMouthOutline) opening.push_back(p[size_t(v)]);
    Polygon(c, opening, Rgb(110, 30, 40));
    return {le, re, mo};
}

// A 3 x 3 binomial blur: soft edges as a camera would give them.
void Soften(Canvas& c) {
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

void Write(const std::string& path, const Canvas& c) {
    std::string error;
    if (!WriteFrameImage(path, c.px.data(), c.w, c.h, &error)) std::fprintf(stderr, "facephotos: %s\n", error.c_str());
}
}  // namespace

int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "facephotos: %s\n", e.c_str()), 2;
    if (argc != 2) {
        std::fprintf(stderr, "usage: facephotos OUTPUT-FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    CShow show;
    show.SetSceneBytes(render::DefaultSceneBytes());
    {
        platform::diag::Capture quiet;
        if (!show.InitScene()) return 1;
    }
    struct Variant {
        const char* name;
        double scale, roll, tx, ty, sx, sy;
    };
    const Variant variants[] = {{"synthetic-face.bmp", 0.92, 0.0, 4, 12, 1, 1},
                                {"synthetic-face-rolled.bmp", 0.85, 0.2, -10, 6, 1.1, 0.92}};
    for (const Variant& v : variants) {
        facerig::Similarity t{v.scale * std::cos(v.roll), v.scale * std::sin(v.roll), v.tx, v.ty};
        Canvas c(256, 256, 0);
        const facerig::Landmarks l = PaintFace(show, t, v.sx, v.sy, c);
        Soften(c);
        Write(folder + v.name, c);
        std::printf("%s --eyes %.1f,%.1f,%.1f,%.1f --mouth %.1f,%.1f\n", v.name, l.leftEye.x, l.leftEye.y,
                    l.rightEye.x, l.rightEye.y, l.mouth.x, l.mouth.y);
    }
    // eyeball: white, a blue-grey iris and a black pupil in the middle
    Canvas eye(64, 64, Rgb(240, 240, 236));
    Ellipse(eye, {32, 32}, 17, 17, 0, [](double u, double v) {
        const double r = std::sqrt(u * u + v * v);
        return r < 0.42 ? Rgb(10, 10, 12) : Rgb(60 + 50 * r, 90 + 40 * r, 130 + 30 * r);
    });
    Write(folder + "eyeball.bmp", eye);
    // inner mouth: dark red, teeth along the top, the tongue below
    Canvas mouth(128, 128, Rgb(90, 20, 25));
    for (int y = 34; y < 48; ++y)
        for (int x = 0; x < 128; ++x) mouth.Put(x, y, x % 12 == 0 ? Rgb(180, 170, 160) : Rgb(235, 232, 220));
    Ellipse(mouth, {64, 86}, 45, 16, 0, [](double, double) { return Rgb(170, 60, 70); });
    Write(folder + "mouth.bmp", mouth);
    return 0;
}
