/*
 * Tests the RK rendering context through its C-style API. It covers creation and clearing, render
 * state and how it is mirrored into the rasteriser's mer.words, lights and transforms, drawing
 * shapes of each primitive type, buffer reads and writes in other pixel formats, textures,
 * backgrounds, the view rectangle and presentation. Most tests make a memory context through the
 * Ctx guard, set state, draw a shape and read colorBuffer directly. Failure paths are checked by
 * capturing diagnostics with Capture, so the exact message text is part of the expected behaviour.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/diag/Diagnostics.h"
#include "render/RKContext.h"
#include "render/RKDisplay.h"
#include "render/RKMath.h"
#include "render/RKShape.h"

using platform::diag::Capture;

namespace {
// Owns one memory context of type 9 and destroys it on scope exit. at() indexes colorBuffer row by
// row, so at(1, 1) in a 16-wide buffer reads element 17.
struct Ctx {
    RKContext* c;
    Ctx(int w, int h) : c(rkCreateMemoryContext(9, w, h)) {}
    ~Ctx() { rkDestroyContext(c); }
    uint32_t at(int x, int y) const { return c->colorBuffer[y * c->width + x]; }
};
// Every field not set here is zero, including u, v and normals. The default colour is opaque red.
RKVertex Vtx(float x, float y, float z, uint32_t color = 0xFFFF0000u) {
    RKVertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.color = color;
    return v;
}
}  // namespace

TEST(RKContext, CreationDefaultsAndClear) {
    Ctx ctx(2, 2);
    ASSERT_TRUE(ctx.c);
    EXPECT_EQ(ctx.c->colorBits, 32);
    EXPECT_EQ(ctx.c->states[RK_SLOT_CULL], MER_CULL_CCW);
    EXPECT_EQ(ctx.c->mer.words[MER_CULL], MER_CULL_CCW);
    EXPECT_EQ(ctx.c->mer.words[MER_PERSPECTIVE], 1);
    EXPECT_EQ(ctx.c->mer.words[MER_TEXTURE], 1);
    rkSetClearColor(0.3f, 0.5f, 0.7f, ctx.c);
    EXPECT_EQ(rkClear(RK_COLOR_BUFFER | RK_DEPTH_BUFFER, ctx.c), 1);
    for (int i = 0; i < 4; ++i) {
        // Each channel is scaled by 255 and truncated: 0.3 gives 76, 0.5 gives 127 and 0.7 gives
        // 178. Depth clears to all ones.
        EXPECT_EQ(ctx.c->colorBuffer[i], 0xFF4C7FB2u);  // A255 R76 G127 B178
        EXPECT_EQ(ctx.c->depthBuffer[i], 0xFFFFFFFFu);
    }
    float r, g, b;
    rkGetClearColor(&r, &g, &b, ctx.c);
    EXPECT_EQ(g, 0.5f);
    // A null context makes rkBeginFrame return 0.
    EXPECT_EQ(rkBeginFrame(nullptr, nullptr), 0);
    EXPECT_EQ(rkMakeCurrent(ctx.c), 1);
    // rkMakeCurrent reports success, yet rkGetCurrent is expected to stay null.
    EXPECT_EQ(rkGetCurrent(), nullptr);
    Capture cap;
    // A zero width is refused. It returns null and logs two lines, the buffer error and then the
    // init failure.
    EXPECT_EQ(rkCreateMemoryContext(9, 0, 10), nullptr);
    EXPECT_EQ(cap.joined(), "RK:Buffer not init (Rnd_mer:101)\nRK:RK/Mer InitRenderer FAIL!\n");
}

// The same triangles drawn on two threads at once must match a context drawn alone, byte for byte.
// Any state shared between contexts would show up as differing pixels.
TEST(RKContext, TwoContextsDrawAtTheSameTime) {
    auto draw = [](RKContext* c) {
        rkSetRenderState(MER_CULL, MER_CULL_NONE, c);
        RKShape* s = rkCreateShape(RK_TRIANGLE_LIST, 0, 0);
        for (int i = 0; i < 60; ++i) {
            const float k = float(i);
            // The low byte i*4 runs from 0 to 236, so the first vertex's blue varies per triangle.
            rkAddVertex(s, Vtx(k, 0, 0, 0xFF000000u | uint32_t(i * 4)));
            rkAddVertex(s, Vtx(120 - k, 40 + k, 0, 0xFF00FF00u));
            rkAddVertex(s, Vtx(k * 2, 119, 0, 0xFFFF0000u | uint32_t(i)));
        }
        for (int n = 0; n < 20; ++n) rkDrawShape(s, c);
        rkFreeShape(s);
    };
    Ctx alone(120, 120), a(120, 120), b(120, 120);
    draw(alone.c);
    std::thread t1([&] { draw(a.c); });
    std::thread t2([&] { draw(b.c); });
    t1.join();
    t2.join();
    // 120 * 120 * 4 covers the whole 32-bit colour buffer.
    EXPECT_EQ(std::memcmp(a.c->colorBuffer, alone.c->colorBuffer, 120 * 120 * 4), 0);
    EXPECT_EQ(std::memcmp(b.c->colorBuffer, alone.c->colorBuffer, 120 * 120 * 4), 0);
}

TEST(RKContext, CallerColourBufferStaysTheCallers) {
    std::vector<uint32_t> pixels(6, 0);
    RKContext* c = rkAllocContext();
    ASSERT_TRUE(c);
    c->type = 9;
    c->width = 3;
    c->height = 2;
    c->colorBits = c->depthBits = 32;
    c->colorBuffer = pixels.data();
    // The context uses the caller's pixel array. InitRenderer clears it, so the last pixel turns
    // opaque black.
    ASSERT_EQ(InitRenderer(c), 1);
    EXPECT_EQ(pixels[5], 0xFF000000u);  // cleared to black
    rkDestroyContext(c);                // must not free the caller's pixels
    EXPECT_EQ(pixels[5], 0xFF000000u);
}

TEST(RKContext, LightsAndTransforms) {
    Ctx ctx(2, 2);
    Capture cap;
    RKLight light{};
    light.type = 2;
    light.extra[8] = 77;
    // Index 8 and a null light are refused, while index 7 is accepted.
    EXPECT_EQ(rkSetLight(8, &light, ctx.c), 0);
    EXPECT_EQ(rkSetLight(7, nullptr, ctx.c), 0);
    EXPECT_EQ(rkSetLight(7, &light, ctx.c), 1);
    EXPECT_EQ(rkGetLight(-1, &light, ctx.c), 0);
    EXPECT_EQ(rkEnableLight(8, ctx.c), 0);
    EXPECT_EQ(rkDisableLight(9, ctx.c), 0);
    EXPECT_EQ(rkIsLightEnabled(8, ctx.c), 0);
    // Each refused call adds exactly one line, in call order.
    EXPECT_EQ(cap.joined(),
              "RK:Invalid parameters (rkSetLight).\nRK:Invalid parameters (rkSetLight).\n"
              "RK:Invalid parameters (rkGetLight).\nRK:Invalid parameters (rkEnableLight).\n"
              "RK:Invalid parameters (rkDisableLight).\nRK:Invalid parameters (rkIsLightEnabled).\n");
    RKLight back{};
    EXPECT_EQ(rkGetLight(7, &back, ctx.c), 1);
    // The extra array round-trips through set and get.
    EXPECT_EQ(back.extra[8], 77);
    EXPECT_EQ(rkEnableLight(7, ctx.c), 1);
    EXPECT_EQ(rkIsLightEnabled(7, ctx.c), 1);
    EXPECT_EQ(rkSetLight(0, &light, nullptr), 0);

    float m[16], out[16];
    rkMatrixIdentity(m);
    m[12] = 5;
    rkSetTransform(RK_WORLD, m, ctx.c);
    // Setting a translation of 5 and then multiplying by the same matrix composes to a translation
    // of 10.
    rkMultiplyTransform(RK_WORLD, m, ctx.c);
    rkGetTransform(RK_WORLD, out, ctx.c);
    EXPECT_EQ(out[12], 10.0f);
    // Transform index 3 and a null context both return 1 and fill out with an identity-like matrix
    // (out[12] 0, out[15] 1).
    EXPECT_EQ(rkGetTransform(3, out, ctx.c), 1);
    EXPECT_EQ(out[12], 0.0f);
    EXPECT_EQ(out[15], 1.0f);
    EXPECT_EQ(rkGetTransform(RK_WORLD, out, nullptr), 1);
    EXPECT_EQ(out[12], 0.0f);
}

TEST(RKContext, StatesReachTheRasteriser) {
    Ctx ctx(2, 2);
    rkSetRenderState(RK_RS_TEXTURE, 5, ctx.c);
    // The context keeps the value 5, but the rasteriser word only receives 1, the on/off value.
    EXPECT_EQ(ctx.c->states[RK_SLOT_TEXTURE], 5);
    EXPECT_EQ(ctx.c->mer.words[MER_TEXTURE], 1);
    rkSetRenderState(MER_SHADE, MER_FLAT, ctx.c);
    EXPECT_EQ(ctx.c->mer.words[MER_SHADE], MER_FLAT);
    rkSetRenderState(MER_BLEND, 1, ctx.c);  // passed to the rasteriser only
    EXPECT_EQ(ctx.c->mer.words[MER_BLEND], 1);
    rkSetRenderState(RK_RS_SPECULAR, 0, ctx.c);
    EXPECT_EQ(ctx.c->states[RK_SLOT_SPECULAR], 0);
    rkSetTextureStageState(0, MER_FILTER, MER_FILTER_BILINEAR, ctx.c);
    // Only stage 0 reaches the rasteriser and the state table, so the stage-1 filter leaves both
    // at bilinear.
    rkSetTextureStageState(1, MER_FILTER, MER_FILTER_BLUR4, ctx.c);
    EXPECT_EQ(ctx.c->mer.words[MER_FILTER], MER_FILTER_BILINEAR);
    EXPECT_EQ(ctx.c->states[RK_SLOT_FILTER], MER_FILTER_BILINEAR);
}

TEST(RKContext, PrimitiveTypesAndIndexCounts) {
    Ctx ctx(16, 16);
    rkSetRenderState(MER_CULL, MER_CULL_NONE, ctx.c);
    RKShape* s = rkCreateShape(RK_TRIANGLE_STRIP, 0, 0);
    Capture cap;
    // An empty triangle strip is refused as unsupported, and type 9 as unknown. Both draws return
    // 0.
    EXPECT_EQ(rkDrawShape(s, ctx.c), 0);
    s->primitiveType = 9;
    EXPECT_EQ(rkDrawShape(s, ctx.c), 0);
    EXPECT_EQ(cap.joined(), "RK:Unsupported primitive type : 5\nRK:Unknown primitive type : 9\n");
    rkFreeShape(s);

    // Seven indices: two triangles, the seventh index is ignored.
    s = rkCreateShape(RK_TRIANGLE_LIST, 0, 1);
    for (auto v : {Vtx(0, 0, 0), Vtx(8, 0, 0), Vtx(0, 8, 0), Vtx(8, 8, 0)}) rkAddVertex(s, v);
    for (uint16_t i : {0, 1, 2, 2, 1, 3, 3}) rkAddIndex(s, i);
    rkClear(RK_COLOR_BUFFER, ctx.c);
    EXPECT_EQ(rkDrawShape(s, ctx.c), 1);
    // Triangles (0,1,2) and (2,1,3) fill the square from 0 to 8. Pixel (12, 12) keeps the black
    // clear.
    EXPECT_EQ(ctx.at(1, 1), 0xFFFF0000u);
    EXPECT_EQ(ctx.at(7, 7), 0xFFFF0000u);
    EXPECT_EQ(ctx.at(12, 12), 0xFF000000u);
    rkFreeShape(s);
}

TEST(RKContext, CameraCentresTheOriginAndMirrorsX) {
    Ctx ctx(64, 48);
    rkSetRenderState(MER_CULL, MER_CULL_NONE, ctx.c);
    RKCamera cam{};
    cam.eye[2] = -700;
    cam.direction[2] = 1;
    cam.up[1] = 1;
    cam.nearPlane = 10;
    cam.farPlane = 2000;
    cam.fov = 0.5f;
    cam.aspect = 0.75f;
    // The eye sits at z = -700 looking along +z, so the origin projects to the centre (32, 24) of
    // the 64x48 buffer.
    ASSERT_EQ(rkBeginFrame(&cam, ctx.c), 1);
    RKShape* s = rkCreateShape(RK_POINT_LIST, RK_LIGHTING_PROJECT, 0);
    rkAddVertex(s, Vtx(0, 0, 0, 0xFF00FF00u));
    rkAddVertex(s, Vtx(40, 0, 0, 0xFF0000FFu));
    rkDrawShape(s, ctx.c);
    EXPECT_EQ(ctx.at(32, 24), 0xFF00FF00u);
    bool leftOfCentre = false;
    for (int x = 0; x < 32; ++x) leftOfCentre |= ctx.at(x, 24) == 0xFF0000FFu;
    // A point at +40 on x lands left of centre, so x is mirrored on screen.
    EXPECT_TRUE(leftOfCentre);
    rkFreeShape(s);
    // Linear depth: (view z - near) / (far - near) for the whole triangle at view z 700.
    rkSetRenderState(RK_RS_LINEAR_DEPTH, 1, ctx.c);
    rkSetRenderState(MER_DEPTH_TEST, 1, ctx.c);
    s = rkCreateShape(RK_TRIANGLE_LIST, RK_LIGHTING_PROJECT, 0);
    for (auto v : {Vtx(-50, -50, 0), Vtx(50, -50, 0), Vtx(0, 50, 0)}) rkAddVertex(s, v);
    rkDrawShape(s, ctx.c);
    const float linear = (700.0f - 10.0f) / (2000.0f - 10.0f);
    // (700 - 10) / (2000 - 10) ≈ 0.3467, scaled by 2^32, gives the stored depth word.
    EXPECT_EQ(ctx.c->depthBuffer[24 * 64 + 32], uint32_t(double(linear) * 4294967296.0));
    rkFreeShape(s);
}

TEST(RKContext, LitDrawUsesAmbientMaterialAndLights) {
    Ctx ctx(8, 8);
    rkSetRenderState(MER_CULL, MER_CULL_NONE, ctx.c);
    rkSetAmbient(1, 1, 1, ctx.c);
    RKMaterial mat{};
    mat.ambient[0] = 0.2f;
    mat.ambient[1] = 0.4f;
    mat.ambient[2] = 0.6f;
    rkSetMaterial(&mat, ctx.c);
    RKShape* s = rkCreateShape(RK_POINT_LIST, RK_LIGHTING_LIT, 0);
    rkAddVertex(s, Vtx(0, 0, 0.5f, 0xFFFFFFFFu));
    rkDrawShape(s, ctx.c);
    // White ambient light times the material ambient (0.2, 0.4, 0.6) gives 51, 102 and 153 after
    // scaling by 255.
    EXPECT_EQ(ctx.at(4, 4), 0xFF000000u | 51u << 16 | 102u << 8 | 153u);
    // The shape's own material when it asks for it.
    s->flags |= RK_SHAPE_OWN_MATERIAL;
    s->material.ambient[0] = 1.0f;
    rkDrawShape(s, ctx.c);
    // Only the shape's red ambient is set, so the lit point turns pure red.
    EXPECT_EQ(ctx.at(4, 4), 0xFFFF0000u);
    rkFreeShape(s);
}

TEST(RKContext, ReadAndWriteBuffers) {
    Ctx ctx(4, 2);
    rkSetClearColor(1.0f, 0.5f, 0.0f, ctx.c);
    rkClear(RK_COLOR_BUFFER, ctx.c);
    ctx.c->colorBuffer[7] = 0xFF010203u;
    std::vector<uint8_t> rgb(30, 0xEE);
    // The 4x2 buffer gives 24 bytes. Clear colour (1, 0.5, 0) reads back as B 0, G 127, R 255, and
    // pixel 7 lands at bytes 21 to 23.
    EXPECT_EQ(rkReadBuffer(RK_COLOR_BUFFER | RK_DEPTH_BUFFER, rgb.data(), RK_BUFFER_24, ctx.c), 1);
    EXPECT_EQ(rgb[0], 0x00);  // B, G, R
    EXPECT_EQ(rgb[1], 0x7F);
    EXPECT_EQ(rgb[2], 0xFF);
    EXPECT_EQ(rgb[21], 0x03);
    EXPECT_EQ(rgb[23], 0x01);
    EXPECT_EQ(rgb[24], 0xEE);  // exactly 24 bytes written
    std::vector<uint16_t> w15(8);
    rkReadBuffer(RK_COLOR_BUFFER, w15.data(), RK_BUFFER_15, ctx.c);
    // 15-bit packing keeps each channel's top 5 bits: 255 becomes 31 at bit 10, 127 becomes 15 at
    // bit 5, and blue is 0.
    EXPECT_EQ(w15[0], (31 << 10) | (15 << 5));
    std::vector<uint32_t> depth(8, 0);
    rkReadBuffer(RK_DEPTH_BUFFER, depth.data(), RK_BUFFER_24, ctx.c);
    // Reading the depth buffer in a 24 format still gives the full 32-bit cleared value.
    EXPECT_EQ(depth[3], 0xFFFFFFFFu);

    RKPixelFormat wrong = RK_FORMAT_24;
    wrong.width = 3;
    wrong.height = 2;
    Capture cap;
    // A 3x2 format against the 4x2 context is refused, and format value 7 is refused as well.
    EXPECT_EQ(rkReadBuffer(RK_COLOR_BUFFER, rgb.data(), &wrong, ctx.c), 0);
    EXPECT_EQ(cap.joined(), "RK:Convert FAIL : buffers dimension different\n");
    EXPECT_EQ(rkReadBuffer(RK_COLOR_BUFFER, rgb.data(), 7, ctx.c), 0);

    std::vector<uint8_t> in(24, 0);
    in[0] = 0x11;
    in[1] = 0x22;
    in[2] = 0x33;
    EXPECT_EQ(rkWriteBuffer(RK_COLOR_BUFFER, in.data(), RK_BUFFER_24, ctx.c), 1);
    // Input bytes 0x11, 0x22, 0x33 are read as B, G, R.
    EXPECT_EQ(ctx.c->colorBuffer[0], 0x00332211u);  // 24-bit input has no alpha
    RKPixelFormat f;
    rkGetBufferFormat(0, &f, ctx.c);
    EXPECT_EQ(f.width, 4);
    // Alpha shift 24 matches alpha in the top byte of 0xAARRGGBB pixels.
    EXPECT_EQ(f.alphaShift, 24);
}

TEST(RKContext, TexturesLoadSwappedAndDraw) {
    Capture cap;
    // An unknown format still returns a texture, with null pixels, and loading into it still
    // returns 1.
    RKTexture* bad = rkCreateTexture(3, 4, 4);
    EXPECT_EQ(cap.joined(), "RK:Unknown texture format : 3\n");
    EXPECT_EQ(bad->pixels, nullptr);
    EXPECT_EQ(rkLoadTexture(bad, 0, nullptr), 1);
    rkDeleteTexture(bad);

    const uint8_t rgb[4 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    RKTexture* t = rkCreateTextureEx(RK_TEXTURE_FORMAT_BGR24, 2, 2, rgb, 3, RK_TEXTURE_FLAG_LEVELS);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->levelCount, 3);
    EXPECT_EQ(rkLoadTexture(t, 0, rgb), 1);
    // Loading swaps the first and third bytes, so input 10, 20, 30 is stored as 30, 20, 10.
    EXPECT_EQ(t->pixels[0], 30);
    EXPECT_EQ(t->pixels[2], 10);

    Ctx ctx(8, 8);
    rkSetRenderState(MER_CULL, MER_CULL_NONE, ctx.c);
    // Perspective correction is turned off for this draw.
    rkSetRenderState(MER_PERSPECTIVE, 0, ctx.c);
    RKShape* s = rkCreateShape(RK_TRIANGLE_LIST, 0, 0);
    for (auto v : {Vtx(0, 0, 0), Vtx(6, 0, 0), Vtx(0, 6, 0)}) rkAddVertex(s, v);
    s->texture = t;
    rkDrawShape(s, ctx.c);
    EXPECT_EQ(ctx.c->currentTexture, t);
    EXPECT_EQ(ctx.at(1, 1), 0xFF0A141Eu);  // texel (0, 0): R 10, G 20, B 30
    rkSetRenderState(RK_RS_TEXTURE, 0, ctx.c);
    rkDrawShape(s, ctx.c);
    // With texturing off, the draw falls back to the vertex colour, red.
    EXPECT_EQ(ctx.at(1, 1), 0xFFFF0000u);
    rkFreeShape(s);
    rkDeleteTexture(t);
}

TEST(RKContext, BackgroundThroughTheImageLibrary) {
    Ctx ctx(4, 2);
    std::vector<uint8_t> rgb(4 * 2 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 9);
    RKTexture* t = rkCreateTextureEx(RK_TEXTURE_FORMAT_BGR24, 4, 2, rgb.data(), 1, 0);
    ASSERT_EQ(rkSetBackground(t, ctx.c), 1);
    EXPECT_EQ(ctx.c->backgroundPresent, 1);
    rkBeginFrame(nullptr, ctx.c);
    for (int i = 0; i < 8; ++i) {
        // At 4x2 the background maps one texel per pixel, with R, G, B from the input triple and
        // opaque alpha.
        const uint32_t want = 0xFF000000u | uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
        EXPECT_EQ(ctx.c->colorBuffer[i], want) << i;
    }
    rkSetBackground(nullptr, ctx.c);
    EXPECT_EQ(ctx.c->backgroundPresent, 0);
    rkDeleteTexture(t);

    // A grey picture scaled up stays grey and opaque.
    Ctx big(40, 30);
    std::vector<uint8_t> grey(2 * 2 * 3, 128);
    t = rkCreateTextureEx(RK_TEXTURE_FORMAT_BGR24, 2, 2, grey.data(), 1, 0);
    ASSERT_EQ(rkSetBackground(t, big.c), 1);
    rkBeginFrame(nullptr, big.c);
    // The 2x2 grey picture scaled up to 40x30 stays 0x808080 both at the far corner and inside.
    EXPECT_EQ(big.at(39, 29), 0xFF808080u);
    EXPECT_EQ(big.at(17, 11), 0xFF808080u);
    rkDeleteTexture(t);
}

TEST(RKContext, TheViewRectangleHoldsTheSceneAndThePicture) {
    Ctx ctx(12, 8);
    struct Rect {
        int x, y, w, h;
    };
    // Each rectangle is refused because it starts negative, has zero size, or runs past 12x8. For
    // example, x 10 + w 4 = 14 > 12, and y 5 + h 4 = 9 > 8.
    for (const Rect& r : {Rect{-1, 0, 4, 4}, Rect{0, -1, 4, 4}, Rect{0, 0, 0, 4}, Rect{0, 0, 4, 0}, Rect{10, 0, 4, 4},
                          Rect{0, 5, 4, 4}, Rect{0, 0, 13, 8}})
        EXPECT_EQ(rkSetViewRect(r.x, r.y, r.w, r.h, ctx.c), 0) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    EXPECT_EQ(ctx.c->viewWidth, 12) << "a new context draws in the whole buffer";
    // This rectangle covers columns 2 to 9 at full height.
    ASSERT_EQ(rkSetViewRect(2, 0, 8, 8, ctx.c), 1);

    // The picture fills the rectangle, black around it.
    std::vector<uint8_t> grey(2 * 2 * 3, 128);
    RKTexture* t = rkCreateTextureEx(RK_TEXTURE_FORMAT_BGR24, 2, 2, grey.data(), 1, 0);
    ASSERT_EQ(rkSetBackground(t, ctx.c), 1);
    // The texture is deleted right after it is set, and the picture is still expected to appear.
    rkDeleteTexture(t);
    rkBeginFrame(nullptr, ctx.c);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) EXPECT_EQ(ctx.at(x, y), x >= 2 && x < 10 ? 0xFF808080u : 0xFF000000u) << x << "," << y;

    // A square over the whole projected range (and past it) covers the rectangle and no more.
    rkSetRenderState(MER_CULL, MER_CULL_NONE, ctx.c);
    RKShape* s = rkCreateShape(RK_TRIANGLE_LIST, RK_LIGHTING_PROJECT, 0);
    // The corners at ±1.5 lie past the ±1 projected range. The fill must still stop at the
    // rectangle's edges.
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{-1.5f, -1.5f}, {1.5f, -1.5f}, {1.5f, 1.5f},
                                                                  {-1.5f, -1.5f}, {1.5f, 1.5f}, {-1.5f, 1.5f}})
        rkAddVertex(s, Vtx(x, y, 0.5f));
    rkDrawShape(s, ctx.c);
    rkFreeShape(s);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) EXPECT_EQ(ctx.at(x, y), x >= 2 && x < 10 ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
}

TEST(RKContext, PresentAndDisplay) {
    int shown = 0;
    RKContext* c = rkCreateContext(&shown, 9, 4, 4);
    ASSERT_TRUE(c);
    // Before a present function is set, presenting with 1 returns 1. After it is set, presenting
    // with 0 returns 0 and presenting with 1 calls it.
    EXPECT_EQ(rkPresent(1, c), 1);
    rkSetPresentFunction(c, [&](const RKContext& ctx) { shown = ctx.width; });
    EXPECT_EQ(rkPresent(0, c), 0);
    EXPECT_EQ(rkPresent(1, c), 1);
    EXPECT_EQ(shown, 4);
    rkDestroyContext(c);
    Ctx memory(2, 2);
    // A memory context has nothing to present and returns 0.
    EXPECT_EQ(rkPresent(1, memory.c), 0);

    // The display info is global, so it is restored for the tests that follow.
    const RKDisplayInfo saved = rkGetDisplayInfo();
    rkSetDisplayInfo({15, 800, 600});
    EXPECT_EQ(rkGetDisplayInfo().bitsPerPixel, 15);
    rkSetDisplayInfo(saved);
}
