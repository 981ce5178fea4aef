// The upper eyelids of a blink: the photo's own upper lid slides down over the eye. In each
// column the skin from the lid fold down to the upper lash line, lashes included, stretches
// down to where the lid's edge is at that moment; below the edge the eye stays as the frame
// shows it. The stretch eases in from nothing at the fold and at the lid's ends past the eye's
// corners, so nothing outside the eye moves. Spectacle rims and glints that cross the lid keep
// their place on top of it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/RKContext.h"
#include "render/RKShape.h"
#include "render/face/ScreenPixels.h"
#include "render/face/Show.h"

namespace {
// All lengths in eye distances (between the eyes' centres on the screen).
// The lid fold, where the moving skin starts, at most this high above the eye's centre: the
// skin above it never changes.
constexpr float kFold = 0.19f;
// The photo's lash line, where the lid's edge takes the photo from: this far above the
// opening's upper edge (at least half a pixel), so that an iris touching that edge stays out.
constexpr float kLashInset = 0.004f;
// Where the opening lies a little inside the eye, the lash line is looked for up to this far
// above it, over what is paler than the skin by kPaler, bluer than it (blue over red, for each
// level of brightness) by kBluer, or of another colour; never over what is darker than the
// skin by kEyeDarkest (lashes).
constexpr float kMostInset = 0.04f;
constexpr float kPaler = 8;
constexpr float kBluer = 0.08f;
constexpr float kEyeDarkest = 50;
// Shut, the lid's edge reaches this far below the opening's lower edge, over its outline, and
// on over what is not skin (the eye's white, an iris) up to kMostBelow.
constexpr float kBelowLower = 0.02f;
constexpr float kMostBelow = 0.06f;
// The rows just above the lash line whose dark is lashes, not something crossing the lid.
constexpr float kLashZone = 0.05f;
// Below the fold, what is darker than the skin this far down is left where it is.
constexpr float kFoldShoulder = 0.03f;
// The lash rim, the dark just above the lash line that comes down whole with the edge: darker
// than the skin above it by kRimDarker, as thick as in the middle columns (this far inside the
// opening, in its widths), at most kMostRim and kRimShare of the lid's skin.
constexpr float kRimDarker = 20;
constexpr float kRimAcross = 0.2f;
constexpr float kMostRim = 0.04f;
constexpr float kRimShare = 0.6f;
// The rows whose skin colour tells what is not skin, below the lower edge.
constexpr float kSkinWindow = 0.04f;
// The lid reaches past each corner of its opening by this part of the opening's width beyond
// the dark of the eye's corner, up to kMostPast (an opening found in a photo may stop short of
// where the eye ends, and the lash line's dark runs on to there: it comes down with the lid,
// not left standing at its end); that dark begins at most kDarkFrom past the corner. The lid's
// move fades in from its ends up to kFadeStart past the corners or the end of that dark,
// whichever is further (leaving half of kPastCorner to fade over), over the outer kFadeShare
// of that.
constexpr float kPastCorner = 0.3f;
constexpr float kMostPast = 0.5f;
constexpr float kDarkFrom = 0.15f;
// The lower edge and the shut edge are fitted to the opening and this far past its corners;
// the upper edge to the whole lid, held level past the corners, so that the lid's skin is
// taken from above the dark of the eye's corners (drawn down, it would hook up at the corners).
constexpr float kFitPast = 0.15f;
constexpr float kFadeStart = 0.03f;
constexpr float kFadeShare = 0.6f;
// The colours of the skin are taken over this part of the opening's width.
constexpr float kSmoothing = 0.18f;
// The opening's edges are smoothed along the lid over this part of its width, either side.
constexpr float kEdgeSmoothing = 0.08f;
// What is not skin (darker by kDarker levels of luma than the skin, lighter by kLighter, or of
// another colour kOtherColour apart in RGB).
constexpr float kDarker = 35;
constexpr float kLighter = 60;
constexpr float kOtherColour = 60;
// Something crossing the lid (a spectacle rim, a glint) stays where it is: a line darker or
// lighter by kLine levels than the skin either side of it, above the lash zone, and its
// continuation straight down, at least kCrossing long (a lash, a mole or a pore is shorter and
// moves with the lid).
constexpr float kLine = 30;
constexpr float kCrossing = 0.06f;
constexpr float kThick = 0.04f;  // at most this thick (its area at most its length times twice this)
constexpr float kLeastCrossingRows = 8;  // pixels of the lid's skin above its lashes to look for one in
constexpr float kAlong = 0.5f;      // lying along the lid, at least this part of its width long
// The lid's edge fades over as many rows as the photo's own lash line does above the eye's
// white (from a fifth to four fifths of the way, where it is kClearEdge levels or more), at
// least kEdgeSoft (and a pixel) and at most kMostSoft: a lid drawn down sharp over a soft photo
// looks cut out of it.
constexpr float kEdgeSoft = 0.006f;
constexpr float kMostSoft = 0.02f;
constexpr float kClearEdge = 30;
// The lid's stretch is greatest this far (as a power of the way) down from the fold.
constexpr float kEaseBend = 0.6f;
// A row moves at most this part of a row more than the row above it, so that the skin never
// folds over itself however far the edge comes down.
constexpr float kSteepest = 0.9f;
// Towards its ends the shut edge's reach below the lower edge narrows to this part, from this
// far (in the opening's widths) from its ends.
constexpr float kNarrowest = 0.3f;
constexpr float kNarrowing = 0.25f;
// The skin beside a corner, for telling the eye's dark there: this far above and below it.
constexpr float kBesideCorner = 0.1f;

// Points of a lid's edge: a point past each corner, the five contour points and the four
// points between them.
constexpr int kLidColumns = 2 * 5 - 1 + 2;

// The five points of a contour (x, y) from `p` (x, y, z per vertex), the points between
// them as the refined contours place them and a point past each corner on the line through
// the corners (the upper and the lower contour meet there).
void LidColumns(const float* p, const face::Contour& contour, float (*out)[2]) {
    float points[5][2], mids[4][2];
    for (int k = 0; k < 5; ++k) points[k][0] = p[3 * contour.vertices[k]], points[k][1] = p[3 * contour.vertices[k] + 1];
    CShow::ContourMidpoints(points, 5, mids);
    for (int k = 0; k < 5; ++k) out[2 * k + 1][0] = points[k][0], out[2 * k + 1][1] = points[k][1];
    for (int k = 0; k < 4; ++k) out[2 * k + 2][0] = mids[k][0], out[2 * k + 2][1] = mids[k][1];
    const float dx = points[4][0] - points[0][0], dy = points[4][1] - points[0][1];
    out[0][0] = points[0][0] - kPastCorner * dx, out[0][1] = points[0][1] - kPastCorner * dy;
    out[kLidColumns - 1][0] = points[4][0] + kPastCorner * dx, out[kLidColumns - 1][1] = points[4][1] + kPastCorner * dy;
}

float Luma(uint32_t c) { return 0.299f * float(c >> 16 & 255) + 0.587f * float(c >> 8 & 255) + 0.114f * float(c & 255); }

float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A colour as three floats and back.
struct Rgb {
    float c[3] = {0, 0, 0};
};
Rgb ToRgb(uint32_t p) { return {{float(p >> 16 & 255), float(p >> 8 & 255), float(p & 255)}}; }
uint32_t FromRgb(const Rgb& v) {
    uint32_t out = 0xFF000000u;
    for (int k = 0; k < 3; ++k) out |= uint32_t(std::lround(std::clamp(v.c[k], 0.0f, 255.0f))) << (16 - 8 * k);
    return out;
}

// Whether `p` is not the skin `skin`: darker than it (a lash line, an outline) or, with
// `otherColour`, of another colour (the eye's white, an iris).
bool NotSkin(const Rgb& p, const Rgb& skin, bool otherColour) {
    float apart = 0;
    for (int k = 0; k < 3; ++k) apart += (p.c[k] - skin.c[k]) * (p.c[k] - skin.c[k]);
    return Luma(FromRgb(p)) < Luma(FromRgb(skin)) - kDarker || (otherColour && apart > kOtherColour * kOtherColour);
}

// The height of a polyline (points sorted by x) at `x`, held at its ends.
float HeightAt(const float (*p)[2], float x) {
    if (x <= p[0][0]) return p[0][1];
    for (int c = 1; c < kLidColumns; ++c)
        if (x <= p[c][0]) {
            const float w = p[c][0] - p[c - 1][0];
            return w > 0 ? p[c - 1][1] + (x - p[c - 1][0]) / w * (p[c][1] - p[c - 1][1]) : p[c][1];
        }
    return p[kLidColumns - 1][1];
}

// Values along a lid replaced by the parabola that fits those in [from, to] best (least
// squares), carried on past them.
void FitParabola(std::vector<float>& v, int from, int to) {
    from = std::max(from, 0), to = std::min(to, int(v.size()) - 1);
    const int n = to - from + 1;
    if (n < 3) return;
    // in x from -1 to 1 over [from, to]: sums of x^k (k 0..4) and of v x^k (k 0..2)
    const auto xAt = [&](int i) { return 2.0 * (i - from) / (n - 1) - 1; };
    double sx[5] = {}, sv[3] = {};
    for (int i = from; i <= to; ++i) {
        const double x = xAt(i);
        double p = 1;
        for (int k = 0; k < 5; ++k) {
            if (k < 3) sv[k] += v[size_t(i)] * p;
            sx[k] += p;
            p *= x;
        }
    }
    // the normal equations, by Cramer's rule
    const auto det = [](const double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double a[3][3] = {{sx[0], sx[1], sx[2]}, {sx[1], sx[2], sx[3]}, {sx[2], sx[3], sx[4]}};
    const double whole = det(a);
    if (!(std::abs(whole) > 1e-9)) return;
    double c[3];
    for (int k = 0; k < 3; ++k) {
        double m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int q = 0; q < 3; ++q) m[r][q] = q == k ? sv[r] : a[r][q];
        c[k] = det(m) / whole;
    }
    for (int i = 0; i < int(v.size()); ++i) {
        const double x = xAt(i);
        v[size_t(i)] = float(c[0] + c[1] * x + c[2] * x * x);
    }
}

// Values along a lid smoothed: a box of `reach` either side, twice (held at the ends).
void Smooth(std::vector<float>& v, int reach) {
    const int n = int(v.size());
    std::vector<float> was;
    for (int pass = 0; pass < 2; ++pass) {
        was = v;
        for (int i = 0; i < n; ++i) {
            float sum = 0;
            for (int j = i - reach; j <= i + reach; ++j) sum += was[size_t(std::clamp(j, 0, n - 1))];
            v[size_t(i)] = sum / float(2 * reach + 1);
        }
    }
}

// Each value replaced by the least (`least`) or the greatest of those within `reach`.
void Extreme(std::vector<float>& v, int reach, bool least) {
    const std::vector<float> was = v;
    const int n = int(v.size());
    for (int i = 0; i < n; ++i)
        for (int j = std::max(i - reach, 0); j <= std::min(i + reach, n - 1); ++j)
            v[size_t(i)] = least ? std::min(v[size_t(i)], was[size_t(j)]) : std::max(v[size_t(i)], was[size_t(j)]);
}

// The skin's colour of a row band per column: of the pixels in rows [from, to) of the columns
// within `reach` of a column, the mean of those between the 25th and 90th per cent of
// brightness (a lash, a rim or a brow crossing the band is darker and drops out; a glint
// lighter). `from` and `to` are per column, relative to `x0`.
std::vector<Rgb> SkinAlong(const RKContext& cx, int x0, const std::vector<float>& from, const std::vector<float>& to,
                           int reach) {
    const int n = int(from.size());
    std::vector<std::vector<uint32_t>> columns(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int x = x0 + i;
        if (x < 0 || x >= cx.width) continue;
        for (int y = std::max(int(std::floor(from[size_t(i)])), 0); y < std::min(int(std::ceil(to[size_t(i)])), cx.height); ++y)
            columns[size_t(i)].push_back(cx.colorBuffer[size_t(y) * size_t(cx.width) + size_t(x)]);
    }
    std::vector<Rgb> out(static_cast<size_t>(n));
    std::vector<std::pair<float, uint32_t>> near;
    for (int i = 0; i < n; ++i) {
        near.clear();
        for (int j = std::max(i - reach, 0); j <= std::min(i + reach, n - 1); ++j)
            for (uint32_t p : columns[size_t(j)]) near.emplace_back(Luma(p), p);
        if (near.empty()) continue;
        std::sort(near.begin(), near.end());
        const size_t a = near.size() * 25 / 100, b = std::max(near.size() * 90 / 100, a + 1);
        Rgb sum;
        for (size_t k = a; k < b; ++k) {
            const Rgb v = ToRgb(near[k].second);
            for (int c = 0; c < 3; ++c) sum.c[c] += v.c[c] / float(b - a);
        }
        out[size_t(i)] = sum;
    }
    return out;
}
// How far `p` is not the skin `skin`: 1 or more when it is darker by kDarker, lighter by
// kLighter or of another colour by kOtherColour (its brightness aside); `colour` false looks
// at its brightness only.
float Foreign(const Rgb& p, const Rgb& skin, bool colour) {
    const float darker = Luma(FromRgb(skin)) - Luma(FromRgb(p));
    float apart = 0;
    for (int k = 0; k < 3; ++k) apart += (p.c[k] - skin.c[k] + darker) * (p.c[k] - skin.c[k] + darker);
    const float bright = std::max(darker / kDarker, -darker / kLighter);
    return colour ? std::max(bright, std::sqrt(apart) / kOtherColour) : bright;
}

// How much of its move a row of the lid takes, from 0 at the fold (t 0) to 1 at the lash rim's
// top (t 1), easing in and out; it stretches the skin below the fold the most, where it is
// plainest, and the lashes least.
float LidEase(float t) { return SmoothStep(std::pow(std::clamp(t, 0.0f, 1.0f), kEaseBend)); }
// Its steepest slope.
const float kEaseSteepest = [] {
    float most = 0;
    for (int q = 0; q < 256; ++q) most = std::max(most, 256 * (LidEase(float(q + 1) / 256) - LidEase(float(q) / 256)));
    return most;
}();

// A box of the frame's pixels, copied out.
struct Patch {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<uint32_t> px;
    bool Has(int x, int y) const { return x >= x0 && y >= y0 && x < x0 + w && y < y0 + h; }
    size_t Index(int x, int y) const { return size_t(y - y0) * size_t(w) + size_t(x - x0); }
    uint32_t At(int x, int y) const { return px[Index(x, y)]; }
    // column x at row position `row` (pixel centres at whole rows plus a half), between rows
    uint32_t Between(int x, float row) const {
        const float f = std::clamp(row - 0.5f, float(y0), float(y0 + h - 1));
        const int a = int(std::floor(f)), b = std::min(a + 1, y0 + h - 1);
        return face::Blend(At(x, a), At(x, b), f - float(a));
    }
};

// What crosses the lid and keeps its place (a spectacle rim, a glint), per pixel of `frame`
// from 0 (the lid's own skin, moving) to 1: the lines between the fold and the lash zone's top
// (of `columns` columns from x0), at least `least` pixels long and at most `thick` thick (a
// lash, a mole or a pore is shorter, a shadow's edge no line: they move with the lid; lying
// along the lash line where it meets the lash zone, it is the lashes), a line that runs down
// carried on along its way across the lash zone and the eye down to `bottom`. A soft border
// of a pixel.
std::vector<float> Crossing(const Patch& frame, int x0, int columns, const std::vector<float>& fold,
                            const std::vector<float>& lashZone, const std::vector<float>& bottom, float least, float thick) {
    const int w = frame.w, h = frame.h, r = int(std::ceil(thick)) + 1;
    const auto luma = [&](int x, int y) {
        return Luma(frame.At(std::clamp(x, frame.x0, frame.x0 + w - 1), std::clamp(y, frame.y0, frame.y0 + h - 1)));
    };
    // how far a pixel is a line: darker (or lighter) than the pixels either side of it, across
    // the line, than the nearer of them, in kLine levels; `upright` only lines that run down
    const auto line = [&](int x, int y, bool upright) {
        const float here = luma(x, y);
        float most = 0;
        for (const auto& [u, v] : {std::pair{1, 0}, std::pair{1, 1}, std::pair{1, -1}, std::pair{0, 1}}) {
            if (upright && v == 1 && u == 0) continue;
            const float a = luma(x - u * r, y - v * r), b = luma(x + u * r, y + v * r);
            most = std::max({most, std::min(a, b) - here, here - std::max(a, b)});
        }
        return most / kLine;
    };
    std::vector<uint8_t> foreign(size_t(w) * size_t(h), 0);
    std::vector<float> measure(foreign.size(), 0.0f);
    for (int y = frame.y0; y < frame.y0 + h; ++y)
        for (int i = 0; i < columns; ++i) {
            const int x = x0 + i;
            if (!frame.Has(x, y)) continue;
            const float py = float(y) + 0.5f;
            if (py < fold[size_t(i)] || py > bottom[size_t(i)] + 1) continue;
            const size_t at = frame.Index(x, y);
            if (py >= lashZone[size_t(i)]) continue;
            measure[at] = line(x, y, false);
            foreign[at] = measure[at] >= 1;
        }
    // patches (eight neighbours), kept when long and thin enough
    std::vector<float> out(foreign.size(), 0.0f);
    std::vector<int> label(foreign.size(), -1), stack, members;
    for (size_t start = 0; start < foreign.size(); ++start) {
        if (!foreign[start] || label[start] >= 0) continue;
        stack.assign(1, int(start));
        members.clear();
        label[start] = int(start);
        int lx = w, ly = h, hx = -1, hy = -1;
        bool atLashes = false;
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            members.push_back(k);
            const int x = k % w, y = k / w;
            const size_t column = size_t(std::clamp(frame.x0 + x - x0, 0, int(lashZone.size()) - 1));
            atLashes = atLashes || float(frame.y0 + y) + 2 >= lashZone[column];
            lx = std::min(lx, x), hx = std::max(hx, x), ly = std::min(ly, y), hy = std::max(hy, y);
            for (int v = std::max(y - 1, 0); v <= std::min(y + 1, h - 1); ++v)
                for (int u = std::max(x - 1, 0); u <= std::min(x + 1, w - 1); ++u) {
                    const size_t q = size_t(v) * size_t(w) + size_t(u);
                    if (foreign[q] && label[q] < 0) label[q] = int(start), stack.push_back(int(q));
                }
        }
        const float length = float(std::max(hx - lx, hy - ly) + 1);
        // (it crosses the lid: it comes from above the fold, where it goes on, or runs along
        // much of the lid; a mole or a spot lies inside it)
        bool enters = false;
        for (const int k : members)
            if (k / w == ly) {
                bool rows[2] = {false, false};
                for (int u = k % w - 2; u <= k % w + 2; ++u)
                    for (int v = 1; v <= 2; ++v) rows[v - 1] = rows[v - 1] || line(frame.x0 + u, frame.y0 + ly - v, false) >= 1;
                enters = enters || (rows[0] && rows[1]);
            }
        if (length < least || float(members.size()) > 2 * thick * length ||
            !(enters || float(hx - lx + 1) >= kAlong * float(columns)))
            continue;
        for (const int k : members) out[size_t(k)] = 1;
        // one that runs down goes on along its way (from the middles of its rows in its lower
        // two thirds: where it meets the fold it may join a crease) over the lash zone and the
        // eye, as thick as it is
        if (!(enters && atLashes)) continue;
        std::vector<double> sumX(size_t(hy - ly + 1), 0.0), countX(sumX.size(), 0.0);
        for (const int k : members) sumX[size_t(k / w - ly)] += k % w, countX[size_t(k / w - ly)] += 1;
        double sy = 0, sx = 0, syy = 0, sxy = 0, rows = 0;
        std::vector<double> widths;
        for (int y = ly + (hy - ly) / 3; y <= hy; ++y) {
            const size_t r = size_t(y - ly);
            if (countX[r] <= 0) continue;
            const double x = sumX[r] / countX[r];
            sy += y, sx += x, syy += double(y) * y, sxy += double(y) * x, rows += 1;
            widths.push_back(countX[r]);
        }
        if (rows < 2) continue;
        const double slope = (rows * sxy - sy * sx) / std::max(rows * syy - sy * sy, 1e-9), mx = (sx - slope * sy) / rows;
        std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2), widths.end());
        const double half = std::max(widths[widths.size() / 2] / 2, 0.75);
        for (int y = hy + 1; y < h; ++y) {
            const double along = mx + slope * y;
            for (int x = std::max(int(std::floor(along - half)), 0); x <= std::min(int(std::ceil(along + half)), w - 1); ++x) {
                const int i = frame.x0 + x - x0;
                if (i < 0 || i >= columns || float(frame.y0 + y) + 0.5f > bottom[size_t(i)] + 1) continue;
                const size_t at = size_t(y) * size_t(w) + size_t(x);
                out[at] = std::max(out[at], float(std::clamp(half + 0.5 - std::abs(double(x) - along), 0.0, 1.0)));
            }
        }
    }
    // the soft border: a neighbour keeps as much as it is unlike the skin
    const std::vector<float> kept = out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = size_t(y) * size_t(w) + size_t(x);
            if (kept[at] > 0 || !(measure[at] > 0)) continue;
            bool near = false;
            for (int v = std::max(y - 1, 0); v <= std::min(y + 1, h - 1); ++v)
                for (int u = std::max(x - 1, 0); u <= std::min(x + 1, w - 1); ++u) near = near || kept[size_t(v) * size_t(w) + size_t(u)] > 0;
            if (near) out[at] = std::clamp(measure[at], 0.0f, 1.0f);
        }
    return out;
}

