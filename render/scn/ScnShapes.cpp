// Shapes from a scene geometry: one per material, all sharing the first shape's vertices.
#include <new>
#include <vector>

#include "render/RKShape.h"
#include "render/scn/ScnRead.h"

namespace {

// Running shape identifier, process-wide.
int32_t g_nextShapeId = 0;

void FreeShapes(RKShape** shapes, int count) {
    for (int i = count - 1; i >= 0; --i) rkFreeShape(shapes[i]);
    delete[] shapes;
}

}  // namespace

int scnBuildShapes(const SCNGEOM* g, ShowMesh* entry) {
    if (!g || !entry) return 0;
    const int count = g->materialCount > 0 ? g->materialCount : 1;
    const int vertexCount = g->vertices && g->vertexCount > 0 ? g->vertexCount : 0;
    const int faceCount = g->faces && g->faceCount > 0 ? g->faceCount : 0;

    // Faces that name a vertex outside the array are reported and left out (indices are
    // 16 bits, so no vertex beyond 65535 can be named either).
    std::vector<bool> usable;
    try {
        usable.assign(size_t(faceCount), true);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int f = 0; f < faceCount; ++f) {
        for (int32_t index : g->faces[f].vertex) {
            if (index < 0 || index >= vertexCount || index > 0xFFFF) {
                scnMessage("Invalid vertex index : %d\n", int(index));
                usable[f] = false;
            }
        }
    }

    RKShape** shapes = new (std::nothrow) RKShape*[count]();
    if (!shapes) return 0;
    for (int m = 0; m < count; ++m) {
        RKShape* s = rkCreateShape(RK_TRIANGLE_LIST, RK_LIGHTING_LIT, 1);
        if (!s) {
            FreeShapes(shapes, m);
            return 0;
        }
        shapes[m] = s;
        s->id = ++g_nextShapeId;
        SCNMATERIAL* material = g->materials && m < g->materialCount ? &g->materials[m] : nullptr;
        s->user = material;
        s->flags |= RK_SHAPE_OWN_MATERIAL;
        if (material) {
            for (int k = 0; k < 3; ++k) {
                s->material.ambient[k] = material->ambient[k];
                s->material.diffuse[k] = material->diffuse[k];
                s->material.specular[k] = material->specular[k];
            }
            s->material.power = material->power;
            s->texture = scnGetTexture(&material->map1);
            material->map2.name[sizeof material->map2.name - 1] = '\0';
            if (material->map2.name[0]) s->texture2 = scnGetTexture(&material->map2);
        } else {
            s->material = {{0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}, {0.8f, 0.8f, 0.8f, 1}, 30};
        }
        s->material.ambient[3] = s->material.diffuse[3] = s->material.specular[3] = 1;
    }

    RKShape* first = shapes[0];
    for (int i = 0; i < vertexCount; ++i) {
        const SCNVERTEX& sv = g->vertices[i];
        RKVertex v{};
        v.x = sv.x, v.y = sv.y, v.z = sv.z;
        v.nx = sv.nx, v.ny = sv.ny, v.nz = sv.nz;
        v.color = 0xFF000000u | ((sv.colour >> 8) & 0x00FFFFFFu);
        v.u = v.u2 = sv.u;
        v.v = v.v2 = sv.v;
        if (rkAddVertex(first, v) < 0) {
            FreeShapes(shapes, count);
            return 0;
        }
    }
    std::vector<bool> hasFaces(size_t(count), false);
    for (int f = 0; f < faceCount; ++f)
        if (usable[f] && g->faces[f].material >= 0 && g->faces[f].material < count) hasFaces[g->faces[f].material] = true;
    for (int m = 1; m < count; ++m) {
        shapes[m]->lightingMode = first->lightingMode;
        // A shape without faces holds no vertices: a borrowed array would be left behind when
        // the first shape's array grows (the face scene adds vertices to it), and drawing
        // even an empty shape reads its vertices.
        if (!hasFaces[m]) continue;
        // borrowed: the first shape owns and frees the vertex array
        shapes[m]->vertices = first->vertices;
        shapes[m]->vertexCount = first->vertexCount;
        shapes[m]->vertexCapacity = first->vertexCapacity;
    }
    for (int f = 0; f < faceCount; ++f) {
        const SCNFACE& face = g->faces[f];
        if (!usable[f] || face.material < 0 || face.material >= count) continue;
        for (int32_t index : face.vertex) {
            if (rkAddIndex(shapes[face.material], uint16_t(index)) < 0) {
                FreeShapes(shapes, count);
                return 0;
            }
        }
    }

    entry->loaded = 1;
    entry->shapeCount = count;
    entry->geometry = g;
    entry->shapes = shapes;
    entry->scratch = nullptr;
    return 1;
}
