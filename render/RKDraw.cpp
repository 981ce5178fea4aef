// rkDrawShape: vertices projected and lit on the processor, then rasterised.
#include <new>

#include "render/RKContext.h"
#include "render/RKDebug.h"
#include "render/RKLighting.h"
#include "render/RKMath.h"
#include "render/RKShape.h"

namespace {

void ProjectVertices(const RKShape& shape, RKContext& c, MerVertex* out) {
    float wv[16], m[16];
    rkMatrixMultiply(wv, c.world, c.view);
    rkMatrixMultiply(m, wv, c.projection);
    // onto the view rectangle, as onto a buffer of its size placed there
    const float hw = float(c.viewWidth) / 2.0f, hh = float(c.viewHeight) / 2.0f;
    const bool linear = c.states[RK_SLOT_LINEAR_DEPTH] != 0;
    const float n = c.camera.nearPlane, f = c.camera.farPlane;
    for (int i = 0; i < shape.vertexCount; ++i) {
        const RKVertex& v = shape.vertices[i];
        const float pos[3] = {v.x, v.y, v.z};
        float p[3];
        rkTransformPoint(p, pos, m);
        out[i].x = p[0] * hw + hw + float(c.viewX);
        out[i].y = float(c.viewY + c.viewHeight) - (p[1] * hh + hh);
        if (!linear) {
            out[i].z = p[2];
        } else {
            float q[3];
            rkTransformPoint(q, pos, wv);
            // Linear depth takes view-space z from world times view and scales it so that the near
            // plane gives 0 and the far plane gives 1. Equal planes would divide by zero, so they
            // give 1 instead.
            out[i].z = f == n ? 1.0f : (q[2] - n) / (f - n);
        }
    }
}

}  // namespace

// Only point and line lists, line strips and triangle lists are drawn; strips, fans and unknown
// types return 0. Vertices are copied in as given. LIT and PROJECT modes project them, and LIT
// also writes lit colours into out with a stride of one MerVertex. The specular term gets the
// camera direction only when its state is on. An indexed shape without indices draws nothing but
// still returns 1.
int rkDrawShape(RKShape* shape, RKContext* c) {
    if (!c || !shape) return 0;
    int kind;
    switch (shape->primitiveType) {
        case RK_POINT_LIST: kind = MER_POINT_LIST; break;
        case RK_LINE_LIST: kind = MER_LINE_LIST; break;
        case RK_LINE_STRIP: kind = MER_LINE_STRIP; break;
        case RK_TRIANGLE_LIST: kind = MER_TRIANGLE_LIST; break;
        case RK_TRIANGLE_STRIP:
        case RK_TRIANGLE_FAN:
            rkDebugPrint("Unsupported primitive type : %d", shape->primitiveType);
            return 0;
        default:
            rkDebugPrint("Unknown primitive type : %d", shape->primitiveType);
            return 0;
    }
    // Null vertices or a non-positive count draw with zero vertices rather than failing.
    const int n = shape->vertices && shape->vertexCount > 0 ? shape->vertexCount : 0;
    try {
        // The scratch list is reused across draws, so it grows to the largest shape drawn and is
        // not shrunk afterwards.
        c->drawVertices.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        rkDebugPrint("Cannot allocate %d vertices", n);
        return 0;
    }
    MerVertex* out = c->drawVertices.data();
    // The shape's texture is bound even when there are no vertices.
    rkSetTexture(shape->texture, c);
    for (int i = 0; i < n; ++i) {
        const RKVertex& v = shape->vertices[i];
        out[i] = MerVertex{v.x, v.y, v.z, v.color, v.u, v.v};
    }
    if (n > 0 && (shape->lightingMode == RK_LIGHTING_LIT || shape->lightingMode == RK_LIGHTING_PROJECT)) {
        ProjectVertices(*shape, *c, out);
        if (shape->lightingMode == RK_LIGHTING_LIT) {
            const RKMaterial& mat = (shape->flags & RK_SHAPE_OWN_MATERIAL) ? shape->material : c->material;
            rkLightVertices(shape->vertices, n, &out[0].color, sizeof(MerVertex), mat, *c,
                            c->states[RK_SLOT_SPECULAR] ? c->camera.direction : nullptr);
        }
    }
    if (shape->flags & RK_SHAPE_INDEXED) {
        if (shape->indices && shape->indexCount > 0)
            merDrawIndexedPrimitive(c->mer, kind, out, n, shape->indices, shape->indexCount);
    } else {
        merDrawPrimitive(c->mer, kind, out, n);
    }
    return 1;
}
