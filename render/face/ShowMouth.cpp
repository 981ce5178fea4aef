// The openings of the face: inner-mouth shapes, refined lip and eyelid contours, eyelids and
// the fixed corner order of eight face triangles.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/RKContext.h"
#include "render/RKShape.h"
#include "render/face/ScreenPixels.h"
#include "render/face/Show.h"

namespace {
using face::kContourCount;
using face::kContours;
using face::kSegments;

// How far (scene units) the lips may part beyond the photo's own gap and still count as at
// rest: no inner mouth is drawn then.
constexpr float kMouthOpenAtRest = 1e-3f;

constexpr int kUpper = 1000, kLower = 2000;  // Uk and Lk of the refined inner-mouth list
constexpr int kRefinedMouth[24] = {100, kLower + 0, kUpper + 0, 106, 107, kLower + 1, kUpper + 1, 105,
                                   109, kLower + 2, kUpper + 2, 50,  58,  kLower + 3, kUpper + 3, 51,
                                   56,  kLower + 4, kUpper + 4, 52,  54,  kLower + 5, kUpper + 5, 44};
}  // namespace

void CShow::ContourMidpoints(const float (*p)[2], int n, float (*out)[2]) {
    if (n < 2) return;
    double len[face::kMaxContourPoints] = {};
    for (int k = 0; k + 1 < n; ++k) len[k] = std::hypot(double(p[k + 1][0]) - p[k][0], double(p[k + 1][1]) - p[k][1]);
    bool tangent[face::kMaxContourPoints] = {};
    double angleX[face::kMaxContourPoints] = {}, angleY[face::kMaxContourPoints] = {};
    const auto cap = [](double v) { return v > 1 ? 1.0 : v; };
    for (int j = 1; j + 1 < n; ++j) {
        if (len[j - 1] < 0.1 || len[j] < 0.1) continue;
        const double ax1 = cap((double(p[j][0]) - p[j - 1][0]) / len[j - 1]);
        const double ay1 = cap((double(p[j][1]) - p[j - 1][1]) / len[j - 1]);
        const double ax2 = cap((double(p[j + 1][0]) - p[j][0]) / len[j]);
        const double ay2 = cap((double(p[j + 1][1]) - p[j][1]) / len[j]);
        tangent[j] = true;
        angleX[j] = (std::asin(ax1) + std::asin(ax2)) / 2;
        angleY[j] = (std::asin(ay1) + std::asin(ay2)) / 2;
    }
    tangent[0] = tangent[n - 1] = true;  // the corners: angles 0
    const auto q = [](double a, double b, double c, double d) {
        const double m = (a + b + c + d) / 4;
        return (a + 2 * m + d) / 4;
    };
    for (int k = 0; k + 1 < n; ++k) {
        const double ax = p[k][0], ay = p[k][1], bx = p[k + 1][0], by = p[k + 1][1], l = len[k];
        // a point whose neighbouring segment is too short has no tangent
        const bool plain = (k > 0 && !tangent[k]) || (k + 2 < n && !tangent[k + 1]);
        double x, y;
        if (plain || n == 2) {
            x = (ax + bx) / 2, y = (ay + by) / 2;
        } else if (k == 0) {
            x = q(ax, bx, bx - std::cos(angleX[1]) * l, bx);
            y = q(ay, by, by - std::sin(angleY[1]) * l, by);
        } else if (k == n - 2) {
            x = q(ax, ax + std::cos(angleX[k]) * l, ax, bx);
            y = q(ay, ay + std::sin(angleY[k]) * l, ay, by);
        } else {
            x = q(ax, ax + std::cos(angleX[k]) * l, bx - std::cos(angleX[k + 1]) * l, bx);
            y = q(ay, ay + std::sin(angleY[k]) * l, by - std::sin(angleY[k + 1]) * l, by);
        }
        out[k][0] = float(x), out[k][1] = float(y);
    }
}

void CShow::FixTriangleOrder() {
    RKShape* s = FaceShape();
    if (!s) return;
    bool used[8] = {};
    for (int t = 0; t + 2 < s->indexCount; t += 3) {
        for (int k = 0; k < 8; ++k) {
            if (used[k]) continue;
            bool all = true;
            for (int v : face::kTriangleOrder[k])
                all = all && (s->indices[t] == v || s->indices[t + 1] == v || s->indices[t + 2] == v);
            if (!all) continue;
            for (int j = 0; j < 3; ++j) s->indices[t + j] = uint16_t(face::kTriangleOrder[k][j]);
            used[k] = true;
            break;
        }
    }
}

