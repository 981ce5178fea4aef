/*
 * Tests shapes and their operations: growth of owned and borrowed vertex and index arrays, copying
 * and compacting, bounds, colour operations, normal generation, projection through a camera,
 * matrix transforms, and lighting on the CPU through a memory context. Shapes come from
 * rkCreateShape and are freed by ShapePtr. Flags record which arrays a shape owns, and the
 * borrowed-buffer case shows rkFreeShape leaving memory it does not own alone. Error paths are
 * checked through the exact lines the library prints.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/diag/Diagnostics.h"
#include "render/RKContext.h"
#include "render/RKMath.h"
#include "render/RKShape.h"

using platform::diag::Capture;

namespace {
// Zero-initialises the vertex, so normals and texture coordinates start at 0 before position and
// colour are set.
RKVertex Vtx(float x, float y, float z, uint32_t color = 0xFF808080u) {
    RKVertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.color = color;
    return v;
}
// Frees the shape at the end of scope; rkFreeShape is shown accepting null, so a failed create
// needs no special case.
struct ShapePtr {
    RKShape* s;
    explicit ShapePtr(RKShape* shape) : s(shape) {}
    ~ShapePtr() { rkFreeShape(s); }
    RKShape* operator->() const { return s; }
};
// Reads a float's bit pattern so that the reset bounds can be checked exactly against ±FLT_MAX.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
}  // namespace

TEST(RKShape, CreateAndGrowByBlocks) {
    // The last argument asks for an indexed shape; the new shape owns its record but gets no
    // vertex array until the first add.
    ShapePtr s(rkCreateShape(RK_TRIANGLE_LIST, RK_LIGHTING_LIT, 1));
    ASSERT_TRUE(s.s);
    EXPECT_EQ(s->flags, uint32_t(RK_SHAPE_OWNS_RECORD | RK_SHAPE_INDEXED));
    EXPECT_EQ(s->vertices, nullptr);
    // The first add allocates 16 vertices and marks the array as owned; the 17th add grows the
    // capacity to 32.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rkAddVertex(s.s, Vtx(float(i), 0, 0)), i);
    EXPECT_EQ(s->vertexCapacity, 16);
    EXPECT_TRUE(s->flags & RK_SHAPE_OWNS_VERTICES);
    EXPECT_EQ(rkAddVertex(s.s, Vtx(16, 0, 0)), 16);
    EXPECT_EQ(s->vertexCapacity, 32);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(rkGetVertex(s.s, i)->x, float(i));
    // Slots past the count are zero-filled.
    EXPECT_EQ(s->vertices[20].x, 0.0f);  // grown memory is zero-filled

    // Reads and writes accept only 0..count-1. Set returns 0 outside that range and 1 on success,
    // so it cannot append.
    EXPECT_EQ(rkGetVertex(s.s, 17), nullptr);
    EXPECT_EQ(rkGetVertex(s.s, -1), nullptr);
    EXPECT_EQ(rkSetVertex(s.s, 17, Vtx(1, 1, 1)), 0);
    EXPECT_EQ(rkSetVertex(s.s, 16, Vtx(1, 1, 1)), 1);

    EXPECT_EQ(rkAddIndex(s.s, 5), 0);
    EXPECT_EQ(s->indexCapacity, 128);
    EXPECT_EQ(rkGetIndex(s.s, 0), 5);
    // 0xFFFF is what an index read returns when it is out of range.
    EXPECT_EQ(rkGetIndex(s.s, 1), 0xFFFF);
    EXPECT_EQ(rkGetIndex(s.s, -1), 0xFFFF);
    EXPECT_EQ(rkSetIndex(s.s, 1, 2), 0);
    EXPECT_EQ(rkSetIndex(s.s, 0, 2), 1);
    EXPECT_EQ(rkAddVertex(nullptr, Vtx(0, 0, 0)), -1);
    EXPECT_EQ(rkAddIndex(nullptr, 0), -1);
    rkFreeShape(nullptr);
}

TEST(RKShape, BorrowedFullBufferDoesNotGrow) {
    RKVertex borrowed[2] = {Vtx(1, 2, 3), Vtx(4, 5, 6)};
    RKShape s{};
    s.primitiveType = RK_TRIANGLE_LIST;
    s.vertices = borrowed;
    s.vertexCount = s.vertexCapacity = 2;
    // A full borrowed array without the owns flag makes the add fail with -1 rather than
    // reallocate memory the shape does not own; the pointer and count stay as they were.
    EXPECT_EQ(rkAddVertex(&s, Vtx(7, 8, 9)), -1);
    EXPECT_EQ(s.vertexCount, 2);
    EXPECT_EQ(s.vertices, borrowed);
    rkFreeShape(&s);  // nothing owned: nothing freed
    EXPECT_EQ(borrowed[1].x, 4.0f);
}

TEST(RKShape, CopyCompactAndReset) {
    ShapePtr src(rkCreateShape(RK_TRIANGLE_LIST, 1, 1));
    for (int i = 0; i < 6; ++i) rkAddVertex(src.s, Vtx(float(i), float(10 * i), 0));
    for (uint16_t i : {5, 2, 5}) rkAddIndex(src.s, i);
    src->material.power = 7;
    int owner = 0;
    src->user = &owner;
    src->id = 9;

    // The copy gets its own vertex array with capacity trimmed to the count, keeps id, user
    // pointer and material, and owns its record.
    ShapePtr copy(rkCopyShape(src.s));
    ASSERT_TRUE(copy.s);
    EXPECT_EQ(copy->id, 9);
    EXPECT_EQ(copy->vertexCount, 6);
    EXPECT_EQ(copy->vertexCapacity, 6);
    EXPECT_EQ(copy->indexCount, 3);
    EXPECT_NE(copy->vertices, src->vertices);
    EXPECT_EQ(copy->user, &owner);
    EXPECT_EQ(copy->material.power, 7.0f);
    EXPECT_TRUE(copy->flags & RK_SHAPE_OWNS_RECORD);

    // Compacting keeps only referenced vertices in old-index order (2, then 5), rewrites indices
    // 5, 2, 5 as 1, 0, 1, clears id and user, and sets the low four flag bits.
    ShapePtr packed(rkCompactShape(src.s));
    ASSERT_TRUE(packed.s);
    ASSERT_EQ(packed->vertexCount, 2);
    EXPECT_EQ(packed->vertices[0].x, 2.0f);
    EXPECT_EQ(packed->vertices[1].x, 5.0f);
    EXPECT_EQ(rkGetIndex(packed.s, 0), 1);
    EXPECT_EQ(rkGetIndex(packed.s, 1), 0);
    EXPECT_EQ(rkGetIndex(packed.s, 2), 1);
    EXPECT_EQ(packed->id, 0);
    EXPECT_EQ(packed->user, nullptr);
    EXPECT_EQ(packed->flags & 15u, 15u);

    // An index that names no vertex makes no compact shape.
    rkAddIndex(src.s, 6);
    Capture cap;
    EXPECT_EQ(rkCompactShape(src.s), nullptr);
    EXPECT_EQ(cap.joined(), "RK:Index 6 out of range in rkCompactShape\n");

    // Reset empties the vertex list but keeps the allocation (capacity still 6) and sets the
    // bounds to max -FLT_MAX and min FLT_MAX.
    rkResetShape(copy.s);
    EXPECT_EQ(copy->vertexCount, 0);
    EXPECT_EQ(copy->vertexCapacity, 6);
    EXPECT_EQ(Bits(copy->boundsMax[0]), 0xFF7FFFFFu);
    EXPECT_EQ(Bits(copy->boundsMin[2]), 0x7F7FFFFFu);
}

TEST(RKShape, BoundsAndColourOperations) {
    ShapePtr s(rkCreateShape(RK_POINT_LIST, 0, 0));
    float b[6];
    // Bounds are laid out as max x, y, z then min x, y, z; an empty shape reports -FLT_MAX as max
    // and FLT_MAX as min.
    rkGetShapeBounds(s.s, b);
    EXPECT_EQ(b[0], -FLT_MAX);
    EXPECT_EQ(b[5], FLT_MAX);
    rkAddVertex(s.s, Vtx(1, -2, 3, 0x80402010u));
    rkAddVertex(s.s, Vtx(-1, 5, 0, 0xFFFFFFFFu));
    rkGetShapeBounds(s.s, b);
    EXPECT_EQ((std::vector<float>(b, b + 6)), (std::vector<float>{1, 5, 3, -1, -2, 0}));

    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    // 0.5 of 255 truncates to 0x7F in every channel, alpha included; after op 0 with no factors,
    // both vertices are opaque black.
    rkShapeColorOp(s.s, 4, half);
    EXPECT_EQ(s->vertices[1].color, 0x7F7F7F7Fu);
    rkShapeColorOp(s.s, 1, half);
    EXPECT_EQ(s->vertices[0].color, 0x7F7F7F7Fu);
    rkShapeColorOp(s.s, 0, nullptr);
    EXPECT_EQ(s->vertices[0].color, 0xFF000000u);
    EXPECT_EQ(s->vertices[1].color, 0xFF000000u);
}

TEST(RKShape, SmoothNormalsOfSharedEdges) {
    // Two triangles folded along the edge (0,0,0)-(1,0,0), the edge's vertices duplicated.
    ShapePtr s(rkCreateShape(RK_TRIANGLE_LIST, 1, 0));
    for (auto v : {Vtx(0, 0, 0), Vtx(1, 0, 0), Vtx(0, 1, 0), Vtx(1, 0, 0), Vtx(0, 0, 0), Vtx(0, 0, 1)})
        rkAddVertex(s.s, v);
    // Flat normals: each triangle's vertices take its face normal, (0,0,1) for the first triangle
    // and (0,1,0) for the second.
    rkGenerateNormals(s.s, 0);
    EXPECT_FLOAT_EQ(s->vertices[0].nz, 1.0f);
    EXPECT_FLOAT_EQ(s->vertices[3].ny, 1.0f);
    // Smooth normals average across vertices at equal positions: (0,0,1) and (0,1,0) give (0, 0.5,
    // 0.5); vertex 2 is shared with nothing and keeps (0,0,1).
    rkGenerateNormals(s.s, 1);
    for (int shared : {0, 1, 3, 4}) {
        EXPECT_FLOAT_EQ(s->vertices[shared].ny, 0.5f) << shared;  // mean, not renormalised
        EXPECT_FLOAT_EQ(s->vertices[shared].nz, 0.5f) << shared;
    }
    EXPECT_FLOAT_EQ(s->vertices[2].nz, 1.0f);

    // Indexed: always smooth, with a message when flat ones are asked for.
    ShapePtr ix(rkCreateShape(RK_TRIANGLE_LIST, 1, 1));
    for (auto v : {Vtx(0, 0, 0), Vtx(1, 0, 0), Vtx(0, 1, 0), Vtx(0, 0, 1), Vtx(9, 9, 9)}) rkAddVertex(ix.s, v);
    for (uint16_t i : {0, 1, 2, 1, 0, 3}) rkAddIndex(ix.s, i);
    Capture cap;
    // An indexed shape ignores the flat request, prints the message and smooths anyway. Vertex 0
    // is in both triangles, with face normals (0,0,1) and (0,1,0), and its normal comes out with
    // ny = sqrt(0.5), so on this path the sum is normalised.
    rkGenerateNormals(ix.s, 0);
    EXPECT_EQ(cap.joined(), "RK:Indexed shape can only generate smooth normal\n");
    EXPECT_FLOAT_EQ(ix->vertices[0].ny, std::sqrt(0.5f));
    EXPECT_EQ(ix->vertices[4].nx, 0.0f);  // unused vertex
    cap.clear();
    ix->primitiveType = RK_TRIANGLE_FAN;
    // A fan is refused with a message; only the list type has produced normals here.
    rkGenerateNormals(ix.s, 1);
    EXPECT_EQ(cap.joined(), "RK:Normal generation not supported!\n");
}

TEST(RKShape, ProjectAndUnprojectRoundTrip) {
    RKCamera cam{};
    // A camera 700 units behind the origin, looking along +z, with a 200x100 viewport.
    cam.eye[2] = -700;
    cam.direction[2] = 1;
    cam.up[1] = 1;
    cam.nearPlane = 1;
    cam.farPlane = 2000;
    cam.fov = 0.8f;
    cam.aspect = 1;
    cam.viewportWidth = 200;
    cam.viewportHeight = 100;
    ShapePtr s(rkCreateShape(RK_POINT_LIST, 2, 0));
    rkAddVertex(s.s, Vtx(0, 0, 0));
    rkAddVertex(s.s, Vtx(50, 20, 10));
    const uint32_t all = RK_PROJECT_WORLD | RK_PROJECT_VIEW | RK_PROJECT_PROJECTION;
    // With all three stages, the origin lands at the viewport centre (100, 50), and nx receives
    // 1/700, the reciprocal of its view depth.
    ASSERT_EQ(rkProjectShape(s.s, nullptr, &cam, all, nullptr), 1);
    EXPECT_FLOAT_EQ(s->vertices[0].x, 100.0f);
    EXPECT_FLOAT_EQ(s->vertices[0].y, 50.0f);
    EXPECT_FLOAT_EQ(s->vertices[0].nx, 1.0f / 700.0f);
    EXPECT_LT(s->vertices[1].x, 100.0f);  // mirrored: +x lands left
    EXPECT_LT(s->vertices[1].y, 50.0f);
    // Unprojecting with the same camera and flags recovers the world position within float
    // tolerance.
    ASSERT_EQ(rkUnprojectShape(s.s, nullptr, &cam, all, nullptr), 1);
    EXPECT_NEAR(s->vertices[1].x, 50.0f, 1e-2f);
    EXPECT_NEAR(s->vertices[1].y, 20.0f, 1e-2f);
    EXPECT_NEAR(s->vertices[1].z, 10.0f, 1e-1f);
}

TEST(RKShape, TransformRotatesNormals) {
    ShapePtr s(rkCreateShape(RK_POINT_LIST, RK_LIGHTING_LIT, 0));
    RKVertex v = Vtx(1, 0, 0);
    v.nx = 1;
    rkAddVertex(s.s, v);
    float m[16];
    rkMatrixIdentity(m);
    rkScaleMatrix(m, 3, 3, 3);
    rkRotateMatrix(m, 2, float(M_PI / 2));
    rkTranslateMatrix(m, 10, 0, 0);
    // Applied in call order, (1,0,0) is scaled to (3,0,0), turned to (0,3,0) and moved to
    // (10,3,0); the normal is only rotated and keeps unit length despite the scale.
    rkTransformShape(s.s, m);
    EXPECT_NEAR(s->vertices[0].x, 10.0f, 1e-5f);
    EXPECT_NEAR(s->vertices[0].y, 3.0f, 1e-5f);
    EXPECT_NEAR(s->vertices[0].ny, 1.0f, 1e-6f);  // rotated, unit length
    EXPECT_NEAR(s->vertices[0].nx, 0.0f, 1e-6f);
    float rot[16];
    const float mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // For a mirror, whose determinant is -1, every row is negated, giving a diagonal of 1, -1, -1.
    rkMatrixRotation(mirror, rot);
    EXPECT_EQ(rot[0], 1.0f);  // negative determinant: all rows negated
    EXPECT_EQ(rot[5], -1.0f);
}

TEST(RKShape, CpuLightingMatchesTheFormula) {
    RKContext* ctx = rkCreateMemoryContext(9, 2, 2);
    ASSERT_TRUE(ctx);
    // Ambient (0.2, 0.4, 1.0) times material 0.5 gives (0.1, 0.2, 0.5), stored as the bytes 25,
    // 51, 127. The diffuse term 0.5 x 1 x (N·L = 1) is added to those bytes read back as floats,
    // so red is (25/255 + 0.5) x 255, truncated to 152.
    rkSetAmbient(0.2f, 0.4f, 1.0f, ctx);
    RKMaterial mat{};
    for (int k = 0; k < 3; ++k) {
        mat.ambient[k] = 0.5f;
        mat.diffuse[k] = 1.0f;
        mat.specular[k] = 1.0f;
    }
    mat.power = 2;
    rkSetMaterial(&mat, ctx);
    RKLight light{};
    light.type = RK_LIGHT_POINT;
    light.color[0] = light.color[1] = light.color[2] = 0.5f;
    light.position[2] = 10;
    rkSetLight(0, &light, ctx);
    rkEnableLight(0, ctx);
    ShapePtr s(rkCreateShape(RK_POINT_LIST, 1, 0));
    RKVertex v = Vtx(0, 0, 0);
    v.nz = 1;
    rkAddVertex(s.s, v);
    // The destination starts as a copy so that the vertex counts match; results go to d while s
    // keeps its colours.
    ShapePtr d(rkCopyShape(s.s));
    ASSERT_EQ(rkLightShape(s.s, d.s, nullptr, 0, ctx), 1);
    // Ambient 0.1, 0.2, 0.5 -> 25, 51, 127; then + 0.5 x 1 x 1 on floats of those bytes.
    auto ch = [](int ambient) { return uint32_t((float(ambient) / 255.0f + 0.5f) * 255.0f); };
    EXPECT_EQ(d->vertices[0].color, 0xFF000000u | ch(25) << 16 | ch(51) << 8 | ch(127));
    RKCamera cam{};
    cam.direction[2] = -1;  // H = normalize(L - d) = (0, 0, 1): s = 1 -> each channel reaches 1
    // The specular 0.5 added on top of about 0.6 and more pushes every channel to 255.
    ASSERT_EQ(rkLightShape(s.s, d.s, &cam, 0, ctx), 1);
    EXPECT_EQ(d->vertices[0].color, 0xFFFFFFFFu);
    // RK_LIGHT_NO_SPECULAR drops that term, and the colour returns to the diffuse-only value.
    ASSERT_EQ(rkLightShape(s.s, d.s, &cam, RK_LIGHT_NO_SPECULAR, ctx), 1);
    EXPECT_EQ(d->vertices[0].color, 0xFF000000u | ch(25) << 16 | ch(51) << 8 | ch(127));
    rkAddVertex(d.s, v);
    Capture cap;
    // Source now has one vertex and destination two, so lighting returns 0 and prints the message.
    EXPECT_EQ(rkLightShape(s.s, d.s, nullptr, 0, ctx), 0);
    EXPECT_EQ(cap.joined(), "RK:The size of source/dest vertex list not equal.\n");
    rkDestroyContext(ctx);
}