// The frame with what crosses the lid (`keep` above 0) painted over by the pixels around it:
// across it, along its row or its column, whichever way it is thinner.
Patch WithoutCrossing(const Patch& frame, const std::vector<float>& keep) {
    Patch out = frame;
    const int w = frame.w, h = frame.h;
    const auto clear = [&](int x, int y) { return keep[size_t(y) * size_t(w) + size_t(x)] <= 0; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (clear(x, y)) continue;
            int l = x, r = x, u = y, d = y;
            while (l >= 0 && !clear(l, y)) --l;
            while (r < w && !clear(r, y)) ++r;
            while (u >= 0 && !clear(x, u)) --u;
            while (d < h && !clear(x, d)) ++d;
            const bool across = l >= 0 && r < w, down = u >= 0 && d < h;
            if (!across && !down) continue;
            const bool row = across && (!down || r - l <= d - u);
            const uint32_t a = row ? frame.px[size_t(y) * size_t(w) + size_t(l)] : frame.px[size_t(u) * size_t(w) + size_t(x)];
            const uint32_t b = row ? frame.px[size_t(y) * size_t(w) + size_t(r)] : frame.px[size_t(d) * size_t(w) + size_t(x)];
            const float t = row ? float(x - l) / float(r - l) : float(y - u) / float(d - u);
            out.px[size_t(y) * size_t(w) + size_t(x)] = face::Blend(a, b, t);
        }
    return out;
}
// How soft a lid's edge is drawn to be as soft as the photo's lash line (`lash` per column
// of `frame` from x0, its rim `rim` thick above it) where it meets the eye below it, in the
// columns `use` picks: half the rows its luma takes from the darkest of the rim to the
// lightest just below, a fifth to four fifths of the way, in the middle such column.
template <class Use>
float LashLineSoftness(const Patch& frame, int x0, const std::vector<float>& lash, float rim, float d, Use use) {
    std::vector<float> widths;
    std::vector<float> column;
    for (int i = 0; i < int(lash.size()); ++i) {
        const int x = x0 + i;
        if (!use(x)) continue;
        const int from = std::max(int(std::floor(lash[size_t(i)] - rim - kMostRim * d)), frame.y0);
        const int to = std::min(int(std::ceil(lash[size_t(i)] + 2 * kMostRim * d)), frame.y0 + frame.h - 1);
        if (to - from < 3) continue;
        column.clear();
        for (int y = from; y <= to; ++y) column.push_back(Luma(frame.At(x, y)));
        // the darkest row down to the lash line, then the lightest below it
        const int reachDark = std::clamp(int(std::lround(lash[size_t(i)] + kMostRim * d)) - from, 1, int(column.size()) - 1);
        const int dark = int(std::min_element(column.begin(), column.begin() + reachDark) - column.begin());
        const int light = int(std::max_element(column.begin() + dark, column.end()) - column.begin());
        const float low = column[size_t(dark)], high = column[size_t(light)];
        if (!(high - low >= kClearEdge)) continue;
        // where it passes a level, between rows
        const auto passes = [&](float level) {
            for (int y = dark + 1; y <= light; ++y)
                if (column[size_t(y)] >= level)
                    return float(y - 1) + (level - column[size_t(y - 1)]) / std::max(column[size_t(y)] - column[size_t(y - 1)], 1e-3f);
            return float(light);
        };
        widths.push_back(passes(low + 0.8f * (high - low)) - passes(low + 0.2f * (high - low)));
    }
    float width = 0;
    if (!widths.empty()) {
        std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2), widths.end());
        width = widths[widths.size() / 2];
    }
    // a linear fade over 2 soft rows goes from a fifth to four fifths in 1.2 soft
    return std::clamp(width / 1.2f, std::max(kEdgeSoft * d, 0.5f), std::max(kMostSoft * d, 0.5f));
}
}  // namespace