void CShow::RefineContour(int c) {
    RKShape* s = FaceShape();
    if (!s || c < 0 || c >= kContourCount) return;
    const int n = kContours[c].count;
    float points[face::kMaxContourPoints][2], mids[face::kMaxContourPoints][2];
    for (int k = 0; k < n; ++k) {
        points[k][0] = s->vertices[kContours[c].vertices[k]].x;
        points[k][1] = s->vertices[kContours[c].vertices[k]].y;
    }
    ContourMidpoints(points, n, mids);
    for (int k = 0; k + 1 < n; ++k) {
        RKVertex v = s->vertices[kContours[c].vertices[k]];
        v.x = mids[k][0], v.y = mids[k][1], v.z = 0;
        inserted_[c][k].vertex = rkAddVertex(s, v);
        ShareFaceVertices();
    }
    const auto findIn = [&](int start, int vertex) {
        if (vertex < 0 || start < 0 || start + 2 >= s->indexCount) return -1;
        for (int j = 0; j < 3; ++j)
            if (s->indices[start + j] == vertex) return start + j;
        return -1;
    };
    for (int k = 0; k + 1 < n; ++k) {
        const face::ContourSegment& seg = kSegments[c][k];
        const int inserted = inserted_[c][k].vertex;
        replacedA_[c][k] = findIn(seg.sideATriangle, seg.sideAVertex);
        if (replacedA_[c][k] >= 0) s->indices[replacedA_[c][k]] = uint16_t(inserted);
        const int b = findIn(seg.sideBTriangle, seg.sideBVertex);
        const int apex = findIn(seg.sideBTriangle, seg.apex);
        if (apex >= 0 && inserted >= 0) {
            const int base = seg.sideBTriangle, j = apex - base;
            const uint16_t next = s->indices[base + (j + 1) % 3], after = s->indices[base + (j + 2) % 3];
            rkAddIndex(s, uint16_t(inserted));
            rkAddIndex(s, next);
            rkAddIndex(s, after);
        }
        replacedB_[c][k] = b;
        if (b >= 0) s->indices[b] = uint16_t(inserted);
    }
}

void CShow::RefineContours() {
    RKShape* s = FaceShape();
    if (!s) return;
    plainVertexCount_ = s->vertexCount;
    plainIndexCount_ = s->indexCount;
    for (int c = 0; c < kContourCount; ++c) RefineContour(c);
    refinedVertexCount_ = s->vertexCount;
    refinedIndexCount_ = s->indexCount;
    refined_ = true;
}

void CShow::MoveInsertedVertices() {
    RKShape* s = FaceShape();
    if (!s || !refined_) return;
    for (int c = 0; c < kContourCount; ++c) {
        const int n = kContours[c].count;
        float points[face::kMaxContourPoints][2], mids[face::kMaxContourPoints][2];
        for (int k = 0; k < n; ++k) {
            points[k][0] = s->vertices[kContours[c].vertices[k]].x;
            points[k][1] = s->vertices[kContours[c].vertices[k]].y;
        }
        ContourMidpoints(points, n, mids);
        for (int k = 0; k + 1 < n; ++k) {
            const InsertedVertex& iv = inserted_[c][k];
            RKVertex* v = rkGetVertex(s, iv.vertex);
            if (!v) continue;
            RKVertex nv = *v;
            const RKVertex& pk = s->vertices[kContours[c].vertices[k]];
            nv.x = mids[k][0], nv.y = mids[k][1], nv.z = 0;
            nv.nx = pk.nx, nv.ny = pk.ny, nv.nz = pk.nz;
            nv.u = iv.u, nv.v = iv.v;
            rkSetVertex(s, iv.vertex, nv);
        }
    }
}

void CShow::MapContourTexCoords() {
    RKShape* s = FaceShape();
    if (!s || !refined_) return;
    s->vertexCount = refinedVertexCount_;
    MoveInsertedVertices();
    for (int c = 0; c < kContourCount; ++c) {
        for (int k = 0; k + 1 < kContours[c].count; ++k) {
            InsertedVertex& iv = inserted_[c][k];
            const RKVertex& v = s->vertices[iv.vertex];
            const float p[3] = {v.x, v.y, v.z};
            ProjectToUV(p, &iv.u, &iv.v);
            s->vertices[iv.vertex].u = iv.u;
            s->vertices[iv.vertex].v = iv.v;
        }
        rkShapeColorOp(s, 0, nullptr);
    }
}

void CShow::UseRefinedTriangles() {
    RKShape* s = FaceShape();
    if (!s || !refined_) return;
    s->indexCount = refinedIndexCount_;
    s->vertexCount = refinedVertexCount_;
    for (int c = 0; c < kContourCount; ++c)
        for (int k = 0; k + 1 < kContours[c].count; ++k) {
            const uint16_t inserted = uint16_t(inserted_[c][k].vertex);
            if (replacedA_[c][k] >= 0) rkSetIndex(s, replacedA_[c][k], inserted);
            if (replacedB_[c][k] >= 0) rkSetIndex(s, replacedB_[c][k], inserted);
        }
    if (mouthShape1_ && mouthShape1_->indexCapacity >= refinedMouthLength_) {
        mouthShape1_->indexCount = refinedMouthLength_;
        std::memcpy(mouthShape1_->indices, refinedMouthList_, sizeof(uint16_t) * size_t(refinedMouthLength_));
    }
}

