// The upper eyelids of a blink, filled in on the drawn frame: a smooth lid in the colours of
// the skin just above and just below the eye, a little darker towards its edge, a thin lash
// line along the edge, its corners and borders fading into the photo.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render/RKContext.h"
#include "render/RKShape.h"
#include "render/face/ScreenPixels.h"
#include "render/face/Show.h"

namespace {
// All lengths in eye distances (between the eyes' centres on the screen).
// The lid reaches this far above the opening's upper edge, over the photo's upper lash line
// and the dark outline of the eye; never further, so the skin up to the fold stays the photo's.
constexpr float kLashBand = 0.05f;
// Towards its ends the lid narrows to this part of its reach over and under the opening, from
// this far (in the opening's widths) from its ends.
constexpr float kNarrowest = 0.3f;
constexpr float kNarrowing = 0.25f;
// Shut, the lid reaches this far below the opening's lower edge, over its outline.
constexpr float kBelowLower = 0.025f;
// The rows whose skin colours the lid: this high above its top and below its shut edge.
constexpr float kSkinWindow = 0.04f;
// The lid reaches past each corner of its opening by at least this part of the opening's width,
// and on over the dark of the eye's corner up to the most (an opening found in a photo may stop
// short of where the eye ends); it fades into the photo from its ends up to kFadeStart past the
// corners, over the outer kFadeShare of that.
constexpr float kPastCorner = 0.15f;
constexpr float kMostPast = 0.35f;
constexpr float kFadeStart = 0.03f;
constexpr float kFadeShare = 0.6f;  // of the reach from its end towards kFadeStart
// The skin colours are smoothed along the lid over this part of the opening's width, so that
// a lash, a spectacle rim or a brow in the rows sampled does not become a streak.
constexpr float kSmoothing = 0.18f;
// The lid is the upper lid's skin; towards its shut edge it takes up to this share of the
// lower lid's brightness (not its hue: the skin under an eye is often bluer).
constexpr float kLowerShare = 0.35f;
// The lid's shading: this much darker at its edge, where it turns under.
constexpr float kEdgeShade = 0.06f;
// The lash line along the edge: this thick (at least a pixel) in its middle, tapering towards
// the corners, and this much of the way from the skin to the photo's darkest lash colour.
constexpr float kLashThickness = 0.025f;
constexpr float kLashStrength = 0.45f;
// Farthest the lid reaches over what is not skin (darker by kDarker levels of luma than the skin
// below the fold or under the eye, or of another colour): above the upper edge and below the
// lower one; and the fold, above the eye's centre.
constexpr float kMostAbove = 0.1f;
constexpr float kMostBelow = 0.06f;
constexpr float kDarker = 35;
constexpr float kOtherColour = 60;  // apart in RGB
constexpr float kFold = 0.19f;
// The opening's edges are smoothed along the lid over this part of its width, either side.
constexpr float kEdgeSmoothing = 0.08f;
// The lid's tone moves this share of the way to that of the photo's upper lid (lashes and
// shadow included) across the middle of the opening (this far either side of it), but never
// darker than this part of the skin's.
constexpr float kToneShare = 0.35f;
constexpr float kLidBottom = 0.06f;  // the upper lid's lowest row above the eye's centre
constexpr float kToneAcross = 0.3f;
constexpr float kLeastTone = 0.7f;
// The lid's top border melts into the photo over this many pixels.
constexpr float kBorderPixels = 2.5f;
// At its top the lid has the colour of the photo just above it (what is left there of the lash
// line and the shadow over the eye, but no darker than kRingLeast of the lid's skin), and the
// lid's own colour this far below.
constexpr float kRingRows = 2;
constexpr float kRingLeast = 0.8f;
constexpr float kRingFade = 0.07f;
// The lid carries the fine texture of the skin above it: the rows from kGrainAbove over the
// fold down to kGrainGap over the lid's top (what is left there of the photo's lash line stays
// out), mirrored at the top and stretched at most kMostStretch times, back and forth down to the
// edge. The texture of a pixel is its luma less the mean of the skin within kGrain around it
// that is less than kGrainRange levels apart from it, at most kMostGrain. What is not plain skin
// (a spectacle rim, a lash, a brow, a crease; darker than the lid's skin by kGrainDarker) and its
// border carry none, nor does a pixel whose two sides differ by kGrainEdge (the edge of a shadow
// is not texture).
constexpr float kGrain = 0.035f;
constexpr int kGrainMostPixels = 6;  // (a face filling a large frame: its texture is the photo's, enlarged)
constexpr float kGrainAbove = 0.03f;
constexpr float kGrainGap = 0.03f;
constexpr float kMostStretch = 2.0f;
constexpr float kMostGrain = 10;
constexpr float kGrainRange = 20;
constexpr float kGrainEdge = 16;
constexpr float kGrainDarker = 16;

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
Rgb Mix(const Rgb& a, const Rgb& b, float t) {
    Rgb out;
    for (int k = 0; k < 3; ++k) out.c[k] = a.c[k] + t * (b.c[k] - a.c[k]);
    return out;
}

// Whether `p` is not the skin `skin`: darker than it (a lash line, an outline) or, with
// `otherColour`, of another colour (the eye's white, an iris).
bool NotSkin(const Rgb& p, const Rgb& skin, bool otherColour) {
    float apart = 0;
    for (int k = 0; k < 3; ++k) apart += (p.c[k] - skin.c[k]) * (p.c[k] - skin.c[k]);
    return Luma(FromRgb(p)) < Luma(FromRgb(skin)) - kDarker || (otherColour && apart > kOtherColour * kOtherColour);
}

// How far `p` is the skin `skin`, from 1 down to 0, for taking its texture: not at all when
// darker by kGrainDarker (a crease, a lash, a rim) or lighter by twice that (a glint), or
// of another colour whatever its brightness.
float SkinLikeness(const Rgb& p, const Rgb& skin) {
    const float darker = Luma(FromRgb(skin)) - Luma(FromRgb(p));
    float apart = 0;  // in colour, the difference in brightness aside
    for (int k = 0; k < 3; ++k) apart += (p.c[k] - skin.c[k] + darker) * (p.c[k] - skin.c[k] + darker);
    return std::clamp((kGrainDarker - std::max(darker, -darker / 2)) / (kGrainDarker / 2), 0.0f, 1.0f) *
           std::clamp((kOtherColour / 2 - std::sqrt(apart)) / (kOtherColour / 4), 0.0f, 1.0f);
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

// Values along a lid replaced by the parabola that fits them best (least squares).
void FitParabola(std::vector<float>& v) {
    const int n = int(v.size());
    if (n < 3) return;
    // in x from -1 to 1: sums of x^k (k 0..4) and of v x^k (k 0..2)
    double sx[5] = {}, sv[3] = {};
    for (int i = 0; i < n; ++i) {
        const double x = 2.0 * i / (n - 1) - 1;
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
    for (int i = 0; i < n; ++i) {
        const double x = 2.0 * i / (n - 1) - 1;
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

// Colours along a lid smoothed as Smooth does, channel by channel.
void SmoothColours(std::vector<Rgb>& colours, int reach) {
    std::vector<float> channel(colours.size());
    for (int k = 0; k < 3; ++k) {
        for (size_t i = 0; i < colours.size(); ++i) channel[i] = colours[i].c[k];
        Smooth(channel, reach);
        for (size_t i = 0; i < colours.size(); ++i) colours[i].c[k] = channel[i];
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
// The fine texture of the skin in a box of the frame, per pixel (see kGrain); `skin(x)` is the
// skin's colour in column x.
struct Texture {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<float> v;
    // at column x, row y (between rows; none outside the box)
    float At(int x, float y) const {
        if (v.empty() || x < x0 || x >= x0 + w) return 0.0f;
        const float sy = y - float(y0);
        const int a = std::clamp(int(std::floor(sy)), 0, h - 1), b = std::min(a + 1, h - 1);
        const float f = std::clamp(sy - float(a), 0.0f, 1.0f);
        return (1 - f) * v[size_t(a) * size_t(w) + size_t(x - x0)] + f * v[size_t(b) * size_t(w) + size_t(x - x0)];
    }
};

template <typename SkinAt>
Texture FineTexture(const RKContext& cx, int x0, int x1, int y0, int y1, const SkinAt& skin, int reach) {
    Texture out;
    out.x0 = std::max(x0, 0), out.y0 = std::max(y0, 0);
    out.w = std::min(x1, cx.width - 1) - out.x0 + 1, out.h = std::min(y1, cx.height - 1) - out.y0 + 1;
    if (out.w <= 0 || out.h <= 0) return out;
    const int w = out.w, h = out.h;
    const auto index = [w](int x, int y) { return size_t(y) * size_t(w) + size_t(x); };
    std::vector<float> luma(size_t(w) * size_t(h)), like(luma.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = cx.colorBuffer[size_t(y + out.y0) * size_t(cx.width) + size_t(x + out.x0)];
            luma[index(x, y)] = Luma(p);
            like[index(x, y)] = SkinLikeness(ToRgb(p), skin(x + out.x0));
        }
    // (not the border of what is not skin either)
    const std::vector<float> was = like;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int v = std::max(y - 1, 0); v <= std::min(y + 1, h - 1); ++v)
                for (int u = std::max(x - 1, 0); u <= std::min(x + 1, w - 1); ++u)
                    like[index(x, y)] = std::min(like[index(x, y)], was[index(u, v)]);
    out.v.assign(luma.size(), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = index(x, y);
            if (!(like[at] > 0)) continue;
            float sum = 0, weight = 0, side[4] = {}, sides[4] = {};  // left, right, above, below
            for (int v = std::max(y - reach, 0); v <= std::min(y + reach, h - 1); ++v)
                for (int u = std::max(x - reach, 0); u <= std::min(x + reach, w - 1); ++u) {
                    const size_t k = index(u, v);
                    const float apart = (luma[k] - luma[at]) / kGrainRange, near = std::max(1 - apart * apart, 0.0f);
                    sum += like[k] * near * luma[k], weight += like[k] * near;
                    for (const int q : {u < x ? 0 : u > x ? 1 : -1, v < y ? 2 : v > y ? 3 : -1})
                        if (q >= 0) side[q] += luma[k], sides[q] += 1;
                }
            // (none across an edge: where one side of the pixel is much brighter than the other)
            float step = 0;
            for (int q = 0; q < 4; q += 2)
                if (sides[q] > 0 && sides[q + 1] > 0) step = std::max(step, std::abs(side[q] / sides[q] - side[q + 1] / sides[q + 1]));
            const float whole = std::clamp((kGrainEdge - step) / (kGrainEdge / 2), 0.0f, 1.0f);
            if (weight > 0) out.v[at] = like[at] * whole * std::clamp(luma[at] - sum / weight, -kMostGrain, kMostGrain);
        }
    return out;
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
        for (const int end : {0, kLidColumns - 1}) {
            const int corner = end == 0 ? 1 : kLidColumns - 2;
            const float cx0 = upper[corner][0], cy0 = upper[corner][1];
            const float dx = (upper[end][0] - cx0) / (kPastCorner * width), dy = (upper[end][1] - cy0) / (kPastCorner * width);
            const auto at = [&](float t, float rise) {
                const int x = int(cx0 + t * dx), y = int(cy0 + t * dy - rise);
                return x >= 0 && y >= 0 && x < cx->width && y < cx->height ? ToRgb(cx->colorBuffer[size_t(y) * size_t(cx->width) + size_t(x)]) : Rgb{};
            };
            // the skin above or below the corner, whichever is lighter
            const Rgb over = at(0, kMostAbove * d), under = at(0, -kMostAbove * d);
            const Rgb skinThere = Luma(FromRgb(over)) > Luma(FromRgb(under)) ? over : under;
            const auto eyeThere = [&](const Rgb& p) { return NotSkin(p, skinThere, true); };
            float past = 0;
            while (past < kMostPast * width && (eyeThere(at(past, -1)) || eyeThere(at(past, 0)) || eyeThere(at(past, 1)))) past += 1;
            const float reach = std::clamp(past + kPastCorner * width / 2, kPastCorner * width, kMostPast * width);
            upper[end][0] = lower[end][0] = cx0 + reach * dx, upper[end][1] = lower[end][1] = cy0 + reach * dy;
        }
        const float left = upper[0][0], right = upper[kLidColumns - 1][0];
        // how far inside the opening a screen column lies, in its widths (less than 0 past a corner)
        const auto inside = [&](int x) { return std::min(float(x) + 0.5f - cornerLeft, cornerRight - float(x) - 0.5f) / width; };
        // the lid fades in from its ends to a little past the corners
        const auto opaque = [&](int x) {
            const float px = float(x) + 0.5f, fade = kFadeStart * width;
            if (px < cornerLeft - fade) return SmoothStep((px - left) / std::max(kFadeShare * (cornerLeft - fade - left), 1.0f));
            if (px > cornerRight + fade) return SmoothStep((right - px) / std::max(kFadeShare * (right - cornerRight - fade), 1.0f));
            return 1.0f;
        };
        const int x0 = std::max(int(std::floor(left)), 0), x1 = std::min(int(std::ceil(right)), cx->width - 1);
        if (x0 > x1) continue;
        const int n = x1 - x0 + 1;
        // per column: the opening's edges as smooth arcs (a contour fitted to a photo has kinks
        // that would draw a jagged lash line)
        const size_t count = static_cast<size_t>(n);
        std::vector<float> up(count), low(count);
        for (int i = 0; i < n; ++i) {
            const float x = float(x0 + i) + 0.5f;
            up[size_t(i)] = HeightAt(upper, x), low[size_t(i)] = std::max(HeightAt(lower, x), up[size_t(i)]);
        }
        FitParabola(up);
        FitParabola(low);
        const int edgeReach = std::max(int(std::lround(kEdgeSmoothing * width)), 1);
        // the skin between the lash line and the fold, per column, for finding where the
        // photo's dark lash line and the eye's outline end
        const float cy = centre[eye][1], window = std::max(kSkinWindow * d, 2.0f);
        const int reach = std::max(int(std::lround(kSmoothing * width / 2)), 1);
        std::vector<float> skinFrom(count, cy - kFold * d), skinTo(count, cy - kFold * d + 2 * window);
        const std::vector<Rgb> skin = SkinAlong(*cx, x0, skinFrom, skinTo, reach);
        std::vector<float> underFrom(count), underTo(count);
        for (size_t i = 0; i < count; ++i) underFrom[i] = low[i] + kMostBelow * d, underTo[i] = underFrom[i] + 2 * window;
        const std::vector<Rgb> skinUnder = SkinAlong(*cx, x0, underFrom, underTo, reach);
        // not skin: darker than it (a lash line, an outline) or, under the eye, of another
        // colour (the eye's white, an iris: an eye larger than its opening; above it a
        // spectacle rim may be of any colour and stays)
        const auto notSkin = [&](int x, int y, const Rgb& ref, bool otherColour) {
            return y >= 0 && y < cx->height &&
                   NotSkin(ToRgb(cx->colorBuffer[size_t(y) * size_t(cx->width) + size_t(x)]), ref, otherColour);
        };
        // the lid's top: above the opening's edge by the lash band, and on up over what is not
        // skin, never into the fold; its shut edge likewise below the lower edge
        std::vector<float> top(count), full(count);
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i;
            // (less towards the corners, where the lid narrows)
            const float along = (float(x) + 0.5f - left) / (right - left), arch = std::max(4 * along * (1 - along), 0.5f);
            const float highest = std::max(up[size_t(i)] - kMostAbove * arch * d, cy - kFold * d + window);
            const float narrow = std::clamp((inside(x) + kPastCorner) / kNarrowing, kNarrowest, 1.0f);
            const float least = up[size_t(i)] - kLashBand * narrow * d;
            int y = int(std::floor(least));
            while (float(y) > highest && notSkin(x, y - 1, skin[size_t(i)], false)) --y;
            top[size_t(i)] = std::min(float(y), least);
            const float lowest = low[size_t(i)] + kMostBelow * arch * d, most = low[size_t(i)] + kBelowLower * narrow * d;
            y = int(std::ceil(most));
            while (float(y) < lowest && notSkin(x, y + 1, skinUnder[size_t(i)], true)) ++y;
            full[size_t(i)] = std::max(float(y), most);
        }
        // one smooth top and bottom: each column as high (low) as its near neighbours', then
        // smoothed
        Extreme(top, std::max(int(kSmoothing * width / 4), 1), true);
        Extreme(full, std::max(int(kSmoothing * width / 4), 1), false);
        Smooth(top, edgeReach);
        Smooth(full, edgeReach);
        std::vector<float> edge(count), above(count), below(count);
        for (size_t i = 0; i < count; ++i) {
            edge[i] = up[i] + shut * (full[i] - up[i]);
            above[i] = std::min(cy - kFold * d, top[i] - window);
            below[i] = full[i] + window;
        }
        std::vector<Rgb> skinTop = SkinAlong(*cx, x0, above, top, reach);
        std::vector<Rgb> skinBottom = SkinAlong(*cx, x0, full, below, reach);
        SmoothColours(skinTop, reach);
        SmoothColours(skinBottom, reach);
        // the lid takes the tone of the photo's upper lid as a whole, its lashes and the
        // shadow under the brow included: a deep-set eye's lid is in shadow too
        double lidTone = 0, photoTone = 0;
        int photoCount = 0, toneColumns = 0;
        for (int i = 0; i < n; ++i) {
            const float along = (float(x0 + i) + 0.5f - left) / (right - left);
            if (std::abs(along - 0.5f) > kToneAcross) continue;
            lidTone += Luma(FromRgb(skinTop[size_t(i)])), ++toneColumns;
            for (int y = std::max(int(cy - kFold * d), 0); y < std::min(int(cy - kLidBottom * d), cx->height); ++y)
                photoTone += Luma(cx->colorBuffer[size_t(y) * size_t(cx->width) + size_t(x0 + i)]), ++photoCount;
        }
        if (photoCount > 0 && toneColumns > 0 && lidTone > 0) {
            const float scale = std::clamp(float(photoTone / photoCount / (lidTone / toneColumns)), kLeastTone, 1.0f);
            for (Rgb& c : skinTop)
                for (float& v : c.c) v *= 1 - kToneShare * (1 - scale);
        }
        // the photo's colour just above the lid's top
        std::vector<float> ringFrom(count);
        for (size_t i = 0; i < count; ++i) ringFrom[i] = top[i] - kRingRows;
        std::vector<Rgb> ring = SkinAlong(*cx, x0, ringFrom, top, reach);
        SmoothColours(ring, reach);
        for (size_t i = 0; i < count; ++i) {
            const float lid = Luma(FromRgb(skinTop[i])), there = Luma(FromRgb(ring[i]));
            if (there < kRingLeast * lid && there > 0)
                for (float& v : ring[i].c) v *= kRingLeast * lid / there;
        }
        // the photo's lash colour: as dark as the darkest of its upper lash line across the
        // opening's middle
        std::vector<std::pair<float, uint32_t>> lash;
        for (int i = 0; i < n; ++i) {
            const float at = (float(x0 + i) + 0.5f - left) / (right - left);
            if (std::abs(at - 0.5f) > 0.3f) continue;
            const float u = up[size_t(i)];
            for (int y = std::max(int(top[size_t(i)]), 0); y <= std::min(int(u + 1), cx->height - 1); ++y) {
                const uint32_t p = cx->colorBuffer[size_t(y) * size_t(cx->width) + size_t(x0 + i)];
                lash.emplace_back(Luma(p), p);
            }
        }
        Rgb lashColour;
        if (!lash.empty()) {
            std::sort(lash.begin(), lash.end());
            const size_t k = std::max(lash.size() / 10, size_t(1));
            for (size_t j = 0; j < k; ++j) {
                const Rgb v = ToRgb(lash[j].second);
                for (int c = 0; c < 3; ++c) lashColour.c[c] += v.c[c] / float(k);
            }
            // in the skin's hue, as dark: the darkest there may be an iris of any colour
            Rgb hue;
            for (const Rgb& c : skinTop)
                for (int q = 0; q < 3; ++q) hue.c[q] += c.c[q] / float(skinTop.size());
            const float dark = Luma(FromRgb(lashColour)), light = Luma(FromRgb(hue));
            if (light > 0)
                for (int q = 0; q < 3; ++q) lashColour.c[q] = hue.c[q] * dark / light;
        }
        // the skin's fine texture above the lid
        const int grainReach = std::clamp(int(std::lround(kGrain * d)), 1, kGrainMostPixels);
        const float grainGap = std::max(kGrainGap * d, 1.0f);
        int grainTop = cx->height, grainBottom = 0;
        std::vector<float> grainFrom(count);
        for (size_t i = 0; i < count; ++i) {
            grainFrom[i] = std::min(cy - (kFold + kGrainAbove) * d, top[i] - 2);
            grainTop = std::min(grainTop, int(std::floor(grainFrom[i])));
            grainBottom = std::max(grainBottom, int(std::ceil(top[i])));
        }
        const Texture grain = FineTexture(*cx, x0 - grainReach, x1 + grainReach, grainTop - grainReach, grainBottom + grainReach,
                                          [&](int x) { return skinTop[size_t(std::clamp(x - x0, 0, n - 1))]; }, grainReach);
        // the texture at row `py` of the lid in column i: mirrored at the lid's top up into the
        // rows above it, back and forth between the top and grainFrom
        const auto grainAt = [&](int i, float py) {
            const float t = top[size_t(i)], e = edge[size_t(i)], from = std::max(t - grainGap, grainFrom[size_t(i)] + 1);
            const float height = std::max(from - grainFrom[size_t(i)], 1.0f);
            const float stretch = std::clamp((e - t) / height, 1.0f, kMostStretch);
            float s = std::fmod(std::max(py - t, 0.0f) / stretch, 2 * height);
            if (s > height) s = 2 * height - s;
            return grain.At(x0 + i, from - 0.5f - s);
        };
        const float lashThick = std::max(kLashThickness * d, 1.0f);
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i;
            const float t = top[size_t(i)], e = edge[size_t(i)], fl = full[size_t(i)];
            if (!(e > t)) continue;
            // across the lid, 0 at its left end to 1 at its right; fading past the corners
            const float side = opaque(x);
            if (!(side > 0)) continue;
            // the lash line tapers and fades towards the corners
            const float inner = std::clamp(inside(x) / 0.25f, 0.0f, 1.0f);
            const float thick = lashThick * (0.5f + 0.5f * inner);
            const float lashAlpha = kLashStrength * (0.3f + 0.7f * inner);
            for (int y = std::max(int(std::floor(t)), 0); y <= std::min(int(std::ceil(e)), cx->height - 1); ++y) {
                const float py = float(y) + 0.5f;
                // the part of the pixel that lies inside the lid
                const float covered = std::clamp(e - float(y), 0.0f, 1.0f) * SmoothStep((py - t) / kBorderPixels);
                if (!(covered > 0)) continue;
                // (the lower lid's brightness, in the upper lid's hue)
                const Rgb& upperSkin = skinTop[size_t(i)];
                const float lower = kLowerShare * SmoothStep((py - t) / (fl - t)), upperLuma = std::max(Luma(FromRgb(upperSkin)), 1.0f);
                const float bright = upperLuma + lower * (Luma(FromRgb(skinBottom[size_t(i)])) - upperLuma);
                Rgb colour = upperSkin;
                for (float& c : colour.c) c *= bright / upperLuma;
                colour = Mix(ring[size_t(i)], colour, SmoothStep((py - t) / (kRingFade * d)));
                const float s = std::clamp((py - t) / (e - t), 0.0f, 1.0f);
                for (float& c : colour.c) c *= 1 - kEdgeShade * shut * s * s;
                // the skin's texture, in the colour's own hue
                const float base = std::max(Luma(FromRgb(colour)), 1.0f), detail = grainAt(i, py);
                for (float& c : colour.c) c *= 1 + detail / base;
                // the lash line: the part of the pixel within its thickness above the edge
                const float inLash = std::clamp(std::min(e, float(y) + 1) - std::max(e - thick, float(y)), 0.0f, 1.0f);
                if (inLash > 0 && !lash.empty()) colour = Mix(colour, lashColour, inLash * lashAlpha);
                uint32_t& p = cx->colorBuffer[size_t(y) * size_t(cx->width) + size_t(x)];
                p = face::Blend(p, FromRgb(colour), covered * side);
            }
        }
    }
}
