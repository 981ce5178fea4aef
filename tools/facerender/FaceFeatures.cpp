#include "tools/facerender/FaceFeatures.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "platform/image/ImageLibrary.h"
#include "render/RKShape.h"
#include "render/face/MouthTables.h"
#include "render/face/Show.h"
#include "tools/facerender/EyeTexture.h"

namespace facerig {
namespace {

Point Perpendicular(Point d) { return {-d.y, d.x}; }

// A line from one corner to the other through points between them, read as the offset from
// the straight corner line at each fraction of the way along it.
class CornerLine {
public:
    CornerLine(Point c0, Point c1, const std::vector<Point>& between) : c0_(c0), dir_(c1 - c0) {
        const double length = Length(dir_);
        normal_ = length > 0 ? Perpendicular(dir_) * (1 / length) : Point{0, 1};
        length2_ = length * length;
        t_.push_back(0), h_.push_back(0);
        for (const Point& p : between) t_.push_back(Along(p)), h_.push_back(Dot(p - c0_, normal_));
        t_.push_back(1), h_.push_back(0);
    }
    // The fraction of the way along the corner line of p's foot on it.
    double Along(Point p) const { return length2_ > 0 ? Dot(p - c0_, dir_) / length2_ : 0; }
    Point At(double t) const { return c0_ + dir_ * t + normal_ * Offset(t); }

private:
    double Offset(double t) const {
        if (t <= t_.front()) return h_.front();
        for (size_t i = 1; i < t_.size(); ++i)
            if (t <= t_[i] && t_[i] > t_[i - 1]) return h_[i - 1] + (h_[i] - h_[i - 1]) * (t - t_[i - 1]) / (t_[i] - t_[i - 1]);
        return h_.back();
    }
    Point c0_, dir_, normal_;
    double length2_ = 0;
    std::vector<double> t_, h_;
};

std::vector<Point> ContourPoints(const std::vector<Point>& vertices, int contour) {
    std::vector<Point> out;
    for (int k = 0; k < face::kContours[contour].count; ++k) out.push_back(vertices[size_t(face::kContours[contour].vertices[k])]);
    return out;
}

std::vector<Point> VertexPixels(CShow& show, int width, int height) {
    RKShape* f = show.FaceShape();
    std::vector<Point> out;
    for (int i = 0; f && i < f->vertexCount; ++i) out.push_back(PixelFromScene({f->vertices[i].x, f->vertices[i].y}, width, height));
    return out;
}

double MeanY(const std::vector<Point>& p) {
    double y = 0;
    for (const Point& q : p) y += q.y;
    return y / double(p.size());
}

// Two contours from corner to corner as corners (left of the picture first) and the upper
// and lower line at the given fractions.
template <size_t N>
void FromContours(std::vector<Point> upper, std::vector<Point> lower, std::array<Point, 2>& corners,
                  std::array<Point, N>& up, std::array<Point, N>& down) {
    if (MeanY(lower) < MeanY(upper)) std::swap(upper, lower);
    if (upper.back().x < upper.front().x) std::reverse(upper.begin(), upper.end()), std::reverse(lower.begin(), lower.end());
    corners = {upper.front(), upper.back()};
    const CornerLine u(corners[0], corners[1], {upper.begin() + 1, upper.end() - 1});
    const CornerLine l(corners[0], corners[1], {lower.begin() + 1, lower.end() - 1});
    for (size_t k = 0; k < N; ++k) {
        const double t = double(k + 1) / double(N + 1);
        up[k] = u.At(t), down[k] = l.At(t);
    }
}

// ---- image analysis ----

// A local frame in the photo: u along the eyes' axis, v across it (down the face).
struct Frame {
    Point origin, axis, normal;
    Point At(double u, double v) const { return origin + axis * u + normal * v; }
};

Colour Median(std::vector<Colour> c) {
    if (c.empty()) return {};
    const auto mid = [&](double Colour::*channel) {
        std::vector<double> v;
        for (const Colour& x : c) v.push_back(x.*channel);
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return {mid(&Colour::r), mid(&Colour::g), mid(&Colour::b)};
}

// Colours of a patch of the frame (u and v ranges, a few samples a side).
void Patch(const PhotoSampler& photo, const Frame& f, double u0, double u1, double v0, double v1, std::vector<Colour>& out) {
    constexpr int kSide = 7;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            out.push_back(photo.At(f.At(u0 + (u1 - u0) * i / (kSide - 1), v0 + (v1 - v0) * j / (kSide - 1))));
}

// Otsu's threshold of a set of scores: the split with the largest variance between the two
// sides.
double OtsuThreshold(const std::vector<double>& scores) {
    constexpr int kBins = 128;
    double top = 0;
    for (double s : scores) top = std::max(top, s);
    if (top <= 0) return 0;
    std::vector<double> hist(kBins, 0);
    for (double s : scores) hist[size_t(std::min(kBins - 1, int(s / top * kBins)))] += 1;
    const double total = double(scores.size());
    double sumAll = 0;
    for (int i = 0; i < kBins; ++i) sumAll += i * hist[size_t(i)];
    double below = 0, sumBelow = 0, best = -1, threshold = 0;
    for (int i = 0; i < kBins - 1; ++i) {
        below += hist[size_t(i)], sumBelow += i * hist[size_t(i)];
        const double above = total - below;
        if (below <= 0 || above <= 0) continue;
        const double m0 = sumBelow / below, m1 = (sumAll - sumBelow) / above;
        const double between = below * above * (m0 - m1) * (m0 - m1);
        if (between > best) best = between, threshold = (i + 1) * top / kBins;
    }
    return threshold;
}

// Scores on a grid of the frame, and the region of high scores around its origin.
class Grid {
public:
    Grid(double u0, double u1, double v0, double v1, double step)
        : u0_(u0), v0_(v0), step_(step), nu_(int(std::ceil((u1 - u0) / step)) + 1), nv_(int(std::ceil((v1 - v0) / step)) + 1),
          score_(size_t(nu_) * size_t(nv_), 0) {}
    int nu() const { return nu_; }
    int nv() const { return nv_; }
    double U(int i) const { return u0_ + i * step_; }
    double V(int j) const { return v0_ + j * step_; }
    double step() const { return step_; }
    double& Score(int i, int j) { return score_[size_t(j) * size_t(nu_) + size_t(i)]; }
    double Score(int i, int j) const { return score_[size_t(j) * size_t(nu_) + size_t(i)]; }
    const std::vector<double>& scores() const { return score_; }

    struct Region {
        int first = 0, last = -1;  // columns
        std::vector<double> top, bottom;
        size_t cells = 0;
        std::vector<uint8_t> inside;
    };
    // The opening around the origin, followed column by column: in the column of the cell
    // over `threshold` nearest the origin (within `reach`), the run of cells over it around
    // that cell; in each next column out to both sides, the run over `joined` x the
    // threshold around its highest cell within the last run's rows and a little more (a soft
    // edge between two colours that differ from the skin can pass near the skin's colour),
    // cut to those rows. A first run taller than `tallest` or reaching the grid's
    // top or bottom runs on into something else: then there is no opening. Per column the
    // top and bottom edges, NaN for columns outside; an edge is where the score is half way
    // between what lies beyond it and the most within `local` cells inside, as a soft edge
    // has it. false when there is no opening.
    bool RegionAround(double threshold, double joined, double reach, double tallest, int local, Region& out) const {
        int seed = -1;
        double nearest = reach * reach;
        for (int j = 0; j < nv_; ++j)
            for (int i = 0; i < nu_; ++i) {
                const double d = U(i) * U(i) + V(j) * V(j);
                if (Score(i, j) > threshold && d <= nearest) nearest = d, seed = j * nu_ + i;
            }
        if (seed < 0) return false;
        out = Region{};
        out.inside.assign(score_.size(), 0);
        const int most = std::max(1, int(tallest / step_)), grow = std::max(2, int(0.15 * tallest / step_));
        // the run of column i around row j; false when it runs on
        const auto run = [&](int i, int j, double level, int& top, int& bottom) {
            top = bottom = j;
            while (top > 0 && Score(i, top - 1) > level) --top;
            while (bottom < nv_ - 1 && Score(i, bottom + 1) > level) ++bottom;
            return top > 0 && bottom < nv_ - 1 && bottom - top + 1 <= most;
        };
        int top = 0, bottom = 0;
        if (!run(seed % nu_, seed / nu_, threshold, top, bottom)) return false;
        const int centre = seed % nu_;
        for (int j = top; j <= bottom; ++j) out.inside[size_t(j * nu_ + centre)] = 1;
        for (int dir : {-1, 1}) {
            int lastTop = top, lastBottom = bottom;
            for (int i = centre + dir; i >= 0 && i < nu_; i += dir) {
                int anchor = -1;
                for (int j = std::max(0, lastTop - grow); j <= std::min(nv_ - 1, lastBottom + grow); ++j)
                    if (Score(i, j) > threshold * joined && (anchor < 0 || Score(i, j) > Score(i, anchor))) anchor = j;
                int t = 0, b = 0;
                if (anchor < 0) break;
                run(i, anchor, threshold * joined, t, b);
                // an opening narrows toward its corners: what reaches past the last run's
                // rows is something else (lashes, a shadow)
                t = std::max(t, lastTop - grow), b = std::min(b, lastBottom + grow);
                for (int j = t; j <= b; ++j) out.inside[size_t(j * nu_ + i)] = 1;
                lastTop = t, lastBottom = b;
            }
        }
        for (uint8_t in : out.inside) out.cells += in;
        out.top.assign(size_t(nu_), NAN), out.bottom.assign(size_t(nu_), NAN);
        out.first = nu_;
        for (int i = 0; i < nu_; ++i) {
            int jt = -1, jb = -1;
            for (int j = 0; j < nv_; ++j)
                if (out.inside[size_t(j * nu_ + i)]) {
                    if (jt < 0) jt = j;
                    jb = j;
                }
            if (jt < 0) continue;
            out.first = std::min(out.first, i), out.last = std::max(out.last, i);
            out.top[size_t(i)] = Edge(i, jt, -1, local, jb - jt);
            out.bottom[size_t(i)] = Edge(i, jb, +1, local, jb - jt);
        }
        return out.last >= out.first;
    }

private:
    // The edge of column i at the region's cell j, the outside in direction dir (-1: up),
    // the region `inside` cells deep there.
    double Edge(int i, int j, int dir, int local, int inside) const {
        double base = 1e300, peak = -1;
        int at = j;
        for (int k = 1; k <= local; ++k)
            if (const int o = j + dir * k; o >= 0 && o < nv_) base = std::min(base, Score(i, o));
        for (int k = 0; k <= std::min(local, inside); ++k)
            if (const int o = j - dir * k; o >= 0 && o < nv_ && Score(i, o) > peak) peak = Score(i, o), at = o;
        if (base > peak) base = 0;
        const double level = (base + peak) / 2;
        for (int o = at; o + dir >= 0 && o + dir < nv_; o += dir) {
            const double a = Score(i, o), b = Score(i, o + dir);
            if (b < level) return V(o) + (V(o + dir) - V(o)) * (a > b ? std::clamp((a - level) / (a - b), 0.0, 1.0) : 0.5);
        }
        return V(j);
    }

    double u0_, v0_, step_;
    int nu_, nv_;
    std::vector<double> score_;
};

// Where a region's opening closes toward one end: from its last column outward along the
// middle of its outer columns, the last point whose score is still a fifth of what the
// opening shows there (a narrowing opening fades into the skin over its soft edges), at most
// `most` beyond the last column.
Point CornerAt(const Grid& g, const Grid::Region& r, int end, int inward, double most, double floor) {
    const int count = std::max(2, (r.last - r.first + 1) / 5);
    double peak = 0, n = 0, su = 0, sm = 0, suu = 0, sum = 0;
    const auto cell = [&](double v) { return std::clamp(int(std::lround((v - g.V(0)) / g.step())), 0, g.nv() - 1); };
    for (int k = 0; k < count; ++k) {
        const int i = end + inward * k;
        if (i < r.first || i > r.last || std::isnan(r.top[size_t(i)])) continue;
        const double u = g.U(i), m = (r.bottom[size_t(i)] + r.top[size_t(i)]) / 2;
        n += 1, su += u, sm += m, suu += u * u, sum += u * m;
        for (int j = cell(r.top[size_t(i)]); j <= cell(r.bottom[size_t(i)]); ++j) peak = std::max(peak, g.Score(i, j));
    }
    const double var = n >= 2 ? suu - su * su / n : 0;
    const double slope = var > 1e-12 ? (sum - su * sm / n) / var : 0;
    const auto middle = [&](double u) { return n > 0 ? sm / n + slope * (u - su / n) : 0.0; };
    const double level = std::max(0.2 * peak, floor);
    double u = g.U(end);
    for (int i = end - inward; i >= 0 && i < g.nu() && std::abs(g.U(i) - g.U(end)) <= most; i -= inward) {
        const int j = cell(middle(g.U(i)));
        double best = 0;
        for (int o = std::max(0, j - 1); o <= std::min(g.nv() - 1, j + 1); ++o) best = std::max(best, g.Score(i, o));
        if (best < level) break;
        u = g.U(i);
    }
    return {u, middle(u)};
}

// Corners and lines of a region: the corners where its opening closes, the lines at the
// given fractions of the way between them.
template <size_t N>
bool Outline(const Grid& g, const Grid::Region& r, const Frame& f, double most, double floor, std::array<Point, 2>& corners,
             std::array<Point, N>& upper, std::array<Point, N>& lower) {
    const Point a = CornerAt(g, r, r.first, +1, most, floor), b = CornerAt(g, r, r.last, -1, most, floor);
    corners = {f.At(a.x, a.y), f.At(b.x, b.y)};
    for (size_t k = 0; k < N; ++k) {
        const double u = a.x + (b.x - a.x) * double(k + 1) / double(N + 1);
        // between the two nearest columns
        const double at = std::clamp((u - g.U(0)) / g.step(), double(r.first), double(r.last));
        const int i0 = std::min(int(at), r.last - (r.last > r.first ? 1 : 0)), i1 = std::min(i0 + 1, r.last);
        const double w = at - i0;
        const double top = r.top[size_t(i0)] * (1 - w) + r.top[size_t(i1)] * w;
        const double bottom = r.bottom[size_t(i0)] * (1 - w) + r.bottom[size_t(i1)] * w;
        if (std::isnan(top) || std::isnan(bottom)) return false;
        upper[k] = f.At(u, top), lower[k] = f.At(u, bottom);
    }
    return true;
}

double Redness(const Colour& c) { return c.r - (c.g + c.b) / 2; }
double Chroma(const Colour& c) { return c.Saturation() / std::max(1.0, c.Luma()); }

// How a colour stands out from a surface of the given brightness and colourfulness (chroma:
// saturation over brightness) as an opening does, 0 .. 255: lighter and less coloured (an
// eye's white, teeth) or darker (an iris, lashes, the inside of the mouth). Shading keeps
// a surface's colourfulness and only darkens it a little.
double Whiteness(const Colour& c, double luma, double chroma) {
    return std::max(0.0, (1 - Chroma(c) / std::max(chroma, 0.02)) * std::min(1.0, c.Luma() / (0.6 * luma)));
}
// How much redder than grey a colour is, against its brightness: skin is warm.
double Warmth(const Colour& c) { return Redness(c) / std::max(c.Luma(), 1.0); }
// How a colour stands out from the skin as an eye's white in a cool light or a light blue or
// grey iris does, where the skin is about as colourful as they are, 0 .. 1: bluer than grey
// and less warm than the skin by kCooler, fully by twice that; not dark (a pupil counts by its
// darkness) and darker than the skin (a glint on a lens is not the eye).
double Coolness(const Colour& c, double luma, const Colour& skin) {
    constexpr double kCooler = 0.1;
    const double w = Warmth(c);
    const double cooler = std::clamp(std::min(-w, Warmth(skin) - w - kCooler) / kCooler, 0.0, 1.0);
    return cooler * std::min(1.0, c.Luma() / (0.6 * luma)) * std::clamp((skin.Luma() - c.Luma()) / (0.1 * skin.Luma()), 0.0, 1.0);
}
double Darkness(const Colour& c, double luma) { return std::max(0.0, 1 - c.Luma() / luma); }
double Openness(const Colour& c, double luma, double chroma) {
    return 255 * std::max(Whiteness(c, luma, chroma), Darkness(c, luma));
}

double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double Grain(double eyeDistance) { return std::clamp(eyeDistance / 160, 0.2, 1.5); }

// Otsu's threshold with a least contrast: a photo without an opening finds none.
double Threshold(const std::vector<double>& scores) { return std::max(OtsuThreshold(scores), 40.0); }

// The opening around the frame's origin (d: the eye distance) with its corners and lines,
// tried with each way of joining soft edges in turn until one is of the shape `fits` accepts. An opening that
// reaches the grid's sides runs on into something else.
template <class Opening, class Fits>
bool OpeningAround(const Grid& g, const Frame& f, double d, double threshold, std::initializer_list<double> joins,
                   double reach, double tallest, double most, const Fits& fits, Opening& out, Grid::Region& r) {
    const int local = std::max(2, int(0.06 * d / g.step()));  // a soft edge's width at most
    for (double joined : joins) {
        Opening found = out;
        if (!g.RegionAround(threshold, joined, reach, tallest, local, r) || r.first == 0 || r.last == g.nu() - 1 ||
            !Outline(g, r, f, most, threshold / 4, found.corners, found.upper, found.lower))
            continue;
        const double width = Length(found.corners[1] - found.corners[0]);
        const double u0 = Dot(found.corners[0] - f.origin, f.axis), u1 = Dot(found.corners[1] - f.origin, f.axis);
        if (!fits(found, width, u0, u1)) continue;
        out = found;
        out.found = true;
        return true;
    }
    return false;
}

// One eye: what stands out from the lids around it (the white, the iris, the lashes), the
// region of it around the eye's centre. The lids' brightness is the middle of the eye's
// surroundings, their colourfulness the skin's.
EyeOpening FindEye(const PhotoSampler& photo, const Frame& f, double d, const Colour& skin, const EyeOpening& placed) {
    Grid g(-0.36 * d, 0.36 * d, -0.17 * d, 0.15 * d, Grain(d));
    std::vector<double> luma;
    for (int j = 0; j < g.nv(); ++j)
        for (int i = 0; i < g.nu(); ++i) luma.push_back(photo.At(f.At(g.U(i), g.V(j))).Luma());
    const double lids = MedianOf(luma);
    // the white (lighter and less coloured than the skin, or cooler) anywhere, dark only on
    // the iris: lashes and shadows around are not the opening
    Iris iris = FindIris(photo, f.origin, d, f.axis, f.normal);
    if (iris.contrast < 10) iris = {f.origin, 0.09 * d, 0};
    for (int j = 0; j < g.nv(); ++j)
        for (int i = 0; i < g.nu(); ++i) {
            const Point p = f.At(g.U(i), g.V(j));
            const Colour c = photo.At(p);
            const double dark = Length(p - iris.centre) <= 1.4 * iris.radius ? Darkness(c, lids) : 0;
            g.Score(i, j) = 255 * std::max({Whiteness(c, lids, Chroma(skin)), Coolness(c, lids, skin), dark});
        }
    const double threshold = Threshold(g.scores());
    // soft edges joined first; what runs on into the lids' shadows is taken again stricter;
    // an opening of an eye's shape around its centre: lids apart, corners to both sides
    const auto fits = [&](const EyeOpening& e, double width, double u0, double u1) {
        double tallest = 0, least = 1e9;
        for (size_t k = 0; k < e.upper.size(); ++k) {
            const double h = Dot(e.lower[k] - e.upper[k], f.normal);
            tallest = std::max(tallest, h), least = std::min(least, h);
        }
        return width >= 0.25 * d && width <= 0.7 * d && least >= 0.01 * d && tallest <= 0.28 * d && u0 <= -0.08 * d &&
               u1 >= 0.08 * d;
    };
    EyeOpening out;
    Grid::Region r;
    return OpeningAround(g, f, d, threshold, {0.5, 0.75, 1.0}, 0.1 * d, 0.3 * d, 0.1 * d, fits, out, r) ? out : placed;
}

// The lips' colour: the reddest part of the middle of the mouth.
Colour Lips(const PhotoSampler& photo, const Frame& f, double d) {
    std::vector<Colour> middle;
    Patch(photo, f, -0.4 * d, 0.4 * d, -0.2 * d, 0.2 * d, middle);
    std::vector<double> red;
    for (const Colour& c : middle) red.push_back(Redness(c));
    std::vector<double> sorted = red;
    std::sort(sorted.begin(), sorted.end());
    const double cut = sorted[sorted.size() * 85 / 100];
    std::vector<Colour> reddest;
    for (size_t k = 0; k < middle.size(); ++k)
        if (red[k] >= cut) reddest.push_back(middle[k]);
    return Median(reddest);
}

// The frame of the face around a landmark: u along the eyes, v down the face; false when
// the eyes are not apart.
bool FaceFrame(const Landmarks& l, Point at, Frame& out, double& d) {
    d = Length(l.rightEye - l.leftEye);
    if (!(d >= 2)) return false;
    Point axis = (l.rightEye - l.leftEye) * (1 / d);
    if (axis.x < 0) axis = axis * -1;
    Point normal = Perpendicular(axis);
    if (Dot(normal, l.mouth - l.leftEye) < 0) normal = normal * -1;  // down the face
    out = {at, axis, normal};
    return true;
}

// The mouth: between the lips, what is neither skin nor lip (the dark line or gap, teeth).
// `cheeks`: the skin under the eyes, which stands in for what lies around the mouth when
// that is much darker (a beard).
LipLines FindMouth(const PhotoSampler& photo, const Frame& f, double d, const Colour& cheeks, const LipLines& placed) {
    std::vector<Colour> around;
    for (double side : {-1.0, 1.0}) Patch(photo, f, side * 0.55 * d, side * 0.7 * d, -0.05 * d, 0.1 * d, around);
    Patch(photo, f, -0.15 * d, 0.15 * d, 0.42 * d, 0.5 * d, around);
    Colour skin = Median(around);
    if (skin.Luma() < 0.7 * cheeks.Luma()) skin = cheeks;
    const Colour lip = Lips(photo, f, d);

    // what stands out from the skin and from the lips
    Grid g(-0.65 * d, 0.65 * d, -0.28 * d, 0.28 * d, Grain(d));
    for (int j = 0; j < g.nv(); ++j)
        for (int i = 0; i < g.nu(); ++i) {
            const Colour c = photo.At(f.At(g.U(i), g.V(j)));
            g.Score(i, j) = std::min(Openness(c, skin.Luma(), Chroma(skin)), Openness(c, lip.Luma(), Chroma(lip)));
        }
    const double threshold = Threshold(g.scores());
    // nothing between the lips: a closed mouth on the placed face's line
    LipLines closed = placed;
    for (size_t k = 0; k < closed.upper.size(); ++k) closed.upper[k] = closed.lower[k] = (placed.upper[k] + placed.lower[k]) * 0.5;
    closed.teeth = closed.found = false;
    // the lips' edges are soft and the folds beside the mouth dark: strict first
    const auto fits = [&](const LipLines& m, double width, double u0, double u1) {
        const double v0 = Dot(m.corners[0] - f.origin, f.normal), v1 = Dot(m.corners[1] - f.origin, f.normal);
        return width >= 0.3 * d && width <= 1.2 * d && u0 <= -0.12 * d && u1 >= 0.12 * d && std::abs(v0 - v1) <= 0.2 * d;
    };
    LipLines out;
    Grid::Region r;
    if (!OpeningAround(g, f, d, threshold, {1.0, 0.75}, 0.12 * d, 0.4 * d, 0.15 * d, fits, out, r)) return closed;
    // teeth: light, less coloured than the skin, a good part of what shows
    size_t light = 0;
    for (int j = 0; j < g.nv(); ++j)
        for (int i = 0; i < g.nu(); ++i) {
            if (!r.inside[size_t(j * g.nu() + i)]) continue;
            const Colour c = photo.At(f.At(g.U(i), g.V(j)));
            if (c.Luma() > 0.85 * skin.Luma() && c.Saturation() < 0.8 * skin.Saturation()) ++light;
        }
    double tallest = 0;
    for (size_t k = 0; k < out.upper.size(); ++k) tallest = std::max(tallest, Length(out.lower[k] - out.upper[k]));
    out.teeth = light * 4 >= r.cells && tallest >= 0.05 * d;
    // a thin line: the lips meet along it
    if (!out.teeth && tallest < 0.07 * d)
        for (size_t k = 0; k < out.upper.size(); ++k) out.upper[k] = out.lower[k] = (out.upper[k] + out.lower[k]) * 0.5;
    return out;
}

// The chin below the mouth (the frame's origin): the colour down the middle of the face,
// each row the mean across a third of an eye distance; where the mean of a short stretch
// below differs most from that above it, the first such step going down that is at least
// a third as marked as the most marked one (the chin's shadow line before a dark collar).
ChinEdge FindChinEdge(const PhotoSampler& photo, const Frame& f, double d) {
    const double step = std::max(0.25, 0.01 * d), half = std::max(1.5, 0.04 * d);
    const double first = 0.3 * d, last = 1.55 * d;
    std::vector<Colour> rows;
    for (double v = first; v <= last; v += step) {
        Colour sum;
        constexpr int kAcross = 9;
        for (int i = 0; i < kAcross; ++i) sum = sum + photo.At(f.At((i - (kAcross - 1) / 2.0) / (kAcross - 1) * 0.34 * d, v));
        rows.push_back(sum * (1.0 / kAcross));
    }
    const int reach = std::max(1, int(std::lround(half / step)));
    const auto mean = [&](int from, int to) {
        Colour sum;
        for (int k = from; k < to; ++k) sum = sum + rows[size_t(k)];
        return sum * (1.0 / (to - from));
    };
    // the step at row k: between the rows just above it and those from it down
    std::vector<double> score(rows.size(), 0);
    for (int k = reach; k + reach <= int(rows.size()); ++k) score[size_t(k)] = Distance(mean(k - reach, k), mean(k, k + reach));
    const auto vOf = [&](double k) { return first + (k - 0.5) * step; };  // between row k - 1 and row k
    double peak = 0;
    for (size_t k = 0; k < score.size(); ++k)
        if (vOf(double(k)) >= 0.45 * d && vOf(double(k)) <= 1.4 * d) peak = std::max(peak, score[k]);
    ChinEdge out;
    if (peak < 12) return out;  // no edge there: a face running off the photo, or a chin like its surroundings
    for (size_t k = 1; k + 1 < score.size(); ++k) {
        const double v = vOf(double(k));
        if (v < 0.45 * d || v > 1.4 * d || score[k] < peak / 3 || score[k] < score[k - 1] || score[k] < score[k + 1]) continue;
        // the top of the step between its neighbours
        const double a = score[k - 1], b = score[k], c = score[k + 1], curve = a - 2 * b + c;
        const double off = curve < 0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
        out.at = f.At(0, vOf(double(k) + off));
        out.found = true;
        return out;
    }
    return out;
}

}  // namespace

FaceFeatures FeaturesOfVertices(const std::vector<Point>& p) {
    FaceFeatures out;
    for (int e = 0; e < 2; ++e) {
        EyeOpening& eye = out.eyes[size_t(e)];
        FromContours(ContourPoints(p, 2 * e), ContourPoints(p, 2 * e + 1), eye.corners, eye.upper, eye.lower);
    }
    if (out.eyes[1].corners[0].x < out.eyes[0].corners[0].x) std::swap(out.eyes[0], out.eyes[1]);
    FromContours(ContourPoints(p, 4), ContourPoints(p, 5), out.mouth.corners, out.mouth.upper, out.mouth.lower);
    return out;
}

FaceFeatures ScaledFeatures(const FaceFeatures& features, double sx, double sy) {
    FaceFeatures out = features;
    const auto scale = [&](auto& points) {
        for (Point& p : points) p = {p.x * sx, p.y * sy};
    };
    for (EyeOpening& e : out.eyes) scale(e.corners), scale(e.upper), scale(e.lower);
    scale(out.mouth.corners), scale(out.mouth.upper), scale(out.mouth.lower);
    out.chin.at = {out.chin.at.x * sx, out.chin.at.y * sy};
    return out;
}

FaceFeatures MeshFeatures(CShow& show, int width, int height) { return FeaturesOfVertices(VertexPixels(show, width, height)); }

namespace {

// The lips' lines and the chin's edge are looked for with the eyes this many pixels apart at
// most: a larger photo is looked at scaled down to that, so that what is found does not depend
// on how many pixels the photo gives the face (the finer grain of a camera photo, its skin
// pores, its teeth's edges and its noise would otherwise cut the soft lines between the lips
// differently at every size).
constexpr double kLipsEyeDistance = 96;

// The photo scaled down for the lips and the chin, with the landmarks in its pixels; sx and sy
// its pixels per photo pixel (1: the photo as it is, not copied).
struct LipsView {
    PhotoPixels photo;
    std::vector<uint8_t> rgb;  // the scaled copy, if any
    int width = 0, height = 0;
    Landmarks landmarks;
    double sx = 1, sy = 1;
    PhotoPixels Pixels() const { return rgb.empty() ? photo : PhotoPixels{width, height, rgb.data()}; }
};

LipsView ViewForLips(const PhotoPixels& photo, const Landmarks& l) {
    LipsView out{photo, {}, 0, 0, l};
    const double d = Length(l.rightEye - l.leftEye);
    if (!(d > kLipsEyeDistance) || photo.width <= 0 || photo.height <= 0 || !photo.rgb) return out;
    const int width = std::max(1, int(std::lround(photo.width * kLipsEyeDistance / d)));
    const int height = std::max(1, int(std::lround(photo.height * kLipsEyeDistance / d)));
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    if (!platform::image::ResizePixels(photo.rgb, photo.width, photo.height, "RGB", width, height, "RGB", rgb.data()))
        return out;  // looked for in the photo as it is
    out.rgb = std::move(rgb), out.width = width, out.height = height;
    out.sx = double(width) / photo.width, out.sy = double(height) / photo.height;
    const auto scale = [&](Point p) { return Point{p.x * out.sx, p.y * out.sy}; };
    out.landmarks = {scale(l.leftEye), scale(l.rightEye), scale(l.mouth)};
    return out;
}

}  // namespace

FaceFeatures FindFaceFeatures(const PhotoPixels& pixels, const Landmarks& l, const FaceFeatures& placed) {
    const PhotoSampler photo(pixels);
    Frame frame;
    double d = 0;
    if (!FaceFrame(l, l.mouth, frame, d) || pixels.width <= 0 || pixels.height <= 0 || !pixels.rgb) return placed;
    const Point axis = frame.axis, normal = frame.normal;
    FaceFeatures out = placed;
    // the skin of the cheeks under the eyes and of the nose between them
    std::vector<Colour> skin;
    const Point eyes[2] = {l.leftEye.x <= l.rightEye.x ? l.leftEye : l.rightEye,
                           l.leftEye.x <= l.rightEye.x ? l.rightEye : l.leftEye};
    for (const Point& e : eyes) Patch(photo, {e, axis, normal}, -0.12 * d, 0.12 * d, 0.3 * d, 0.42 * d, skin);
    Patch(photo, {(eyes[0] + eyes[1]) * 0.5, axis, normal}, -0.05 * d, 0.05 * d, 0, 0.1 * d, skin);
    const Colour skinColour = Median(skin);
    for (int e = 0; e < 2; ++e) out.eyes[size_t(e)] = FindEye(photo, {eyes[e], axis, normal}, d, skinColour, placed.eyes[size_t(e)]);
    // the lips and the chin in the view scaled for them, and back in the photo's pixels
    const LipsView view = ViewForLips(pixels, l);
    const PhotoSampler lips(view.Pixels());
    Frame mouthFrame;
    double lipsD = 0;
    if (!FaceFrame(view.landmarks, view.landmarks.mouth, mouthFrame, lipsD)) return out;
    FaceFeatures inView = ScaledFeatures(placed, view.sx, view.sy);
    inView.mouth = FindMouth(lips, mouthFrame, lipsD, skinColour, inView.mouth);
    inView.chin = FindChinEdge(lips, mouthFrame, lipsD);
    inView = ScaledFeatures(inView, 1 / view.sx, 1 / view.sy);
    out.mouth = inView.mouth, out.chin = inView.chin;
    return out;
}

ChinEdge FindChin(const PhotoPixels& pixels, const Landmarks& l) {
    Frame f;
    double d = 0;
    if (!FaceFrame(l, l.mouth, f, d) || pixels.width <= 0 || pixels.height <= 0 || !pixels.rgb) return {};
    const LipsView view = ViewForLips(pixels, l);
    if (!FaceFrame(view.landmarks, view.landmarks.mouth, f, d)) return {};
    FaceFeatures inView;
    inView.chin = FindChinEdge(PhotoSampler(view.Pixels()), f, d);
    return ScaledFeatures(inView, 1 / view.sx, 1 / view.sy).chin;
}

void FitOpenings(CShow& show, const FaceFeatures& features, int width, int height) {
    RKShape* f = show.FaceShape();
    if (!f) return;
    const std::vector<Point> at = VertexPixels(show, width, height);
    std::map<int, Point> target;  // face vertex -> where it goes, in pixels
    // a contour's vertices onto a line's corners and points, in order from the corner on the
    // left of the picture (a contour has as many vertices between its corners as a line
    // has points)
    const auto place = [&](int contour, const std::array<Point, 2>& corners, const auto& between) {
        const face::Contour& c = face::kContours[contour];
        std::vector<Point> line{corners[0]};
        line.insert(line.end(), between.begin(), between.end());
        line.push_back(corners[1]);
        const bool reversed = at[size_t(c.vertices[0])].x > at[size_t(c.vertices[c.count - 1])].x;
        for (int k = 0; k < c.count && size_t(c.count) == line.size(); ++k)
            target[c.vertices[k]] = line[size_t(reversed ? c.count - 1 - k : k)];
    };
    const auto meanX = [&](int contour) {
        double x = 0;
        for (const Point& p : ContourPoints(at, contour)) x += p.x;
        return x;
    };
    for (int e = 0; e < 2; ++e) {
        const int contour = 2 * e;
        const EyeOpening& eye = features.eyes[meanX(contour) <= meanX(2 * (1 - e)) ? 0 : 1];
        const bool firstIsUpper = MeanY(ContourPoints(at, contour)) <= MeanY(ContourPoints(at, contour + 1));
        place(contour, eye.corners, firstIsUpper ? eye.upper : eye.lower);
        place(contour + 1, eye.corners, firstIsUpper ? eye.lower : eye.upper);
    }
    // the mouth opens from one line: where the lower lip leaves the teeth, else the middle
    const LipLines& m = features.mouth;
    std::array<Point, 5> opening = m.lower;
    if (!m.teeth)
        for (size_t k = 0; k < opening.size(); ++k) opening[k] = (m.upper[k] + m.lower[k]) * 0.5;
    place(4, m.corners, opening);
    place(5, m.corners, opening);

    // the other vertices follow the moved ones they are near: the shifts of the moved ones
    // weighted by the inverse square of their distance, fading out over a fifth of the eye
    // distance from the nearest one
    std::vector<Point> from, shift;
    for (const auto& [v, p] : target) from.push_back(at[size_t(v)]), shift.push_back(p - at[size_t(v)]);
    const FaceFeatures mesh = FeaturesOfVertices(at);
    const Point eyeCentres[2] = {(mesh.eyes[0].corners[0] + mesh.eyes[0].corners[1]) * 0.5,
                                 (mesh.eyes[1].corners[0] + mesh.eyes[1].corners[1]) * 0.5};
    const double reach2 = std::pow(0.2 * Length(eyeCentres[1] - eyeCentres[0]), 2);
    for (int i = 0; i < f->vertexCount; ++i) {
        Point moved = at[size_t(i)];
        if (const auto t = target.find(i); t != target.end()) {
            moved = t->second;
        } else if (!from.empty()) {
            Point sum{0, 0};
            double weights = 0, nearest2 = 1e300;
            for (size_t k = 0; k < from.size(); ++k) {
                const Point d = at[size_t(i)] - from[k];
                const double d2 = std::max(Dot(d, d), 1e-6), w = 1 / (d2 * d2);
                sum = sum + shift[k] * w, weights += w, nearest2 = std::min(nearest2, d2);
            }
            moved = moved + sum * (std::exp(-nearest2 / reach2) / weights);
        }
        const Point s = SceneFromPixel(moved, width, height);
        f->vertices[i].x = float(s.x), f->vertices[i].y = float(s.y);
    }
}

Colour FindLipColour(const PhotoPixels& pixels, const Landmarks& l) {
    Frame f;
    double d = 0;
    if (!FaceFrame(l, l.mouth, f, d) || pixels.width <= 0 || pixels.height <= 0 || !pixels.rgb) return {};
    return Lips(PhotoSampler(pixels), f, d);
}

}  // namespace facerig