void CShow::UsePlainTriangles() {
    RKShape* s = FaceShape();
    if (!s || !refined_) return;
    for (int c = 0; c < kContourCount; ++c)
        for (int k = 0; k + 1 < kContours[c].count; ++k) {
            const face::ContourSegment& seg = kSegments[c][k];
            if (replacedA_[c][k] >= 0) rkSetIndex(s, replacedA_[c][k], uint16_t(seg.sideAVertex));
            if (replacedB_[c][k] >= 0) rkSetIndex(s, replacedB_[c][k], uint16_t(seg.sideBVertex));
        }
    s->indexCount = plainIndexCount_;
    s->vertexCount = plainVertexCount_;
    if (mouthShape1_ && mouthShape1_->indexCapacity >= plainMouthLength_) {
        std::memcpy(mouthShape1_->indices, plainMouthList_, sizeof(uint16_t) * size_t(plainMouthLength_));
        mouthShape1_->indexCount = plainMouthLength_;
    }
}

void CShow::BuildMouthShapes() {
    RKShape* s = FaceShape();
    if (!s || !refined_) return;
    rkFreeShape(mouthShape1_);
    rkFreeShape(mouthShape2_);
    mouthShape1_ = rkCreateShape(RK_TRIANGLE_LIST, RK_LIGHTING_PROJECT, 1);
    mouthShape2_ = rkCreateShape(RK_TRIANGLE_LIST, RK_LIGHTING_PROJECT, 1);
    if (!mouthShape1_ || !mouthShape2_) return;
    for (int code : kRefinedMouth) {
        const int v = code >= kLower ? inserted_[5][code - kLower].vertex
                      : code >= kUpper ? inserted_[4][code - kUpper].vertex : code;
        RKVertex p{};
        p.x = s->vertices[v].x, p.y = s->vertices[v].y, p.z = s->vertices[v].z;
        p.nz = -1;
        p.color = 0xFF000000u;
        rkAddVertex(mouthShape1_, p);
    }
    refinedMouthLength_ = 0;
    for (int i = 2; i < 24; ++i) {
        const int t[3] = {i - 2, i - 1, i};
        for (int j = 0; j < 3; ++j) {
            const uint16_t index = uint16_t(i % 2 == 0 ? t[j] : t[2 - j]);
            refinedMouthList_[refinedMouthLength_++] = index;
            rkAddIndex(mouthShape1_, index);
        }
    }
    plainMouthLength_ = 0;
    for (int j = 2; j < 12; ++j) {
        const int t[3] = {face::kPlainMouthPositions[j - 2], face::kPlainMouthPositions[j - 1],
                          face::kPlainMouthPositions[j]};
        for (int k = 0; k < 3; ++k) plainMouthList_[plainMouthLength_++] = uint16_t(j % 2 == 0 ? t[k] : t[2 - k]);
    }
    for (int j = 0; j < 12; ++j) {
        RKVertex& v = mouthShape1_->vertices[face::kOutlineRefinedPosition[j]];
        v.u = float(face::kMouthOutlineUV[j][0]) / 256, v.v = float(face::kMouthOutlineUV[j][1]) / 256;
    }
    for (const auto& m : face::kInsertedUVMean) {
        RKVertex* v = mouthShape1_->vertices;
        v[m[0]].u = (v[m[1]].u + v[m[2]].u) / 2;
        v[m[0]].v = (v[m[1]].v + v[m[2]].v) / 2;
    }
    for (int j = 0; j < 12; ++j) {
        const RKVertex& f = s->vertices[face::kMouthOutline[j]];
        RKVertex p{};
        p.x = f.x, p.y = f.y, p.z = f.z, p.nz = -1;
        p.color = 0xFF000000u;
        p.u = float(face::kMouthOutlineUV[j][0]) / 256, p.v = float(face::kMouthOutlineUV[j][1]) / 256;
        rkAddVertex(mouthShape2_, p);
    }
    for (const auto& t : face::kMouthOutlineTriangles)
        for (int k : t) rkAddIndex(mouthShape2_, uint16_t(k));
    for (int which = 0; which < 2; ++which) {
        const RKShape* m = which == 0 ? mouthShape1_ : mouthShape2_;
        for (int i = 0; i < m->vertexCount && i < 24; ++i) {
            float* r = mouthRest_[which][i];
            const float p[3] = {m->vertices[i].x, m->vertices[i].y, m->vertices[i].z};
            r[0] = p[0], r[1] = p[1];
            ProjectToUV(p, &r[2], &r[3]);
        }
    }
    rkFreeShape(mouthFill_);
    mouthFill_ = rkCreateShape(RK_TRIANGLE_LIST, RK_LIGHTING_PROJECT, 1);
    if (modelHasMouthTexture_) {
        rkDeleteTexture(mouthTexture_);
        mouthTexture_ = CreateTex(MakeTempFileName("mouth_expression.bmp"));
        mouthShape1_->texture = mouthShape2_->texture = mouthTexture_;
    }
}