void CShow::DrawLids() {
    CMeshMorph* morph = morphs_[0];
    RKShape* f = FaceShape();
    RKContext* cx = context_;
    if (lidClosure_ <= 0 || !cx || !cx->colorBuffer || !morph || !f || f->vertexCount < 114) return;
    const face::ScreenMap map(*cx);
    std::vector<float> posed(size_t(f->vertexCount) * 3);
    for (int i = 0; i < f->vertexCount; ++i)
        posed[3 * size_t(i)] = f->vertices[i].x, posed[3 * size_t(i) + 1] = f->vertices[i].y, posed[3 * size_t(i) + 2] = 0;
    // the eyes' centres on the screen and their distance
    float centre[2][2] = {};  // the right eye's, then the left's
    for (int eye = 0; eye < 2; ++eye) {
        const int* ring = eye == 0 ? face::kRightEyeRing : face::kLeftEyeRing;
        float x = 0, y = 0;
        for (int k = 0; k < 8; ++k) x += posed[3 * size_t(ring[k])] / 8, y += posed[3 * size_t(ring[k]) + 1] / 8;
        map.At(x, y, 0, &centre[eye][0], &centre[eye][1]);
    }
    // Positions far off the screen (a face pulled out of shape) draw no lid: its spans of
    // pixels would not fit in an int.
    const float far = 4.0f * float(std::max(cx->width, cx->height));
    const auto near = [far](float v) { return std::isfinite(v) && std::abs(v) < far; };
    const float d = std::hypot(centre[1][0] - centre[0][0], centre[1][1] - centre[0][1]);
    if (!(d > 4) || !near(d)) return;
    const float shut = float(lidClosure_) / 256;
    for (int eye = 0; eye < 2; ++eye) {
        float upper[kLidColumns][2], lower[kLidColumns][2];
        LidColumns(posed.data(), face::kContours[2 * eye], upper);
        LidColumns(posed.data(), face::kContours[2 * eye + 1], lower);
        bool onScreen = near(centre[eye][0]) && near(centre[eye][1]);
        for (auto* line : {upper, lower})
            for (int c = 0; c < kLidColumns; ++c) {
                map.At(line[c][0], line[c][1], 0, &line[c][0], &line[c][1]);
                onScreen = onScreen && near(line[c][0]) && near(line[c][1]);
            }
        if (!onScreen) continue;
        // from the left corner to the right one on the screen
        if (upper[kLidColumns - 1][0] < upper[0][0])
            for (int c = 0; c < kLidColumns / 2; ++c)
                std::swap(upper[c], upper[kLidColumns - 1 - c]), std::swap(lower[c], lower[kLidColumns - 1 - c]);
        for (auto* line : {upper, lower})
            for (int c = 1; c < kLidColumns; ++c) line[c][0] = std::max(line[c][0], line[c - 1][0]);
        const float cornerLeft = upper[1][0], cornerRight = upper[kLidColumns - 2][0];
        const float width = cornerRight - cornerLeft;  // the opening's
        if (!(width > 1)) continue;
        // the lid reaches on past a corner over the dark of the eye's corner in the photo (an
        // opening fitted to a photo may stop short of it)
        float darkPast[2] = {0, 0};  // how far past the left and the right corner the eye's dark runs on, across
        for (const int end : {0, kLidColumns - 1}) {
            const int corner = end == 0 ? 1 : kLidColumns - 2;
            const float cx0 = upper[corner][0], cy0 = upper[corner][1];
            const float dx = (upper[end][0] - cx0) / (kPastCorner * width), dy = (upper[end][1] - cy0) / (kPastCorner * width);
            const auto at = [&](float t, float rise) {
                const int x = int(cx0 + t * dx), y = int(cy0 + t * dy - rise);
                return x >= 0 && y >= 0 && x < cx->width && y < cx->height ? ToRgb(cx->colorBuffer[size_t(y) * size_t(cx->width) + size_t(x)]) : Rgb{};
            };
            // the skin above or below the corner, whichever is lighter
            const Rgb over = at(0, kBesideCorner * d), under = at(0, -kBesideCorner * d);
            const Rgb skinThere = Luma(FromRgb(over)) > Luma(FromRgb(under)) ? over : under;
            const auto eyeThere = [&](const Rgb& p) { return NotSkin(p, skinThere, true); };
            // (the dark may begin a little past the corner: the opening's corner may lie on the
            // eye's white, in shadow there as pale as the skin)
            const auto dark = [&](float t) { return eyeThere(at(t, -1)) || eyeThere(at(t, 0)) || eyeThere(at(t, 1)); };
            float past = 0;
            while (past < kDarkFrom * width && !dark(past)) past += 1;
            if (!dark(past)) past = 0;
            while (past < kMostPast * width && dark(past)) past += 1;
            const float reach = std::clamp(past + kPastCorner * width / 2, kPastCorner * width, kMostPast * width);
            upper[end][0] = lower[end][0] = cx0 + reach * dx, upper[end][1] = lower[end][1] = cy0 + reach * dy;
            darkPast[end == 0 ? 0 : 1] = std::min(past, reach - kPastCorner * width / 2) * std::abs(dx);
        }
        const float left = upper[0][0], right = upper[kLidColumns - 1][0];
        // how far inside the opening a screen column lies, in its widths (less than 0 past a corner)
        const auto inside = [&](int x) { return std::min(float(x) + 0.5f - cornerLeft, cornerRight - float(x) - 0.5f) / width; };
        // how much of the lid's move a column takes: all of it from a little past the corners
        // and over their dark, fading to none at the lid's ends
        const auto strength = [&](int x) {
            const float px = float(x) + 0.5f, fadeLeft = std::max(kFadeStart * width, darkPast[0]), fadeRight = std::max(kFadeStart * width, darkPast[1]);
            if (px < cornerLeft - fadeLeft) return SmoothStep((px - left) / std::max(kFadeShare * (cornerLeft - fadeLeft - left), 1.0f));
            if (px > cornerRight + fadeRight) return SmoothStep((right - px) / std::max(kFadeShare * (right - cornerRight - fadeRight), 1.0f));
            return 1.0f;
        };
        const int x0 = std::max(int(std::floor(left)), 0), x1 = std::min(int(std::ceil(right)), cx->width - 1);
        if (x0 > x1) continue;
        const int n = x1 - x0 + 1;
        const size_t count = static_cast<size_t>(n);
        // per column: the opening's edges as smooth arcs (a contour fitted to a photo has kinks
        // that would bend the lid's edge)
        const int fitFrom = int(std::floor(cornerLeft - kFitPast * width)) - x0, fitTo = int(std::ceil(cornerRight + kFitPast * width)) - x0;
        std::vector<float> up(count), low(count);
        for (int i = 0; i < n; ++i) {
            const float x = float(x0 + i) + 0.5f;
            up[size_t(i)] = HeightAt(upper, x), low[size_t(i)] = std::max(HeightAt(lower, x), up[size_t(i)]);
        }
        FitParabola(up, 0, n - 1);
        FitParabola(low, fitFrom, fitTo);
        const float cy = centre[eye][1], window = std::max(kSkinWindow * d, 2.0f);
        const int reach = std::max(int(std::lround(kSmoothing * width / 2)), 1);
        // the shut edge: below the lower edge by a little, and on down over what is not skin
        // (the eye's white, an iris: an eye larger than its opening)
        std::vector<float> underFrom(count), underTo(count);
        for (size_t i = 0; i < count; ++i) underFrom[i] = low[i] + kMostBelow * d, underTo[i] = underFrom[i] + 2 * window;
        const std::vector<Rgb> skinUnder = SkinAlong(*cx, x0, underFrom, underTo, reach);
        std::vector<float> full(count);
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i;
            const float along = (float(x) + 0.5f - left) / (right - left), arch = std::max(4 * along * (1 - along), 0.5f);
            const float narrow = std::clamp((inside(x) + kPastCorner) / kNarrowing, kNarrowest, 1.0f);
            const float lowest = low[size_t(i)] + kMostBelow * arch * d, most = low[size_t(i)] + kBelowLower * narrow * d;
            int y = int(std::ceil(most));
            while (float(y) < lowest && y + 1 < cx->height &&
                   NotSkin(ToRgb(cx->colorBuffer[size_t(y + 1) * size_t(cx->width) + size_t(x)]), skinUnder[size_t(i)], true))
                ++y;
            full[size_t(i)] = std::max(float(y), most);
        }
        const int edgeReach = std::max(int(std::lround(kEdgeSmoothing * width)), 1);
        Extreme(full, std::max(int(kSmoothing * width / 4), 1), false);
        // one smooth arc, as low as the lowest of it inside the corners (a kinked edge draws the
        // lash line in steps)
        {
            std::vector<float> arc = full;
            FitParabola(arc, fitFrom, fitTo);
            float below = 0;
            for (int i = 0; i < n; ++i)
                if (inside(x0 + i) > 0) below = std::max(below, full[size_t(i)] - arc[size_t(i)]);
            for (size_t k = 0; k < count; ++k) full[k] = arc[k] + below;
        }
        Smooth(full, edgeReach);
        // the fold runs along the upper edge, as high above its highest point as the fold lies
        // there; the photo's lash line just above the edge; the edge at this closure
        const float highest = *std::min_element(up.begin(), up.end());
        const float band = std::max(highest - (cy - kFold * d), 1.0f), inset = std::max(kLashInset * d, 0.5f);
        std::vector<float> fold(count), lash(count), edge(count), zone(count), bottom(count);
        for (size_t k = 0; k < count; ++k) fold[k] = up[k] - band, zone[k] = std::max(up[k] - kLashZone * d, fold[k] + 1);
        // (an opening fitted a little inside the eye: the lash line lies above its white and
        // its iris, which are of another colour than the skin, or lighter, where lashes are dark)
        const std::vector<Rgb> skin = SkinAlong(*cx, x0, fold, zone, reach);
        for (int i = 0; i < n; ++i) {
            const size_t k = size_t(i);
            const float skinLuma = Luma(FromRgb(skin[k]));
            int y = int(std::floor(up[k] - inset));
            while (float(y) > up[k] - kMostInset * d && y > 0) {
                const Rgb p = ToRgb(cx->colorBuffer[size_t(y) * size_t(cx->width) + size_t(x0 + i)]);
                const float darker = skinLuma - Luma(FromRgb(p)), light = std::max(Luma(FromRgb(p)), 1.0f);
                const float bluer = (p.c[2] - p.c[0]) / light - (skin[k].c[2] - skin[k].c[0]) / std::max(skinLuma, 1.0f);
                if (!(darker < kEyeDarkest && (darker < -kPaler || bluer > kBluer || Foreign(p, skin[k], true) >= 1))) break;
                --y;
            }
            lash[k] = up[k] - (float(y) + 0.5f);
        }
        // the fold comes down below what is darker than the skin just under it (the soft edge
        // of a rim or a brow lying on the fold would be drawn out into streaks)
        for (int i = 0; i < n; ++i) {
            const size_t k = size_t(i);
            const float skinLuma = Luma(FromRgb(skin[k]));
            int y = int(std::floor(fold[k]));
            while (float(y) < fold[k] + kFoldShoulder * d && y + 1 < cx->height &&
                   Luma(cx->colorBuffer[size_t(y) * size_t(cx->width) + size_t(x0 + i)]) < skinLuma - kRimDarker / 2)
                ++y;
            fold[k] = std::max(fold[k], float(y));
        }
        // one lash line along the opening, as far above it as over most of the eye's white
        // (an iris in the middle reaches up to the lashes)
        std::vector<float> above;
        for (int i = 0; i < n; ++i)
            if (inside(x0 + i) >= kRimAcross) above.push_back(lash[size_t(i)]);
        float lift = inset;
        if (!above.empty()) {
            const auto at = above.begin() + std::ptrdiff_t(above.size() * 3 / 4);
            std::nth_element(above.begin(), at, above.end());
            lift = std::max(*at + 0.5f, inset);
        }
        for (size_t k = 0; k < count; ++k) {
            lash[k] = std::max(up[k] - lift, fold[k] + 1);
            full[k] = std::max(full[k], lash[k]);
            edge[k] = lash[k] + strength(x0 + int(k)) * shut * (full[k] - lash[k]);
            zone[k] = std::max(lash[k] - kLashZone * d, fold[k] + 1);
            bottom[k] = std::max(edge[k], lash[k]);
        }
        // the frame around the lid as drawn so far
        Patch frame;
        frame.x0 = x0, frame.w = n;
        frame.y0 = std::max(int(std::floor(*std::min_element(fold.begin(), fold.end()))) - 4, 0);
        frame.h = std::min(int(std::ceil(*std::max_element(full.begin(), full.end()) + kMostSoft * d)) + 3, cx->height) - frame.y0;
        if (frame.h <= 0) continue;
        frame.px.resize(size_t(frame.w) * size_t(frame.h));
        for (int y = 0; y < frame.h; ++y)
            std::copy_n(cx->colorBuffer + size_t(frame.y0 + y) * size_t(cx->width) + size_t(x0), n, frame.px.begin() + std::ptrdiff_t(y) * n);
        // what crosses the lid keeps its place; the skin that slides down is the lid's own
        // (where the lid's skin above its lashes is only a few pixels high, a line crossing it
        // cannot be told from a crease or a mole: it slides with the skin, and a rim running
        // down, as rims do there, stays in its columns)
        std::vector<float> keep(frame.px.size(), 0.0f);
        if (band - kLashZone * d >= kLeastCrossingRows)
            keep = Crossing(frame, x0, n, fold, zone, bottom, kCrossing * d, std::max(kThick * d, 2.0f));
        const Patch lid = WithoutCrossing(frame, keep);
        // the lash rim: the dark above the lash line, as thick as the middle of the lid has it
        std::vector<float> rims;
        for (int i = 0; i < n; ++i) {
            const size_t k = size_t(i);
            if (inside(x0 + i) < kRimAcross) continue;
            const float skinLuma = Luma(FromRgb(skin[k]));
            int y = std::min(int(std::floor(lash[k] - 0.5f)), frame.y0 + frame.h - 1);
            while (float(y) > fold[k] + 1 && y > frame.y0 && Luma(lid.At(x0 + i, y)) < skinLuma - kRimDarker) --y;
            rims.push_back(lash[k] - float(y + 1));
        }
        float rim = 0;
        if (!rims.empty()) {
            std::nth_element(rims.begin(), rims.begin() + std::ptrdiff_t(rims.size() / 2), rims.end());
            rim = std::clamp(rims[rims.size() / 2], 0.0f, kMostRim * d);
        }
        // the lid slid down over the frame, under what crosses it; its edge as soft as the
        // photo's own lash line
        const float soft = LashLineSoftness(frame, x0, lash, rim, d, [&](int x) { return inside(x) >= kRimAcross; });
        for (int i = 0; i < n; ++i) {
            const size_t k = size_t(i);
            const int x = x0 + i;
            const float top = fold[k], e = edge[k], move = e - lash[k], span = e - std::min(rim, kRimShare * (lash[k] - top)) - top;
            if (!(move > 0.01f) || !(span > 0)) continue;
            // each row's move eases in from none at the fold to the whole at the lash rim's top,
            // and the rim comes down whole with the edge; never so steep that a row passes the next
            const float ease = std::clamp((kEaseSteepest - kSteepest * span / move) / (kEaseSteepest - 1), 0.0f, 1.0f);
            for (int y = std::max(int(std::floor(top)), frame.y0); y <= std::min(int(std::ceil(e + soft)), frame.y0 + frame.h - 1); ++y) {
                const float py = float(y) + 0.5f;
                const float cover = std::clamp((e - py) / (2 * soft) + 0.5f, 0.0f, 1.0f);  // how much of the pixel the lid covers
                if (py < top || !(cover > 0)) continue;
                const float t = std::clamp((py - top) / span, 0.0f, 1.0f), share = (1 - ease) * LidEase(t) + ease * t;
                const size_t at = frame.Index(x, y);
                const uint32_t p = face::Blend(frame.px[at], lid.Between(x, std::min(py - move * share, lash[k])), cover);
                cx->colorBuffer[size_t(y) * size_t(cx->width) + size_t(x)] = face::Blend(p, frame.px[at], keep[at]);
            }
        }
    }
}

