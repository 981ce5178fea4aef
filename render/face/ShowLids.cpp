// The upper eyelids of a blink: drawn over the eye openings, from just above the photo's lash
// line down to the lid's edge of the frame.
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/RKContext.h"
#include "render/RKShape.h"
#include "render/face/Show.h"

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
// The mean of a packed colour's three channels.
float Brightness(uint32_t c) { return float((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) / 3; }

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
    // the eye distance at rest
    float lx = 0, ly = 0, rx = 0, ry = 0;
    for (int k = 0; k < 8; ++k) {
        lx += rest[3 * face::kLeftEyeRing[k]] / 8, ly += rest[3 * face::kLeftEyeRing[k] + 1] / 8;
        rx += rest[3 * face::kRightEyeRing[k]] / 8, ry += rest[3 * face::kRightEyeRing[k] + 1] / 8;
    }
    const float lash = kLashLine * std::hypot(rx - lx, ry - ly);
    const float shut = float(lidClosure_) / 256;
    const bool turn = FaceTurn();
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
        if (!(opening > 0) || !(lash > 0)) continue;
        const float upX = ox / opening * lash, upY = oy / opening * lash;
        const int first = lids_->vertexCount;
        for (int c = 0; c < kLidColumns; ++c) {
            // shut, the edge lies a little past the lower lid's line, over the lower lid's
            // own edge (as for the corners, a line found in a photo may lie inside the opening)
            const float ex = upper[c][0] + shut * (lower[c][0] - upper[c][0]) - shut * kLineAbove * upX;
            const float ey = upper[c][1] + shut * (lower[c][1] - upper[c][1]) - shut * kLineAbove * upY;
            // the photo just above the lash line, and on the lash line a little above the
            // opening's edge (an edge found in a photo may lie a pixel inside the opening)
            const float above[3] = {restUpper[c][0] + upX, restUpper[c][1] + upY, 0};
            float su, sv, lu, lv;
            ProjectToUV(above, &su, &sv);
            // a lash line is never lighter than the lid's skin: where it is, the line lies in
            // the eye's white (near a corner the lines found stop short of where the white
            // ends), and the edge takes the photo from higher up
            const float skin = Brightness(PhotoColour(su, sv));
            for (float height = kLineAbove;; height += 0.15f) {
                const float line[3] = {restUpper[c][0] + height * upX, restUpper[c][1] + height * upY, 0};
                ProjectToUV(line, &lu, &lv);
                if (height >= 1 || Brightness(PhotoColour(lu, lv)) <= skin + 8) break;
            }
            // top: where the lid skin meets the photo; then the skin drawn out down to the
            // lash line, which ends on the lid's edge
            const float rows[3][4] = {{upper[c][0] + upX, upper[c][1] + upY, su, sv},
                                      {ex + upX, ey + upY, su, sv},
                                      {ex, ey, lu, lv}};
            for (const auto& r : rows) {
                RKVertex v{};
                v.x = r[0], v.y = r[1], v.z = 0, v.nz = -1, v.u = r[2], v.v = r[3];
                v.color = 0xFFFFFFFFu;
                rkAddVertex(lids_, v);
            }
        }
        if (lids_->vertexCount != first + 3 * kLidColumns) return;
        firstOf[eye] = first;
        down[eye][0] = -upX / lash * featherWidth_, down[eye][1] = -upY / lash * featherWidth_;
        for (int c = 0; c + 1 < kLidColumns; ++c) {
            const int k = first + 3 * c;
            for (int row = 0; row < 2; ++row)
                AddTurnedTriangle(lids_, turn, k + row, k + row + 1, k + row + 4),
                    AddTurnedTriangle(lids_, turn, k + row, k + row + 4, k + row + 3);
        }
    }
    if (lids_->indexCount == 0) return;
    rkDrawShape(lids_, context_);
    // the lid's edge fades into what lies below it
    for (int eye = 0; eye < 2; ++eye) {
        const int first = firstOf[eye];
        for (int c = 0; first >= 0 && c + 1 < kLidColumns; ++c)
            AddFeather(lids_->vertices[first + 3 * c + 2], lids_->vertices[first + 3 * c + 5], down[eye], down[eye], turn);
    }
}