int CShow::SetMouthTexture(const char* path) {
    if (!mouthShape1_) {
        pendingMouthTexture_ = path ? path : "";
        return 0;
    }
    // the fields are cleared whenever the texture they point to goes
    for (RKShape* m : {mouthShape1_, mouthShape2_})
        if (m) m->texture = m->texture2 = nullptr;
    mouthTextureAttached_ = false;
    rkDeleteTexture(mouthTexture_);
    mouthTexture_ = nullptr;
    if (modelHasMouthTexture_ && path && *path) {
        mouthTexture_ = CreateTex(path);
        for (RKShape* m : {mouthShape1_, mouthShape2_})
            if (m) m->texture = m->texture2 = mouthTexture_;
        mouthTextureAttached_ = modelHasMouthTexture_;
    }
    pendingMouthTexture_.clear();
    return 1;
}

void CShow::PrepareMouth() {
    RefineContours();
    MapContourTexCoords();
    BuildMouthShapes();
    UsePlainTriangles();
    if (!pendingMouthTexture_.empty()) SetMouthTexture(pendingMouthTexture_.c_str());
}

void CShow::BeginRefinedDraw() {
    if (!refinedDraw_) return;
    UseRefinedTriangles();
    MoveInsertedVertices();
}

void CShow::EndRefinedDraw() {
    if (refinedDraw_) UsePlainTriangles();
}

void CShow::UpdateMouthShapes() {
    RKShape* s = FaceShape();
    if (!s) return;
    if (!refinedDraw_) {
        if (!mouthShape2_) return;
        for (int j = 0; j < 12; ++j) {
            const RKVertex& f = s->vertices[face::kMouthOutline[j]];
            mouthShape2_->vertices[j].x = f.x, mouthShape2_->vertices[j].y = f.y, mouthShape2_->vertices[j].z = f.z;
        }
        return;
    }
    if (!mouthShape1_) return;
    for (int i = 0; i < 24; ++i) {
        const int code = kRefinedMouth[i];
        const int v = code >= kLower ? inserted_[5][code - kLower].vertex
                      : code >= kUpper ? inserted_[4][code - kUpper].vertex : code;
        const RKVertex& f = s->vertices[v];
        RKVertex& m = mouthShape1_->vertices[i];
        m.x = f.x, m.y = f.y, m.z = f.z;
        m.nx = 0, m.ny = 0, m.nz = -1;
    }
}

bool CShow::OnLowerLip(int vertex) const {
    const face::Contour& lower = kContours[5];
    for (int k = 0; k < lower.count; ++k)
        if (lower.vertices[k] == vertex || (refinedDraw_ && k + 1 < lower.count && inserted_[5][k].vertex == vertex))
            return true;
    return false;
}

