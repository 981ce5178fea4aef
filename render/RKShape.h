#pragma once
#include <cstdint>

#include "common/RKVertex.h"
#include "render/RKCamera.h"
#include "render/RKMaterial.h"
#include "render/RKTexture.h"

struct RKContext;

// Primitive types of a shape.
enum : int32_t {
    RK_POINT_LIST = 1, RK_LINE_LIST = 2, RK_LINE_STRIP = 3, RK_TRIANGLE_LIST = 4, RK_TRIANGLE_STRIP = 5,
    RK_TRIANGLE_FAN = 6
};
// Lighting modes: 1 transform, project and light; 2 transform and project; other values:
// the vertices are already in screen space.
enum : int32_t { RK_LIGHTING_LIT = 1, RK_LIGHTING_PROJECT = 2 };
// Shape flags.
enum : uint32_t {
    RK_SHAPE_INDEXED = 1, RK_SHAPE_OWNS_RECORD = 2, RK_SHAPE_OWNS_VERTICES = 4, RK_SHAPE_OWNS_INDICES = 8,
    RK_SHAPE_OWN_MATERIAL = 16
};
// Flags of the projection and lighting operations.
enum : uint32_t { RK_PROJECT_WORLD = 1, RK_PROJECT_VIEW = 2, RK_PROJECT_PROJECTION = 4, RK_PROJECT_CONTEXT = 16 };
enum : uint32_t { RK_LIGHT_NO_SPECULAR = 2 };

// One drawable primitive list with its vertices, 16-bit indices, material, texture and
// bounds. Buffers are malloc blocks; the owned bits say which ones rkFreeShape releases.
struct RKShape {
    int32_t id;
    int32_t primitiveType;
    int32_t lightingMode;
    uint32_t flags;
    RKVertex* vertices;
    int32_t vertexCount;
    int32_t vertexCapacity;
    uint16_t* indices;
    int32_t indexCount;
    int32_t indexCapacity;
    RKMaterial material;
    RKTexture* texture;
    RKTexture* texture2;
    float boundsMax[3];
    float boundsMin[3];
    void* user;
};

RKShape* rkCreateShape(int32_t primitiveType, int32_t lightingMode, int indexed);
RKShape* rkCopyShape(const RKShape* source);
// A new indexed shape with only the vertices that the indices use; none when the source is
// not indexed, an index names no vertex, or memory is short.
RKShape* rkCompactShape(const RKShape* source);
void rkFreeShape(RKShape* shape);
void rkResetShape(RKShape* shape);

int rkAddVertex(RKShape* shape, const RKVertex& vertex);
int rkSetVertex(RKShape* shape, int i, const RKVertex& vertex);
RKVertex* rkGetVertex(RKShape* shape, int i);
int rkAddIndex(RKShape* shape, uint16_t value);
int rkSetIndex(RKShape* shape, int i, uint16_t value);
uint16_t rkGetIndex(const RKShape* shape, int i);
// out = max x, y, z then min x, y, z (also stored in the shape).
void rkGetShapeBounds(RKShape* shape, float out[6]);
// 0 opaque black, 1 set, 2 add, 3 subtract, 4 multiply by the colour (r, g, b, a).
void rkShapeColorOp(RKShape* shape, int operation, const float* color);

void rkTransformShape(RKShape* shape, const float matrix[16]);
int rkProjectShape(RKShape* shape, const float* world, const RKCamera* camera, uint32_t flags, RKContext* context);
int rkUnprojectShape(RKShape* shape, const float* world, const RKCamera* camera, uint32_t flags, RKContext* context);
void rkGenerateNormals(RKShape* shape, int smooth);
int rkLightShape(const RKShape* source, RKShape* dest, const RKCamera* camera, uint32_t flags, RKContext* context);
void rkMatrixRotation(const float matrix[16], float out[16]);
// Grows *buffer from count to count + add elements of elementSize bytes, the new part
// zero-filled; returns the buffer, or none (the old buffer kept) when memory is short.
void* rkGrowBuffer(void** buffer, int count, int add, int elementSize);

// The reset bounding box: max = -FLT_MAX, min = +FLT_MAX.
void rkResetBounds(float boundsMax[3], float boundsMin[3]);
