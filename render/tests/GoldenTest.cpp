// Small scenes compared pixel for pixel with committed pictures. Set QV_UPDATE_GOLDEN=1 to
// write the pictures again after a deliberate change, and look at them before committing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "render/RKContext.h"
#include "render/RKImageLoad.h"
#include "render/RKShape.h"
#include "render/demo/FrameImage.h"

namespace {

// Every golden picture is 64 x 64.
constexpr int kSize = 64;

// z is fixed at 0.5, and u, v default to 0 for untextured shapes.
RKVertex Vtx(float x, float y, uint32_t color, float u = 0, float v = 0) {
    RKVertex p{};
    p.x = x;
    p.y = y;
    p.z = 0.5f;
    p.color = color;
    p.u = u;
    p.v = v;
    return p;
}

// Screen-space triangles (lighting mode 0) into a 64 x 64 context cleared to dark grey.
struct Scene {
    RKContext* c = rkCreateMemoryContext(9, kSize, kSize);
    std::vector<RKShape*> shapes;
    // Culling, perspective and depth test are off, so later triangles simply overwrite earlier
    // ones. rkBeginFrame applies the grey clear.
    Scene() {
        rkSetClearColor(0.2f, 0.2f, 0.2f, c);
        rkSetRenderState(MER_CULL, MER_CULL_NONE, c);
        rkSetRenderState(MER_PERSPECTIVE, 0, c);
        rkSetRenderState(MER_DEPTH_TEST, 0, c);
        rkBeginFrame(nullptr, c);
    }
    // Shapes are freed before their context is destroyed.
    ~Scene() {
        for (RKShape* s : shapes) rkFreeShape(s);
        rkDestroyContext(c);
    }
    RKShape* shape(int type, std::initializer_list<RKVertex> vertices) {
        RKShape* s = rkCreateShape(type, 0, 0);
        for (const RKVertex& v : vertices) rkAddVertex(s, v);
        shapes.push_back(s);
        return s;
    }
};

// With QV_SOURCE_DIR unset, the path is relative to the working directory. With QV_UPDATE_GOLDEN
// starting with '1', the current buffer is written first, so the comparison then matches itself.
// Only the low 24 bits are compared, so alpha is ignored, and the loaded BMP is read as R, G, B
// triples.
void CheckGolden(const std::string& name, const RKContext* c) {
    const char* source = std::getenv("QV_SOURCE_DIR");
    const std::string path = (source ? std::string(source) + "/render/tests/golden/" : std::string("golden/")) + name + ".bmp";
    if (const char* update = std::getenv("QV_UPDATE_GOLDEN"); update && *update == '1') {
        std::string error;
        ASSERT_TRUE(WriteFrameImage(path, c->colorBuffer, c->width, c->height, &error)) << error;
    }
    int w = 0, h = 0, bits = 0;
    RKImage want = rkLoadBmp(path, &w, &h, &bits);
    ASSERT_TRUE(want) << path;
    ASSERT_EQ(w, c->width);
    ASSERT_EQ(h, c->height);
    int differing = 0;
    for (int i = 0; i < w * h; ++i) {
        const uint32_t rgb = uint32_t(want[size_t(i) * 3]) << 16 | uint32_t(want[size_t(i) * 3 + 1]) << 8 |
                             want[size_t(i) * 3 + 2];
        // The post-increment counts every differing pixel but reports only the first five.
        if ((c->colorBuffer[i] & 0xFFFFFF) != rgb && differing++ < 5)
            ADD_FAILURE() << name << ": pixel " << i % w << "," << i / w << " is " << std::hex
                          << (c->colorBuffer[i] & 0xFFFFFF) << ", golden " << rgb;
    }
    EXPECT_EQ(differing, 0) << name;
}

}  // namespace

TEST(Golden, Gouraud) {
    Scene s;
    rkDrawShape(s.shape(RK_TRIANGLE_LIST, {Vtx(4, 4, 0xFFFF0000u), Vtx(60, 12, 0xFF00FF00u), Vtx(20, 60, 0xFF0000FFu),
                                           Vtx(60, 12, 0xFF00FF00u), Vtx(62, 62, 0xFFFFFFFFu), Vtx(20, 60, 0xFF0000FFu)}),
                s.c);
    CheckGolden("gouraud", s.c);
}