bool CShow::OpenMouthFromRest(int which) {
    lowerLipBanded_ = mouthOpened_ = false;
    partingColumns_ = 0;
    RKShape* m = which == 0 ? mouthShape1_ : mouthShape2_;
    const RKShape* f = FaceShape();
    if (!m || !mouthFill_ || !f || f->indexCount < 3) return true;
    const int (*columns)[2] = which == 0 ? face::kRefinedMouthColumns : face::kPlainMouthColumns;
    const int n = which == 0 ? face::kRefinedMouthColumnCount : face::kPlainMouthColumnCount;
    const float(*rest)[4] = mouthRest_[which];
    for (int c = 0; c < n; ++c)
        if (columns[c][0] >= m->vertexCount || columns[c][1] >= m->vertexCount) return true;

    // Where the lips part by less than two pixels beyond the photo's gap, an inner mouth
    // would only show as specks where the sliver happens to cover a pixel centre (the edge
    // bands are a pixel and a half wide).
    const float pixel = featherWidth_ / 1.5f;
    RKTexture* photo = faceTexture_;
    rkResetShape(mouthFill_);
    mouthFill_->texture = mouthFill_->texture2 = photo;
    float beyond = 0;
    // The photo's lower lip begins at its contour with a rim of what lay above it (the soft
    // edge of the teeth, a highlight, the parting's shadow): where the mouth opens, the lip
    // takes its colour from further in, where it is the lip's own. The rim is a part of the
    // face, as wide on a large photo as on a small one (a texel and a half of a photo that
    // gives the mouth 56 pixels), and never less than the texel and a half a photo's own
    // softness spreads it over. In scene units:
    const float texel = pixel * float(context_ ? context_->viewWidth : 1) / float(std::max(textureWidth_, 1));
    const float* left = rest[columns[0][0]];
    const float* right = rest[columns[n - 1][0]];
    const float deep = std::max(1.5f * texel, std::hypot(right[0] - left[0], right[1] - left[1]) * (1.5f / 56));
    float lipUV[face::kRefinedMouthColumnCount][2] = {};
    float parted = 0;
    for (int c = 0; c < n; ++c) {
        RKVertex& up = m->vertices[columns[c][0]];
        RKVertex& low = m->vertices[columns[c][1]];
        const float* ru = rest[columns[c][0]];
        const float* rl = rest[columns[c][1]];
        const float restGap = std::hypot(rl[0] - ru[0], rl[1] - ru[1]);
        const float dx = low.x - up.x, dy = low.y - up.y, gap = std::hypot(dx, dy);
        // a column parted by less than two pixels beyond the photo's gap stays closed (the
        // upper lip reaches down to the lower); from there the opening grows quickly to the
        // whole parting, which it reaches at four pixels
        const float excess = gap - restGap;
        const float carried = gap - (excess >= 4 * pixel ? excess : std::max(0.0f, 2 * (excess - 2 * pixel)));
        const float ux = gap > 0 ? dx / gap : 0, uy = gap > 0 ? dy / gap : 0;
        beyond = std::max(beyond, gap - carried);
        // What the lips part beyond the photo's gap and the inner mouth does not show is the
        // parting's dark line: it lies along the lower end of what the upper lip carries,
        // just above the inner mouth (across the whole parting where none shows).
        const float line = std::max(0.0f, excess - (gap - carried));
        parting_[c] = {up.x + ux * (carried - line / 2), up.y + uy * (carried - line / 2), up.z, ux, uy, line};
        parted = std::max(parted, line);
        const float inLip[3] = {rl[0] + ux * deep, rl[1] + uy * deep, low.z};
        ProjectToUV(inLip, &lipUV[c][0], &lipUV[c][1]);
        lowerLipColour_[c] = PhotoColour(lipUV[c][0], lipUV[c][1]);
        // The upper lip carries the photo's whole gap (the teeth a photo shows under it, or
        // the parting's shadow); the lower lip opens at its own edge, so nothing of the gap
        // rides down on it as a seam along the opening.
        const float points[4][4] = {{up.x, up.y, ru[2], ru[3]},
                                    {up.x + ux * carried, up.y + uy * carried, rl[2], rl[3]},
                                    {low.x, low.y, rl[2], rl[3]},
                                    {low.x, low.y, rl[2], rl[3]}};
        for (const auto& p : points) {
            RKVertex v{};
            v.x = p[0], v.y = p[1], v.z = up.z, v.nz = -1, v.u = p[2], v.v = p[3];
            v.color = 0xFFFFFFFFu;
            rkAddVertex(mouthFill_, v);
        }
        up.x = points[1][0], up.y = points[1][1];
        low.x = points[2][0], low.y = points[2][1];
    }
    if (parted > kMouthOpenAtRest) partingColumns_ = n;
    // The fill's triangles turn the way the face's own do; the ones the pose has flattened
    // are left out.
    const bool facing = FaceTurn();
    for (int c = 0; c + 1 < n; ++c) {
        const int k = 4 * c;
        AddTurnedTriangle(mouthFill_, facing, k, k + 1, k + 4), AddTurnedTriangle(mouthFill_, facing, k + 1, k + 5, k + 4);
        AddTurnedTriangle(mouthFill_, facing, k + 2, k + 3, k + 6), AddTurnedTriangle(mouthFill_, facing, k + 3, k + 7, k + 6);
    }
    // Where the inner mouth shows, each lip's edge fades into it over a few pixels: bands
    // from its second and third vertex of each column toward the middle of the opening.
    if (beyond > kMouthOpenAtRest && feather_) {
        const RKVertex* v = mouthFill_->vertices;
        for (int c = 0; c + 1 < n; ++c) {
            for (int side = 0; side < 2; ++side) {
                const int a = 4 * c + 1 + side, b = a + 4;  // Um or Lm of this column and the next
                float offset[2][2];
                for (int e = 0; e < 2; ++e) {
                    const RKVertex& p = v[e ? b : a];
                    const RKVertex& q = v[(e ? b : a) + (side ? -1 : 1)];  // the other lip's mid point
                    const float dx = q.x - p.x, dy = q.y - p.y, l = std::hypot(dx, dy);
                    // across a narrow opening the two lips' bands overlap: a sliver
                    // thinner than a pixel fades out instead of showing as specks
                    const float reach = std::min(l, featherWidth_);
                    offset[e][0] = l > 0 ? dx / l * reach : 0, offset[e][1] = l > 0 ? dy / l * reach : 0;
                }
                if (side == 0) {
                    AddFeather(v[a], v[b], offset[0], offset[1], facing);
                    continue;
                }
                // the lower lip: its own colour over the rim, fading from there into the lip,
                // which has that colour itself (its edge against the opening is mixed by
                // coverage over the drawn frame: SmoothLowerLipEdge)
                RKVertex la = v[a], lb = v[b];
                la.u = lipUV[c][0], la.v = lipUV[c][1], lb.u = lipUV[c + 1][0], lb.v = lipUV[c + 1][1];
                float rim[2][2], fade[2][2];
                for (int e = 0; e < 2; ++e) {
                    const float l = std::hypot(offset[e][0], offset[e][1]);
                    const float ix = l > 0 ? -offset[e][0] / l : 0, iy = l > 0 ? -offset[e][1] / l : 0;  // into the lip
                    rim[e][0] = ix * deep, rim[e][1] = iy * deep;
                    fade[e][0] = ix * featherWidth_, fade[e][1] = iy * featherWidth_;
                }
                AddFeather(la, lb, rim[0], rim[1], facing, true);
                RKVertex ra = la, rb = lb;
                ra.x += rim[0][0], ra.y += rim[0][1], rb.x += rim[1][0], rb.y += rim[1][1];
                AddFeather(ra, rb, fade[0], fade[1], facing);
                lowerLipBanded_ = true;
            }
        }
    }
    mouthOpened_ = beyond > kMouthOpenAtRest;
    return mouthOpened_;
}

