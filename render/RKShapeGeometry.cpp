// Whole-shape operations: colours, transform, projection, normals and lighting.
#include <cmath>
#include <cstring>
#include <vector>

#include "render/RKContext.h"
#include "render/RKDebug.h"
#include "render/RKLighting.h"
#include "render/RKMath.h"
#include "render/RKShape.h"

namespace {

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A zero-length vector is left as it is, so a degenerate triangle or an all-zero sum yields a zero
// normal instead of a division by zero.
void Normalize(float v[3]) {
    const float len = std::sqrt(Dot(v, v));
    if (len == 0.0f) return;
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

void Position(const RKVertex& v, float p[3]) {
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
}

// Face normal normalize(normalize?(B - A) x normalize?(C - B)).
void FaceNormal(const RKVertex& a, const RKVertex& b, const RKVertex& c, bool normalizeEdges, float n[3]) {
    float pa[3], pb[3], pc[3], e1[3], e2[3];
    Position(a, pa);
    Position(b, pb);
    Position(c, pc);
    // The edges run A to B and B to C, and the sign of their cross product follows the triangle's
    // winding, so reordering the vertices flips the normal.
    rkVecSub(e1, pb, pa);
    rkVecSub(e2, pc, pb);
    if (normalizeEdges) {
        Normalize(e1);
        Normalize(e2);
    }
    rkVecCross(n, e1, e2);
    Normalize(n);
}

void SetNormal(RKVertex& v, const float n[3]) {
    v.nx = n[0];
    v.ny = n[1];
    v.nz = n[2];
}

// World, view and projection of the projection operations, and the viewport half sizes.
struct Projection {
    float w[16], v[16], p[16];
    // height is the full viewport height and is used to turn y downward; halfW and halfH map the
    // range -1..1 onto pixels.
    float halfW, halfH, height;
};

// Every matrix starts as identity and is replaced only when its flag is set, so RK_PROJECT_WORLD |
// RK_PROJECT_PROJECTION leaves the view as identity. The camera supplies view and projection
// unless it is absent or RK_PROJECT_CONTEXT is set; then the context's matrices are copied.
// Returns false when a requested matrix has neither source, or when neither camera nor context
// gives a viewport. mirror adds an x flip only to a camera-built view.
bool BuildProjection(const float* world, const RKCamera* cam, uint32_t flags, const RKContext* ctx, bool mirror,
                     Projection& out) {
    rkMatrixIdentity(out.w);
    rkMatrixIdentity(out.v);
    rkMatrixIdentity(out.p);
    if ((flags & RK_PROJECT_WORLD) && world) std::memcpy(out.w, world, sizeof out.w);
    const bool fromCamera = cam && !(flags & RK_PROJECT_CONTEXT);
    if (flags & RK_PROJECT_VIEW) {
        if (fromCamera) {
            float dir[3] = {cam->direction[0], cam->direction[1], cam->direction[2]};
            BuildViewMatrix(cam->eye, dir, cam->up, out.v);
            if (mirror) {
                // Negates x after the view transform.
                static constexpr float kMirrorX[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
                rkMatrixMultiply(out.v, out.v, kMirrorX);
            }
        } else if (ctx) {
            std::memcpy(out.v, ctx->view, sizeof out.v);
        } else {
            return false;
        }
    }
    if (flags & RK_PROJECT_PROJECTION) {
        if (fromCamera) BuildProjectionMatrix(cam->nearPlane, cam->farPlane, cam->fov, cam->aspect, out.p);
        else if (ctx) std::memcpy(out.p, ctx->projection, sizeof out.p);
        else return false;
    }
    // The viewport comes from the camera, or from the context when there is no camera.
    if (cam) {
        out.height = float(cam->viewportHeight);
        out.halfW = float(cam->viewportWidth) / 2.0f;
    } else if (ctx) {
        out.height = float(ctx->height);
        out.halfW = float(ctx->width) / 2.0f;
    } else {
        return false;
    }
    out.halfH = out.height / 2.0f;
    return true;
}

}  // namespace

// Each colour is split into four floats, changed and rebuilt. Operation 0 ignores color, and any
// other value needs it. An unknown operation only round-trips the colour through the split and the
// build.
void rkShapeColorOp(RKShape* s, int op, const float* color) {
    if (op != 0 && !color) return;
    for (int i = 0; i < s->vertexCount; ++i) {
        float c[4];
        rkSplitColor(s->vertices[i].color, c);
        switch (op) {
            case 0: c[0] = c[1] = c[2] = 0.0f; c[3] = 1.0f; break;
            case 1: for (int k = 0; k < 4; ++k) c[k] = color[k]; break;
            case 2: for (int k = 0; k < 4; ++k) c[k] += color[k]; break;
            case 3: for (int k = 0; k < 4; ++k) c[k] -= color[k]; break;
            case 4: for (int k = 0; k < 4; ++k) c[k] *= color[k]; break;
            default: break;
        }
        s->vertices[i].color = rkBuildColor(c);
    }
}

// Gram-Schmidt on the upper-left 3x3 rows: row 0 is normalised, row 1 loses its part along row 0,
// and row 2 loses its parts along rows 0 and 1. If the rows then form a left-handed set, all three
// are negated. Translation and scale drop out, so a uniform scale of 2 gives the identity, and the
// rest of out is identity.
void rkMatrixRotation(const float m[16], float out[16]) {
    float r0[3] = {m[0], m[1], m[2]}, r1[3] = {m[4], m[5], m[6]}, r2[3] = {m[8], m[9], m[10]};
    Normalize(r0);
    float k = Dot(r1, r0);
    for (int i = 0; i < 3; ++i) r1[i] -= k * r0[i];
    Normalize(r1);
    const float k0 = Dot(r2, r0);
    for (int i = 0; i < 3; ++i) r2[i] -= k0 * r0[i];
    const float k1 = Dot(r2, r1);
    for (int i = 0; i < 3; ++i) r2[i] -= k1 * r1[i];
    Normalize(r2);
    float cross[3];
    rkVecCross(cross, r1, r2);
    if (Dot(r0, cross) < 0)
        for (int i = 0; i < 3; ++i) {
            r0[i] = -r0[i];
            r1[i] = -r1[i];
            r2[i] = -r2[i];
        }
    rkMatrixIdentity(out);
    std::memcpy(out + 0, r0, sizeof r0);
    std::memcpy(out + 4, r1, sizeof r1);
    std::memcpy(out + 8, r2, sizeof r2);
}

// Positions go through the full matrix. Normals of lit shapes go only through its rotation part
// and are renormalised, so translation and scale in the matrix do not bend them.
void rkTransformShape(RKShape* s, const float matrix[16]) {
    float rot[16];
    rkMatrixRotation(matrix, rot);
    for (int i = 0; i < s->vertexCount; ++i) {
        RKVertex& v = s->vertices[i];
        float p[3];
        Position(v, p);
        rkTransformPoint(p, p, matrix);
        v.x = p[0];
        v.y = p[1];
        v.z = p[2];
        if (s->lightingMode == RK_LIGHTING_LIT) {
            float n[3] = {v.nx, v.ny, v.nz};
            rkTransformPoint(n, n, rot);
            Normalize(n);
            SetNormal(v, n);
        }
    }
}

// In a 320 x 240 viewport (halfW 160, halfH 120), a projected point (0, 0) lands at pixel (160,
// 120) and (1, 1) at (320, 0): y is flipped so +1 is the top row. z is kept as projected, and nx
// is overwritten with the reciprocal of the value rkTransformPoint returns.
int rkProjectShape(RKShape* s, const float* world, const RKCamera* cam, uint32_t flags, RKContext* ctx) {
    Projection pr;
    if (!s || !BuildProjection(world, cam, flags, ctx, true, pr)) return 0;
    float wv[16], m[16];
    rkMatrixMultiply(wv, pr.w, pr.v);
    rkMatrixMultiply(m, wv, pr.p);
    for (int i = 0; i < s->vertexCount; ++i) {
        RKVertex& v = s->vertices[i];
        float p[3];
        Position(v, p);
        const float w = rkTransformPoint(p, p, m);
        v.x = p[0] * pr.halfW + pr.halfW;
        v.y = pr.height - (p[1] * pr.halfH + pr.halfH);
        v.z = p[2];
        v.nx = 1.0f / w;
    }
    return 1;
}

// Screen x and y map to (halfW - x) / halfW and (halfH - y) / halfH, so x = 0 and y = 0 each give
// +1; z passes through. The inverses are multiplied in the order projection, view, world, and a
// camera view is built here without the mirror.
int rkUnprojectShape(RKShape* s, const float* world, const RKCamera* cam, uint32_t flags, RKContext* ctx) {
    Projection pr;
    if (!s || !BuildProjection(world, cam, flags, ctx, false, pr)) return 0;
    float pi[16], vi[16], wi[16], m[16];
    rkMatrixInverse(pi, pr.p);
    rkMatrixInverse(vi, pr.v);
    rkMatrixInverse(wi, pr.w);
    rkMatrixMultiply(m, pi, vi);
    rkMatrixMultiply(m, m, wi);
    for (int i = 0; i < s->vertexCount; ++i) {
        RKVertex& v = s->vertices[i];
        float p[3] = {(pr.halfW - v.x) / pr.halfW, (pr.halfH - v.y) / pr.halfH, v.z};
        rkTransformPoint(p, p, m);
        v.x = p[0];
        v.y = p[1];
        v.z = p[2];
    }
    return 1;
}

// Strip and fan shapes are refused with a message, and other non-list types return silently.
void rkGenerateNormals(RKShape* s, int smooth) {
    if (s->primitiveType == RK_TRIANGLE_STRIP || s->primitiveType == RK_TRIANGLE_FAN) {
        rkDebugPrint("Normal generation not supported!");
        return;
    }
    if (s->primitiveType != RK_TRIANGLE_LIST) return;
    const int n = s->vertexCount;
    RKVertex* v = s->vertices;
    // Indexed shapes always get smooth normals: each vertex averages the face normals of the
    // triangles that use it. Triangles with an index past the vertices are skipped, as is a
    // trailing partial triangle, and a vertex that no triangle uses gets a zero normal.
    if (s->flags & RK_SHAPE_INDEXED) {
        if (!smooth) rkDebugPrint("Indexed shape can only generate smooth normal");
        std::vector<float> sum(size_t(n) * 3, 0.0f);
        std::vector<int> uses(size_t(n), 0);
        for (int t = 0; t + 2 < s->indexCount; t += 3) {
            const int i0 = s->indices[t], i1 = s->indices[t + 1], i2 = s->indices[t + 2];
            if (i0 >= n || i1 >= n || i2 >= n) continue;
            float f[3];
            FaceNormal(v[i0], v[i1], v[i2], false, f);
            for (int i : {i0, i1, i2}) {
                for (int k = 0; k < 3; ++k) sum[size_t(i) * 3 + k] += f[k];
                ++uses[size_t(i)];
            }
        }
        for (int i = 0; i < n; ++i) {
            float m[3] = {0, 0, 0};
            if (uses[size_t(i)]) {
                for (int k = 0; k < 3; ++k) m[k] = sum[size_t(i) * 3 + k] / float(uses[size_t(i)]);
                Normalize(m);
            }
            SetNormal(v[i], m);
        }
        return;
    }
    // Unindexed shapes first get one flat normal per triangle of three consecutive vertices;
    // vertices left over beyond a multiple of three keep their normals.
    for (int t = 0; t + 2 < n; t += 3) {
        float f[3];
        FaceNormal(v[t], v[t + 1], v[t + 2], true, f);
        SetNormal(v[t], f);
        SetNormal(v[t + 1], f);
        SetNormal(v[t + 2], f);
    }
    if (!smooth) return;
    // Vertices within 0.001 on every axis of a group's first vertex share the average of their
    // normals. The average is not renormalised, so normals (1, 0, 0) and (0, 1, 0) both become
    // (0.5, 0.5, 0).
    std::vector<int> group(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        if (group[size_t(i)] >= 0) continue;
        group[size_t(i)] = i;
        std::vector<int> members{i};
        for (int j = i + 1; j < n; ++j)
            if (group[size_t(j)] < 0 && std::fabs(v[j].x - v[i].x) < 0.001f && std::fabs(v[j].y - v[i].y) < 0.001f &&
                std::fabs(v[j].z - v[i].z) < 0.001f) {
                group[size_t(j)] = i;
                members.push_back(j);
            }
        float m[3] = {0, 0, 0};
        for (int j : members) {
            m[0] += v[j].nx;
            m[1] += v[j].ny;
            m[2] += v[j].nz;
        }
        const float inv = 1.0f / float(members.size());
        for (float& x : m) x *= inv;
        for (int j : members) SetNormal(v[j], m);
    }
}

// Needs equal vertex counts and writes only colours into dst, stepping through dst by one RKVertex
// per vertex.
int rkLightShape(const RKShape* src, RKShape* dst, const RKCamera* cam, uint32_t flags, RKContext* ctx) {
    if (!src || !dst || !ctx) return 0;
    if (src->vertexCount != dst->vertexCount) {
        rkDebugPrint("The size of source/dest vertex list not equal.");
        return 0;
    }
    // The shape's own material is used only with RK_SHAPE_OWN_MATERIAL; otherwise the context's
    // material is used.
    const RKMaterial& mat = (src->flags & RK_SHAPE_OWN_MATERIAL) ? src->material : ctx->material;
    float dir[3];
    const float* camDir = nullptr;
    // A camera direction is handed on only when a camera is given and RK_LIGHT_NO_SPECULAR is
    // clear; otherwise camDir stays null.
    if (cam && !(flags & RK_LIGHT_NO_SPECULAR)) {
        std::memcpy(dir, cam->direction, sizeof dir);
        camDir = dir;
    }
    if (src->vertexCount > 0)
        rkLightVertices(src->vertices, src->vertexCount, &dst->vertices[0].color, sizeof(RKVertex), mat, *ctx, camDir);
    return 1;
}
