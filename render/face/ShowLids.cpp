// The upper eyelids of a blink: the photo's own upper lid, the skin between the fold and the
// lash line, drawn down over the eye opening as a smooth warp, its lash line along the lid's
// edge and its corners fading into the photo.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "render/RKContext.h"
#include "render/RKShape.h"
#include "render/face/ScreenPixels.h"
#include "render/face/Show.h"
#include "render/mer/MerState.h"

namespace {
// The lash line's height above the lid's edge, in eye distances: the band of the photo that
// comes down with the edge.
constexpr float kLashLine = 0.06f;
// Where the lid's edge takes the photo from: this part of the lash line's height above the
// opening's edge.
constexpr float kLineAbove = 0.35f;
// How far a lid reaches past each corner of its opening, in the opening's widths: an
// opening found in a photo may stop short of where the eye's white ends.
constexpr float kPastCorner = 0.12f;
// Past the corners the lid fades into the photo: opaque up to this part of its reach there.
constexpr float kOpaquePast = 0.45f;
// The lid's top, where it meets the photo unmoved: at most this far above the opening's
// upper edge, and never above the lid fold, this far above the eye's centre (eye distances).
constexpr float kLidSkin = 0.13f;
constexpr float kFold = 0.19f;
// Rows of the lid's skin between its top and the lash line.
constexpr int kSkinRows = 6;
// The skin eases into its stretch below the top: its scale at the top is at most this many
// times the scale further down.
constexpr float kLeastEase = 0.6f;
// The lash rim: the photo from the lash line up to where its lid is as light as this part of
// its lightest skin comes down as the lid's dark rim, at least this many lash line heights
// thick.
constexpr float kSkinLight = 0.85f;
constexpr float kLashRim = 0.3f;
// The shut lid's shading: a little darker towards its edge, where it turns under.
constexpr float kEdgeShade = 0.06f;
// Where the skin above the lash line turns into something else (a spectacle rim, a brow): a
// pixel darker than this part of the lightest skin below it, looked for from this far above the
// lash line (lashes), in lash line heights.
constexpr float kNotSkinDarker = 0.6f;
constexpr float kLashClear = 0.5f;

// The mean of a packed colour's three channels.
float Brightness(uint32_t c) { return float((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) / 3; }

// Points of a lid's edge: a point past each corner, the five contour points and the four
// points between them.
constexpr int kLidColumns = 2 * 5 - 1 + 2;
// Vertices of a column: the skin rows with the top, the lash rim's top, the edge.
constexpr int kLidRows = kSkinRows + 2;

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

// Heights along a lid's columns smoothed: each takes the highest (or lowest) of its own and its
// neighbours', then a mean with them.
void SmoothColumns(float (&h)[kLidColumns], bool highest) {
    float extreme[kLidColumns];
    for (int c = 0; c < kLidColumns; ++c) {
        const float a = h[std::max(c - 1, 0)], b = h[std::min(c + 1, kLidColumns - 1)];
        extreme[c] = highest ? std::max({h[c], a, b}) : std::min({h[c], a, b});
    }
    for (int c = 0; c < kLidColumns; ++c)
        h[c] = (extreme[std::max(c - 1, 0)] + 2 * extreme[c] + extreme[std::min(c + 1, kLidColumns - 1)]) / 4;
}

// Where along the shut lid's height (0 top .. 1 edge) the photo's lid at `s` (0 top .. 1 lash
// line) comes. `from` and `to` are the heights of the photo's lid and of the drawn one,
// `rimFrom` and `rimTo` those of the lash rim at their bottoms: the rim keeps about its
// thickness, the skin above it takes up the rest, easing from the unmoved top into its
// stretch.
float LidRow(float s, float from, float to, float rimFrom, float rimTo) {
    if (!(from > 0) || !(to > 0)) return s;
    const float skinFrom = std::max(from - rimFrom, 0.0f), skinTo = std::max(to - rimTo, 0.0f);
    const float sFrom = s * from;
    if (sFrom >= skinFrom) return rimFrom > 0 ? (skinTo + (sFrom - skinFrom) / rimFrom * rimTo) / to : 1;
    const float x = sFrom / skinFrom;
    const float a = skinTo > 0 ? std::clamp(skinFrom / skinTo, kLeastEase, 1.0f) : 1;
    return skinTo * (a * x + (1 - a) * x * x) / to;
}
}  // namespace

void CShow::DrawLids() {
    CMeshMorph* morph = morphs_[0];
    RKShape* f = FaceShape();
    if (lidClosure_ <= 0 || !faceTexture_ || !morph || !morph->Neutral() || !f || morph->VertexCount() < 114 ||
        f->vertexCount < 114)
        return;
    if (!lids_) lids_ = rkCreateShape(RK_TRIANGLE_LIST, RK_LIGHTING_PROJECT, 1);
    if (!lids_) return;
    rkResetShape(lids_);
    lids_->texture = lids_->texture2 = faceTexture_;
    const float* rest = morph->Neutral();
    // the face's posed positions (x, y, z per vertex) as the frame has them
    std::vector<float> posed(size_t(morph->VertexCount()) * 3);
    for (int i = 0; i < morph->VertexCount(); ++i)
        posed[3 * size_t(i)] = f->vertices[i].x, posed[3 * size_t(i) + 1] = f->vertices[i].y,
                           posed[3 * size_t(i) + 2] = f->vertices[i].z;
    // the eyes' centres and their distance at rest
    float centre[2][2] = {};  // the right eye's, then the left's
    for (int k = 0; k < 8; ++k)
        for (int a = 0; a < 2; ++a) {
            centre[0][a] += rest[3 * face::kRightEyeRing[k] + a] / 8;
            centre[1][a] += rest[3 * face::kLeftEyeRing[k] + a] / 8;
        }
    const float distance = std::hypot(centre[1][0] - centre[0][0], centre[1][1] - centre[0][1]);
    const float lash = kLashLine * distance;
    const float shut = float(lidClosure_) / 256;
    const bool turn = FaceTurn();
    // a pixel of the screen or a texel of the photo, whichever is larger, in scene units
    float pixel = featherWidth_ / 1.5f;
    {
        const float o[3] = {0, 0, 0}, x[3] = {1, 0, 0};
        float u0, v0, u1, v1;
        ProjectToUV(o, &u0, &v0);
        ProjectToUV(x, &u1, &v1);
        const float perUnit = std::abs(u1 - u0) * float(std::max(textureWidth_, 1));
        if (perUnit > 0) pixel = std::max(pixel, 1 / perUnit);
    }
    if (!(pixel > 0) || !(lash > 0)) return;
    float down[2][2] = {};       // per eye: the feather's reach below the lid's edge
    int firstOf[2] = {-1, -1};   // per eye: its first vertex, -1 when it has none
    // each eye: its upper contour and its lower one (the right eye's, then the left's)
    for (int eye = 0; eye < 2; ++eye) {
        float restUpper[kLidColumns][2], upper[kLidColumns][2], lower[kLidColumns][2];
        LidColumns(rest, face::kContours[2 * eye], restUpper);
        LidColumns(posed.data(), face::kContours[2 * eye], upper);
        LidColumns(posed.data(), face::kContours[2 * eye + 1], lower);
        // "up": from the middle of the lower lid to the middle of the upper one at rest
        float restLower[kLidColumns][2];
        LidColumns(rest, face::kContours[2 * eye + 1], restLower);
        const int mid = kLidColumns / 2;
        const float ox = restUpper[mid][0] - restLower[mid][0], oy = restUpper[mid][1] - restLower[mid][1];
        const float opening = std::hypot(ox, oy);
        if (!(opening > 0)) continue;
        const float ux = ox / opening, uy = oy / opening;  // unit length
        const auto photoAt = [&](int c, float height) {
            const float p[3] = {restUpper[c][0] + height * ux, restUpper[c][1] + height * uy, 0};
            float u, v;
            ProjectToUV(p, &u, &v);
            return PhotoColour(u, v);
        };
        // per column: the photo's lash line and the lid's top, heights above the upper edge
        float line[kLidColumns], top[kLidColumns];
        for (int c = 0; c < kLidColumns; ++c) {
            // a lash line is never lighter than the lid's skin: where it is, the line lies in
            // the eye's white (near a corner the lines found stop short of where the white
            // ends), and the edge takes the photo from higher up
            const uint32_t skin = photoAt(c, lash);
            float height = kLineAbove;
            while (height < 1 && Brightness(photoAt(c, height * lash)) > Brightness(skin) + 8) height += 0.15f;
            line[c] = std::min(height, 1.0f) * lash;
            // the top: the lid's skin up to the fold, or to where a spectacle rim or a brow
            // crosses it below the fold (darker than the skin below it); the rim or brow stays
            // as the photo has it
            const float above = (restUpper[c][0] - centre[eye][0]) * ux + (restUpper[c][1] - centre[eye][1]) * uy;
            const float lowest = line[c] + 2 * pixel;
            const float highest = std::max(std::min(kLidSkin * distance, kFold * distance - above), lowest);
            top[c] = highest;
            float lightest = 0;
            for (float h = line[c] + kLashClear * lash; h <= highest; h += pixel / 2) {
                const float here = Brightness(photoAt(c, h));
                lightest = std::max(lightest, here);
                if (here < kNotSkinDarker * lightest) {
                    top[c] = std::max(h - pixel, lowest);
                    break;
                }
            }
        }
        // the lash line and the top run smoothly from column to column (a line found column
        // by column would draw the lid as streaks): the line where its neighbours' is higher,
        // the top where theirs is lower
        SmoothColumns(line, true);
        SmoothColumns(top, false);
        // the lash rim: from the lash line up to where the photo's lid is its skin's colour
        float rimTop[kLidColumns];
        for (int c = 0; c < kLidColumns; ++c) {
            float lightest = 0;
            for (float h = line[c]; h <= top[c]; h += pixel / 2) lightest = std::max(lightest, Brightness(photoAt(c, h)));
            rimTop[c] = top[c];
            for (float h = line[c]; h <= top[c]; h += pixel / 2)
                if (Brightness(photoAt(c, h)) >= kSkinLight * lightest) {
                    rimTop[c] = h;
                    break;
                }
        }
        // one rim along the whole lid, as thick as the middle of the lid's columns have it
        float rims[kLidColumns];
        for (int c = 0; c < kLidColumns; ++c) rims[c] = rimTop[c] - line[c];
        std::nth_element(rims, rims + kLidColumns / 2, rims + kLidColumns);
        for (int c = 0; c < kLidColumns; ++c) rimTop[c] = line[c] + rims[kLidColumns / 2];

        const int first = lids_->vertexCount;
        for (int c = 0; c < kLidColumns; ++c) {
            // shut, the edge lies a little past the lower lid's line, over the lower lid's
            // own edge (as for the corners, a line found in a photo may lie inside the opening)
            const float ex = upper[c][0] + shut * (lower[c][0] - upper[c][0]) - shut * kLineAbove * lash * ux;
            const float ey = upper[c][1] + shut * (lower[c][1] - upper[c][1]) - shut * kLineAbove * lash * uy;
            const float tx = upper[c][0] + top[c] * ux, ty = upper[c][1] + top[c] * uy;
            const float from = top[c] - line[c], to = std::hypot(tx - ex, ty - ey);
            const float rimFrom = std::min(rimTop[c] - line[c], 0.7f * from);
            const float rimTo = std::clamp(rimFrom, kLashRim * lash, 0.3f * to);
            for (int r = 0; r < kLidRows; ++r) {
                // the photo's lid from the top (0) to the lash line (1): the skin rows, the
                // lash rim's top, the lash line on the edge
                const float s = r <= kSkinRows ? (from - rimFrom) / std::max(from, pixel) * float(r) / kSkinRows : 1.0f;
                const float t = LidRow(s, from, to, rimFrom, rimTo);
                const float h = top[c] + s * (line[c] - top[c]);
                const float at[3] = {restUpper[c][0] + h * ux, restUpper[c][1] + h * uy, 0};
                RKVertex v{};
                v.x = tx + t * (ex - tx), v.y = ty + t * (ey - ty), v.z = 0, v.nz = -1;
                ProjectToUV(at, &v.u, &v.v);
                const uint32_t grey = uint32_t(std::lround(255 * (1 - kEdgeShade * shut * t * t)));
                v.color = 0xFF000000u | grey << 16 | grey << 8 | grey;
                rkAddVertex(lids_, v);
            }
        }
        if (lids_->vertexCount != first + kLidRows * kLidColumns) return;
        firstOf[eye] = first;
        down[eye][0] = -ux * featherWidth_, down[eye][1] = -uy * featherWidth_;
        for (int c = 0; c + 1 < kLidColumns; ++c) {
            const int k = first + kLidRows * c;
            for (int row = 0; row + 1 < kLidRows; ++row)
                AddTurnedTriangle(lids_, turn, k + row, k + row + 1, k + row + kLidRows + 1),
                    AddTurnedTriangle(lids_, turn, k + row, k + row + kLidRows + 1, k + row + kLidRows);
        }
    }
    if (lids_->indexCount == 0) return;
    RKContext* cx = context_;
    // what lies under the lids, for the corners that fade into it
    const face::ScreenMap map(*cx);
    int x0 = cx->width, y0 = cx->height, x1 = -1, y1 = -1;
    for (int i = 0; i < lids_->vertexCount; ++i) {
        float sx, sy;
        map.At(lids_->vertices[i].x, lids_->vertices[i].y, 0, &sx, &sy);
        x0 = std::min(x0, int(std::floor(sx)) - 1), y0 = std::min(y0, int(std::floor(sy)) - 1);
        x1 = std::max(x1, int(std::ceil(sx)) + 1), y1 = std::max(y1, int(std::ceil(sy)) + 1);
    }
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, cx->width - 1), y1 = std::min(y1, cx->height - 1);
    std::vector<uint32_t> under;
    if (cx->colorBuffer && x0 <= x1 && y0 <= y1)
        for (int y = y0; y <= y1; ++y)
            under.insert(under.end(), cx->colorBuffer + size_t(y) * size_t(cx->width) + size_t(x0),
                         cx->colorBuffer + size_t(y) * size_t(cx->width) + size_t(x1) + 1);
    const int32_t texBlend = cx->states[RK_SLOT_TEX_BLEND];
    rkSetTextureStageState(0, MER_TEX_BLEND, MER_TEX_MODULATE, cx);
    rkDrawShape(lids_, cx);
    rkSetTextureStageState(0, MER_TEX_BLEND, texBlend, cx);
    // past its corners the lid fades into what lay under it
    if (!under.empty())
        for (int eye = 0; eye < 2; ++eye) {
            const face::Contour& contour = face::kContours[2 * eye];
            float ax, ay, bx, by;
            map.At(posed[3 * size_t(contour.vertices[0])], posed[3 * size_t(contour.vertices[0]) + 1], 0, &ax, &ay);
            map.At(posed[3 * size_t(contour.vertices[4])], posed[3 * size_t(contour.vertices[4]) + 1], 0, &bx, &by);
            const float l2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
            if (!(l2 > 0)) continue;
            const float reach = std::hypot(bx - ax, by - ay) * 0.5f;  // across the eye, to a side
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                    const float along = ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / l2;
                    const float across = std::abs((px - ax) * (by - ay) - (py - ay) * (bx - ax)) / std::sqrt(l2);
                    if (across > reach) continue;
                    const float past = std::max(-along, along - 1) / kPastCorner;  // 0 at a corner, 1 at the lid's end
                    if (past <= kOpaquePast || past > 2) continue;  // the lid's middle, or the other eye
                    const float a = std::clamp((1 - past) / (1 - kOpaquePast), 0.0f, 1.0f);
                    const size_t at = size_t(y) * size_t(cx->width) + size_t(x);
                    const size_t was = size_t(y - y0) * size_t(x1 - x0 + 1) + size_t(x - x0);
                    cx->colorBuffer[at] = face::Blend(under[was], cx->colorBuffer[at], a * a * (3 - 2 * a));
                }
        }
    // the lid's edge fades into what lies below it
    for (int eye = 0; eye < 2; ++eye) {
        const int first = firstOf[eye];
        for (int c = 1; first >= 0 && c + 2 < kLidColumns; ++c)
            AddFeather(lids_->vertices[first + kLidRows * c + kLidRows - 1],
                       lids_->vertices[first + kLidRows * (c + 1) + kLidRows - 1], down[eye], down[eye], turn);
    }
}