void CShow::SmoothLowerLipEdge() {
    RKContext* c = context_;
    const int n = mouthFill_ ? mouthFill_->vertexCount / 4 : 0;
    if (!lowerLipBanded_ || n < 2 || !c || !c->colorBuffer) return;
    // The lower lip's edge on the screen (each column's Lm) and, per segment, the way across
    // it into the opening (toward the columns' Um).
    const face::ScreenMap map(*c);
    constexpr int kMost = face::kRefinedMouthColumnCount;
    float ex[kMost], ey[kMost], ox[kMost], oy[kMost], lr[kMost], lg[kMost], lb[kMost];
    const int count = std::min(n, kMost);
    for (int k = 0; k < count; ++k) {
        const RKVertex& low = mouthFill_->vertices[4 * k + 2];
        const RKVertex& up = mouthFill_->vertices[4 * k + 1];
        map.At(low.x, low.y, low.z, &ex[k], &ey[k]);
        map.At(up.x, up.y, up.z, &ox[k], &oy[k]);
        lr[k] = float(lowerLipColour_[k] >> 16 & 255), lg[k] = float(lowerLipColour_[k] >> 8 & 255);
        lb[k] = float(lowerLipColour_[k] & 255);
    }
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    for (int k = 0; k < count; ++k) {
        box[0] = std::min(box[0], ex[k] - 3), box[1] = std::min(box[1], ey[k] - 3);
        box[2] = std::max(box[2], ex[k] + 3), box[3] = std::max(box[3], ey[k] + 3);
    }
    int x0, x1, y0, y1;
    if (!face::PixelSpan(box[0], box[2], c->width, x0, x1) || !face::PixelSpan(box[1], box[3], c->height, y0, y1)) return;
    // The rasteriser puts vertices on whole pixels, so the lip it drew may reach a pixel past
    // the edge or stop short of it. Each pixel from a pixel inside the edge to a pixel and a
    // half out is made again: the lip's own colour there (as its rim band has it) over the
    // opening's colour, read from the frame as drawn two pixels out (less where the opening
    // is narrower), by how much of the pixel the lip covers (half where the edge runs through
    // its middle), so that the edge steps over a pixel in shades instead of whole pixels.
    const face::DrawnPatch drawn(*c, x0, y0, x1, y1);
    const auto at = [&](float qx, float qy) { return drawn.At(qx, qy); };
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            const float qx = float(px) + 0.5f, qy = float(py) + 0.5f;
            // the nearest point of the edge, past its ends (the corners) none
            float best = 3, nx = 0, ny = 0, along = 0, reach = 0;
            int segment = -1;
            for (int k = 0; k + 1 < count; ++k) {
                const float dx = ex[k + 1] - ex[k], dy = ey[k + 1] - ey[k], l2 = dx * dx + dy * dy;
                if (!(l2 > 0)) continue;
                const float t = ((qx - ex[k]) * dx + (qy - ey[k]) * dy) / l2;
                if ((k == 0 && t < 0) || (k + 2 == count && t > 1)) continue;
                const float l = std::sqrt(l2), tc = std::clamp(t, 0.0f, 1.0f);
                float mx = -dy / l, my = dx / l;  // across the edge, turned into the opening
                const float inx = ox[k] + tc * (ox[k + 1] - ox[k]) - ex[k] - tc * dx;
                const float iny = oy[k] + tc * (oy[k + 1] - oy[k]) - ey[k] - tc * dy;
                if (mx * inx + my * iny < 0) mx = -mx, my = -my;
                const float rx = qx - ex[k] - tc * dx, ry = qy - ey[k] - tc * dy;
                const float d = std::copysign(std::hypot(rx, ry), rx * mx + ry * my);
                if (std::abs(d) < std::abs(best))
                    best = d, nx = mx, ny = my, along = tc, segment = k, reach = std::hypot(inx, iny) / 2;
            }
            if (segment < 0 || best <= -1 || best >= 1.5f) continue;
            const float lip = std::clamp(0.5f - best, 0.0f, 1.0f);
            const float out = std::max(0.0f, std::min(2.0f, reach) - best);
            const uint32_t opening = at(qx + nx * out, qy + ny * out);
            const auto mix = [&](const float* v) {
                return uint32_t(std::lround(v[segment] + along * (v[segment + 1] - v[segment])));
            };
            const uint32_t lipColour = (opening & 0xFF000000u) | mix(lr) << 16 | mix(lg) << 8 | mix(lb);
            c->colorBuffer[size_t(py) * size_t(c->width) + size_t(px)] = face::Blend(opening, lipColour, lip);
        }
}