TEST(Golden, Textured) {
    Scene s;
    rkSetTextureStageState(0, MER_FILTER, MER_FILTER_BILINEAR, s.c);
    // An 8 x 8 checker of two colours with a red border row and a green border column.
    std::vector<uint8_t> rgb(8 * 8 * 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // p[0] is red, so the top row turns red and the left column green.
            uint8_t* p = &rgb[size_t((y * 8 + x) * 3)];
            const bool dark = ((x ^ y) & 1) != 0;
            p[0] = y == 0 ? 255 : dark ? 30 : 230;
            p[1] = x == 0 ? 255 : dark ? 40 : 220;
            p[2] = dark ? 90 : 160;
        }
    RKTexture* t = rkCreateTexture(RK_TEXTURE_FORMAT_BGR24, 8, 8);
    rkLoadTexture(t, 0, rgb.data());
    // Two triangles map the full 0 to 1 texture range onto a skewed quadrilateral.
    RKShape* quad = s.shape(RK_TRIANGLE_LIST, {Vtx(10, 2, 0xFFFFFFFFu, 0, 0), Vtx(62, 14, 0xFFFFFFFFu, 1, 0),
                                               Vtx(2, 50, 0xFFFFFFFFu, 0, 1), Vtx(62, 14, 0xFFFFFFFFu, 1, 0),
                                               Vtx(54, 62, 0xFFFFFFFFu, 1, 1), Vtx(2, 50, 0xFFFFFFFFu, 0, 1)});
    quad->texture = t;
    rkDrawShape(quad, s.c);
    CheckGolden("textured", s.c);
    rkDeleteTexture(t);
}

TEST(Golden, Wireframe) {
    Scene s;
    rkSetRenderState(MER_FILL, MER_FILL_WIRE, s.c);
    rkDrawShape(s.shape(RK_TRIANGLE_LIST, {Vtx(4, 4, 0xFFFFFF00u), Vtx(60, 10, 0xFF00FFFFu), Vtx(30, 58, 0xFFFF00FFu),
                                           Vtx(40, 40, 0xFFFFFFFFu), Vtx(62, 62, 0xFFFFFFFFu), Vtx(10, 62, 0xFFFFFFFFu)}),
                s.c);
    // Fill is set back to solid before the line strip, so only the triangles are drawn as wire.
    rkSetRenderState(MER_FILL, MER_FILL_SOLID, s.c);
    rkDrawShape(s.shape(RK_LINE_STRIP, {Vtx(2, 30, 0xFF00FF00u), Vtx(20, 20, 0xFFFF0000u), Vtx(63, 33, 0xFF0000FFu)}),
                s.c);
    CheckGolden("wireframe", s.c);
}

TEST(Golden, Blended) {
    Scene s;
    rkDrawShape(s.shape(RK_TRIANGLE_LIST, {Vtx(0, 0, 0xFFFFFFFFu), Vtx(63, 0, 0xFF000000u), Vtx(0, 63, 0xFF0000FFu),
                                           Vtx(63, 0, 0xFF000000u), Vtx(63, 63, 0xFFFF0000u), Vtx(0, 63, 0xFF0000FFu)}),
                s.c);
    rkSetRenderState(MER_BLEND, 1, s.c);
    rkSetRenderState(MER_SRC_BLEND, MER_BLEND_SRC_ALPHA, s.c);
    rkSetRenderState(MER_DST_BLEND, MER_BLEND_INV_SRC_ALPHA, s.c);
    // The vertex alphas 0x80, 0x20 and 0xE0 blend the colours over the gradient drawn first.
    rkDrawShape(s.shape(RK_TRIANGLE_LIST, {Vtx(8, 8, 0x8000FF00u), Vtx(56, 16, 0x20FFFF00u), Vtx(24, 58, 0xE0FF00FFu)}),
                s.c);
    CheckGolden("blended", s.c);
}

TEST(Golden, Stippled) {
    Scene s;
    rkSetRenderState(MER_STIPPLE, 1, s.c);
    // Stippling is combined with flat shading, so a single colour covers the triangle.
    rkSetRenderState(MER_SHADE, MER_FLAT, s.c);
    rkDrawShape(s.shape(RK_TRIANGLE_LIST, {Vtx(2, 2, 0xFFFFC040u), Vtx(62, 6, 0xFFFFC040u), Vtx(10, 62, 0xFFFFC040u)}),
                s.c);
    CheckGolden("stippled", s.c);
}