void CShow::RoundMouthCorners() {
    RKContext* c = context_;
    const int n = mouthFill_ ? mouthFill_->vertexCount / 4 : 0;
    if (!mouthOpened_ || n < 3 || !c || !c->colorBuffer) return;
    const face::ScreenMap map(*c);
    const auto screen = [&](int column, int which, float* x, float* y) {
        const RKVertex& v = mouthFill_->vertices[4 * column + which];
        map.At(v.x, v.y, v.z, x, y);
    };
    for (int end = 0; end < 2; ++end) {
        // The corner, where the lips' edges meet, and the opening's edges at the column next
        // to it: the upper lip's (U) and the lower lip's (L).
        float cx, cy, ux, uy, lx, ly;
        screen(end ? n - 1 : 0, 1, &cx, &cy);
        screen(end ? n - 2 : 1, 1, &ux, &uy);
        screen(end ? n - 2 : 1, 2, &lx, &ly);
        const float mx = (ux + lx) / 2, my = (uy + ly) / 2, half = std::hypot(lx - ux, ly - uy) / 2;
        float ax = cx - mx, ay = cy - my;
        const float reach = std::hypot(ax, ay);
        if (!(half > 0.25f) || !(reach > 1)) continue;
        ax /= reach, ay /= reach;
        // Past the column the opening's half width falls from the straight wedge the lips'
        // edges make, and more as it goes on, to nothing in a rounded end: as long as the
        // opening is wide and a good way short of the corner, so the last part of the wedge
        // is the lips meeting.
        const float length = std::min(0.6f * reach, 1.5f * half);
        const auto width = [&](float along) {
            if (along <= 0) return half;
            if (along >= length) return 0.0f;
            const float r = along / length;
            return half * (1 - along / reach) * std::sqrt(1 - r * r);
        };
        // the lips' edges toward the corner, each with its way out of the opening
        const auto edge = [&](float x, float y, float* nx, float* ny) {
            const float dx = cx - x, dy = cy - y, l = std::hypot(dx, dy);
            *nx = l > 0 ? -dy / l : 0, *ny = l > 0 ? dx / l : 0;
            if ((mx - x) * *nx + (my - y) * *ny > 0) *nx = -*nx, *ny = -*ny;
        };
        float unx, uny, lnx, lny;
        edge(ux, uy, &unx, &uny);
        edge(lx, ly, &lnx, &lny);
        const float box[4] = {std::min({cx, ux, lx}) - 2, std::min({cy, uy, ly}) - 2, std::max({cx, ux, lx}) + 2,
                              std::max({cy, uy, ly}) + 2};
        int x0, x1, y0, y1;
        if (!face::PixelSpan(box[0], box[2], c->width, x0, x1) || !face::PixelSpan(box[1], box[3], c->height, y0, y1)) continue;
        // Lips are read from the frame as drawn, a pixel and a half out of the opening past its edge.
        const int sx0 = std::max(x0 - 4, 0), sx1 = std::min(x1 + 4, c->width - 1);
        const int sy0 = std::max(y0 - 4, 0), sy1 = std::min(y1 + 4, c->height - 1);
        const face::DrawnPatch drawn(*c, sx0, sy0, sx1, sy1);
        const auto at = [&](float qx, float qy) { return drawn.At(qx, qy); };
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                const float qx = float(px) + 0.5f, qy = float(py) + 0.5f;
                const float along = (qx - mx) * ax + (qy - my) * ay;
                const float du = (qx - ux) * unx + (qy - uy) * uny, dl = (qx - lx) * lnx + (qy - ly) * lny;
                // the wedge as drawn, with its soft borders, past the column and short of
                // the corner's own pixel
                if (along <= 0 || along > reach + 0.5f || du > 1.5f || dl > 1.5f) continue;
                // how much of the pixel the rounded opening covers, from four by four points in it
                int in = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) {
                        const float sx = qx + (float(i) - 1.5f) / 4 - mx, sy = qy + (float(j) - 1.5f) / 4 - my;
                        in += std::abs(sy * ax - sx * ay) < width(sx * ax + sy * ay);
                    }
                if (in == 16) continue;
                // the nearer lip, from a pixel and a half out past its edge
                const bool upper = du >= dl;
                const uint32_t lip = upper ? at(qx + unx * (1.5f - du), qy + uny * (1.5f - du)) : at(qx + lnx * (1.5f - dl), qy + lny * (1.5f - dl));
                uint32_t& pixel = c->colorBuffer[size_t(py) * size_t(c->width) + size_t(px)];
                pixel = face::Blend(pixel, lip, 1 - float(in) / 16);
            }
    }
}

namespace {
// The colour of the inside of the mouth as a thin parting shows it: the deepest shadow of the
// mouth picture (its darkest patch of an eighth of its side, not a lone texel); black without
// a picture.
uint32_t InsideColour(const RKTexture* t) {
    if (!t || !t->pixels || t->width < 1 || t->height < 1) return 0;
    const int bw = std::max(1, t->width / 8), bh = std::max(1, t->height / 8);
    float best = 1e30f;
    uint32_t out = 0;
    for (int by = 0; by + bh <= t->height; by += bh)
        for (int bx = 0; bx + bw <= t->width; bx += bw) {
            float sum[3] = {};
            for (int y = by; y < by + bh; ++y)
                for (int x = bx; x < bx + bw; ++x)
                    for (int k = 0; k < 3; ++k) sum[k] += float(t->pixels[(size_t(y) * size_t(t->width) + size_t(x)) * 3 + size_t(k)]);
            const float n = float(bw * bh), luma = (0.114f * sum[0] + 0.587f * sum[1] + 0.299f * sum[2]) / n;
            if (luma >= best) continue;
            best = luma, out = 0;  // B, G, R texels: the frame's own order
            for (int k = 0; k < 3; ++k) out |= uint32_t(std::lround(sum[k] / n)) << (8 * k);
        }
    return out;
}
}  // namespace

void CShow::DrawParting() {
    RKContext* c = context_;
    if (partingColumns_ < 2 || !c || !c->colorBuffer) return;
    // The parting's middle line on the screen and its width there, in pixels, at the columns.
    const face::ScreenMap map(*c);
    constexpr int kColumns = face::kRefinedMouthColumnCount;
    float cx[kColumns], cy[kColumns], cw[kColumns];
    for (int k = 0; k < partingColumns_; ++k) {
        const PartingColumn& p = parting_[k];
        float ax, ay, bx, by;
        map.At(p.x - p.ux * p.width / 2, p.y - p.uy * p.width / 2, p.z, &ax, &ay);
        map.At(p.x + p.ux * p.width / 2, p.y + p.uy * p.width / 2, p.z, &bx, &by);
        cx[k] = (ax + bx) / 2, cy[k] = (ay + by) / 2, cw[k] = std::hypot(bx - ax, by - ay);
    }
    // Between the columns the line runs on the smooth curve through them (as the lips are
    // drawn), not on straight chords that bend at each column; its width changes evenly.
    constexpr int kSteps = 4;
    constexpr int kPoints = (kColumns - 1) * kSteps + 1;
    float x[kPoints], y[kPoints], w[kPoints];
    int points = 0;
    for (int k = 0; k + 1 < partingColumns_; ++k) {
        const int a = std::max(k - 1, 0), b = k, d = k + 1, e = std::min(k + 2, partingColumns_ - 1);
        for (int i = 0; i < kSteps; ++i) {
            const float t = float(i) / kSteps, t2 = t * t, t3 = t2 * t;
            const auto at = [&](const float* v) {
                return 0.5f * (2 * v[b] + (v[d] - v[a]) * t + (2 * v[a] - 5 * v[b] + 4 * v[d] - v[e]) * t2 +
                               (3 * v[b] - v[a] - 3 * v[d] + v[e]) * t3);
            };
            x[points] = at(cx), y[points] = at(cy), w[points] = cw[k] + t * (cw[k + 1] - cw[k]);
            ++points;
        }
    }
    x[points] = cx[partingColumns_ - 1], y[points] = cy[partingColumns_ - 1], w[points] = cw[partingColumns_ - 1];
    ++points;
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    for (int k = 0; k < points; ++k) {
        box[0] = std::min(box[0], x[k] - w[k] / 2 - 1), box[1] = std::min(box[1], y[k] - w[k] / 2 - 1);
        box[2] = std::max(box[2], x[k] + w[k] / 2 + 1), box[3] = std::max(box[3], y[k] + w[k] / 2 + 1);
    }
    int x0, x1, y0, y1;
    if (!face::PixelSpan(box[0], box[2], c->width, x0, x1) || !face::PixelSpan(box[1], box[3], c->height, y0, y1)) return;
    // What shows through the parting is the inside of the mouth in its shadow.
    const RKShape* mouth = mouthVariant_ != 0 ? mouthShape1_ : mouthShape2_;
    const uint32_t inside = InsideColour(mouth ? mouth->texture : nullptr);
    // How much of each pixel the parting covers: a line `width` pixels wide seen through
    // pixels a pixel wide, full where the pixel lies wholly on it (wholly dark only where the
    // line is a pixel wide or more), falling off to nothing over a pixel at either side. A
    // parting thinner than a pixel shows as a faint line of its own darkness, never as specks
    // where it happens to cover pixel centres.
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            const float qx = float(px) + 0.5f, qy = float(py) + 0.5f;
            float cover = 0, widest = 0;
            for (int k = 0; k + 1 < points; ++k) {
                const float ex = x[k + 1] - x[k], ey = y[k + 1] - y[k], l2 = ex * ex + ey * ey;
                const float t = l2 > 0 ? std::clamp(((qx - x[k]) * ex + (qy - y[k]) * ey) / l2, 0.0f, 1.0f) : 0.0f;
                const float width = w[k] + t * (w[k + 1] - w[k]);
                const float d = std::hypot(qx - x[k] - t * ex, qy - y[k] - t * ey);
                const float outer = (width + 1) / 2, inner = std::abs(width - 1) / 2;
                if (d >= outer) continue;
                const float full = std::min(width, 1.0f);
                cover = std::max(cover, d <= inner ? full : full * (outer - d) / (outer - inner));
                widest = std::max(widest, width);
            }
            if (cover <= 0) continue;
            // a slit thinner than a pixel lets in less light: its inside is darker still
            uint32_t& at = c->colorBuffer[size_t(py) * size_t(c->width) + size_t(px)];
            at = face::Blend(at, face::Blend(0, inside, std::min(widest, 1.0f)), cover);
        }
}
