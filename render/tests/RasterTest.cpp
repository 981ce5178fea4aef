/*
 * Drives the software rasteriser into small colour and depth buffers and checks exact pixel sets
 * and values: culling, coverage rules, Gouraud and flat shading, clipping, coordinate limits,
 * indexed drawing, depth and alpha tests, lines, points, fill modes, stippling, texture filters,
 * blending and comparison functions. Each case builds a Raster, which initialises a MerState,
 * attaches the two vectors as buffers and releases the state in its destructor. Render states are
 * set through merSetState before drawing, and results are read straight from the vectors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "render/mer/MerPixel.h"
#include "render/mer/MerState.h"
#include "render/mer/MerTexel.h"

namespace {

// Background colour; any pixel that differs from it counts as drawn, so no drawing colour in these
// cases may equal it.
constexpr uint32_t kBack = 0xFF101010u;
constexpr uint32_t kRed = 0xFFFF0000u;

// A small colour and depth buffer with a rasteriser pointed at them.
struct Raster {
    int w, h;
    std::vector<uint32_t> color, depth;
    // Initialised before the buffers are attached and released in the destructor; it holds raw
    // pointers into color and depth, so those vectors must not be resized while it is in use.
    MerState s;
    Raster(int width, int height) : w(width), h(height), color(size_t(width * height), kBack),
                                    depth(size_t(width * height), 0xFFFFFFFFu) {
        merInit(s);
        merSetColorBuffer(s, color.data(), w, h, MER_FORMAT_ARGB32);
        merSetDepthBuffer(s, depth.data(), w, h, 4);
    }
    ~Raster() { merRelease(s); }
    uint32_t at(int x, int y) const { return color[size_t(y * w + x)]; }
    // Collects every drawn pixel as (x, y); comparing these sets checks coverage independently of
    // colour.
    std::set<std::pair<int, int>> lit() const {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y) != kBack) out.insert({x, y});
        return out;
    }
    // Draws one triangle as a three-vertex list, the way most cases draw.
    void triangle(MerVertex a, MerVertex b, MerVertex c) {
        const MerVertex v[3] = {a, b, c};
        merDrawPrimitive(s, MER_TRIANGLE_LIST, v, 3);
    }
};

// Builds a vertex at screen x, y; depth defaults to 0.5 and texture coordinates to 0.
MerVertex V(float x, float y, uint32_t color = kRed, float z = 0.5f, float u = 0, float v = 0) {
    return MerVertex{x, y, z, color, u, v};
}

using Pixels = std::set<std::pair<int, int>>;

}  // namespace

TEST(MerCull, WindingDecidesWhatIsDrawn) {
    struct Case { int cull; bool drawn; };
    // With these screen vertices, CW culling still draws the triangle and CCW culling removes it,
    // which fixes which name matches which winding; 503 is not one of the named modes and draws
    // nothing.
    for (Case c : {Case{MER_CULL_NONE, true}, Case{MER_CULL_CW, true}, Case{MER_CULL_CCW, false}, Case{503, false}}) {
        Raster r(32, 32);
        merSetState(r.s, MER_CULL, c.cull);
        r.triangle(V(10, 10), V(20, 10), V(10, 20));
        EXPECT_EQ(!r.lit().empty(), c.drawn) << c.cull;
    }
    for (int cull : {MER_CULL_CCW, MER_CULL_CW}) {
        Raster r(32, 32);
        merSetState(r.s, MER_CULL, cull);
        // A zero-area triangle is dropped under either culling mode.
        r.triangle(V(1, 1), V(5, 5), V(9, 9));  // collinear
        EXPECT_TRUE(r.lit().empty()) << cull;
    }
}

TEST(MerTriangle, StaircaseIncludesBothSpanEnds) {
    Raster r(8, 8);
    // Both span ends are inclusive: row y covers x = 0..4-y, which gives 5+4+3+2+1 = 15 pixels
    // down to the single pixel at (0, 4).
    r.triangle(V(0, 0), V(4, 0), V(0, 4));
    Pixels want;
    for (int y = 0; y <= 4; ++y)
        for (int x = 0; x <= 4 - y; ++x) want.insert({x, y});
    EXPECT_EQ(r.lit(), want);
}

TEST(MerTriangle, FractionalRowsAreTruncated) {
    Raster r(40, 30);
    // A top at 10.7 and a bottom at 20.2 truncate to rows 10 and 20, and both are drawn, which
    // makes 11 rows.
    r.triangle(V(10, 10.7f), V(30, 20.2f), V(10, 20.2f));
    std::set<int> rows;
    for (auto [x, y] : r.lit()) rows.insert(y);
    EXPECT_EQ(*rows.begin(), 10);
    EXPECT_EQ(*rows.rbegin(), 20);
    EXPECT_EQ(rows.size(), 11u);
}

TEST(MerTriangle, GouraudSpansStepInEightEightFixedPoint) {
    Raster r(8, 4);
    // On row 0, blue runs from 0 to 200 over 4 steps, 50 each in 8.8 fixed point. On row 1 the
    // left edge still has blue 0 and the right edge is at x = 2 with blue 100, so the span reads
    // 0, 50, 100. Row 2 is the single apex pixel.
    r.triangle(V(0, 0, 0xFF000000u), V(4, 0, 0xFF0000C8u), V(0, 2, 0xFF000000u));
    const uint32_t want[3][5] = {{0, 50, 100, 150, 200}, {0, 50, 100, 0, 0}, {0, 0, 0, 0, 0}};
    const int width[3] = {5, 3, 1};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width[y]; ++x) EXPECT_EQ(r.at(x, y), 0xFF000000u | want[y][x]) << x << "," << y;
    // One pixel past each span's right end stays background.
    EXPECT_EQ(r.at(5, 0), kBack);
    EXPECT_EQ(r.at(3, 1), kBack);
}

TEST(MerTriangle, FlatShadingUsesTheFirstVertex) {
    Raster r(8, 8);
    // Flat mode spreads vertex a's colour over every pixel, even though the other two vertices are
    // white and black.
    merSetState(r.s, MER_SHADE, MER_FLAT);
    r.triangle(V(0, 0, 0xFF123456u), V(4, 0, 0xFFFFFFFFu), V(0, 4, 0xFF000000u));
    for (auto [x, y] : r.lit()) EXPECT_EQ(r.at(x, y), 0xFF123456u);
}

TEST(MerTriangle, ClippedAndShiftedTrianglesMatchTheVisiblePart) {
    // The same Gouraud triangle drawn whole and shifted 20 pixels up and to the left: the
    // visible pixels are identical.
    Raster whole(64, 64), shifted(64, 64);
    // The shifted copy has its top-left part off screen, so this checks that clipping at 0 keeps
    // the edge and colour interpolation exactly where an unclipped draw would have them.
    const MerVertex a = V(3, 2, 0xFF0000FFu), b = V(60, 30, 0xFF00FF00u), c = V(10, 61, 0xFFFF0000u);
    whole.triangle(a, b, c);
    auto move = [](MerVertex v) {
        v.x -= 20;
        v.y -= 20;
        return v;
    };
    shifted.triangle(move(a), move(b), move(c));
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 44; ++x) ASSERT_EQ(shifted.at(x, y), whole.at(x + 20, y + 20)) << x << "," << y;
}

TEST(MerTriangle, HugeOrBrokenCoordinatesAreDropped) {
    Raster r(16, 16);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each of these four triangles has a coordinate out of range or not finite (x 1e9, x NaN, y
    // -20000, infinite depth), and each is dropped whole rather than clipped.
    r.triangle(V(0, 0), V(1e9f, 5), V(0, 10));
    r.triangle(V(0, 0), V(nan, 5), V(0, 10));
    r.triangle(V(0, -20000), V(10, 5), V(0, 10));
    r.triangle(V(0, 0, kRed, std::numeric_limits<float>::infinity()), V(10, 5), V(0, 10));
    EXPECT_TRUE(r.lit().empty());
    // Just inside the band, far off screen, it still draws its visible part quickly.
    r.triangle(V(-16000, -100), V(16000, -100), V(0, 16000));
    EXPECT_EQ(r.lit().size(), 256u);
    // The longest lines the band allows.
    const MerVertex lines[4] = {V(-16000, 0), V(16000, 1), V(3, -16000), V(4, 16000)};
    // Only that the draw completes is checked here.
    merDrawPrimitive(r.s, MER_LINE_LIST, lines, 4);
}

TEST(MerTriangle, IndicesOutsideTheVertexListSkipTheTriangle) {
    Raster r(16, 16);
    const MerVertex v[3] = {V(0, 0), V(8, 0), V(0, 8)};
    // The first triple 0, 1, 3 names vertex 3 of a three-vertex list and is skipped; the second,
    // 0, 1, 2, draws normally, so the result matches one plain triangle.
    const uint16_t bad[6] = {0, 1, 3, 0, 1, 2};
    merDrawIndexedPrimitive(r.s, MER_TRIANGLE_LIST, v, 3, bad, 6);
    Raster ok(16, 16);
    ok.triangle(v[0], v[1], v[2]);
    EXPECT_EQ(r.lit(), ok.lit());
    // Seven indices draw two triangles.
    Raster seven(16, 16);
    const MerVertex quad[4] = {V(0, 0), V(8, 0), V(0, 8), V(8, 8)};
    // The seventh index does not complete a triangle and is ignored; (8, 8) is covered by the
    // second triangle 2, 1, 3.
    const uint16_t idx[7] = {0, 1, 2, 2, 1, 3, 0};
    merDrawIndexedPrimitive(seven.s, MER_TRIANGLE_LIST, quad, 4, idx, 7);
    EXPECT_EQ(seven.at(8, 8), kRed);
}

TEST(MerDepth, RightMostPixelIsKeptWithoutDepthWrites) {
    Raster r(16, 16);
    // Depth test on and writes off: every pixel is compared against the cleared far value and the
    // depth buffer stays as it was.
    merSetState(r.s, MER_DEPTH_TEST, 1);
    merSetState(r.s, MER_DEPTH_WRITE, 0);
    r.triangle(V(0, 0), V(8, 0), V(0, 8));
    for (int y = 0; y <= 8; ++y) {
        const int right = 8 - y;
        // With depth testing, the pixel at x = 8 - y stays background while the one before it is
        // red, so these spans end one pixel before the plain staircase does.
        EXPECT_EQ(r.at(right, y), kBack) << y;
        if (right > 0) {
            EXPECT_EQ(r.at(right - 1, y), kRed) << y;
        }
    }
    EXPECT_EQ(r.depth[0], 0xFFFFFFFFu);  // nothing written
}

TEST(MerDepth, FarPlaneStillPassesLessEqualAndNearerWins) {
    // Depth maps linearly from [0, 1] to 32 bits: 1.0 reaches 0xFFFFFFFF exactly and 0.5 gives
    // 0x80000000; point depth maps 1.0 to 0.
    EXPECT_EQ(mer::DepthValue(1.0f), 0xFFFFFFFFu);
    EXPECT_EQ(mer::DepthValue(0.0f), 0u);
    EXPECT_EQ(mer::DepthValue(0.5f), 0x80000000u);
    EXPECT_EQ(mer::PointDepthValue(1.0f), 0u);
    Raster r(16, 16);
    merSetState(r.s, MER_DEPTH_TEST, 1);
    // Depth 1.0 still passes against the cleared 0xFFFFFFFF, so the default comparison accepts
    // equal values.
    r.triangle(V(0, 0, kRed, 1.0f), V(8, 0, kRed, 1.0f), V(0, 8, kRed, 1.0f));
    EXPECT_EQ(r.at(0, 0), kRed);
    EXPECT_EQ(r.depth[0], 0xFFFFFFFFu);
    // Depth 0.25 is nearer, passes, and writes 0x40000000.
    r.triangle(V(0, 0, 0xFF00FF00u, 0.25f), V(8, 0, 0xFF00FF00u, 0.25f), V(0, 8, 0xFF00FF00u, 0.25f));
    EXPECT_EQ(r.at(0, 0), 0xFF00FF00u);
    EXPECT_EQ(r.depth[0], 0x40000000u);
    // 0.75 fails against the stored 0.25, so the green pixel stays.
    r.triangle(V(0, 0, kRed, 0.75f), V(8, 0, kRed, 0.75f), V(0, 8, kRed, 0.75f));  // behind
    EXPECT_EQ(r.at(0, 0), 0xFF00FF00u);
}

TEST(MerLines, Examples) {
    struct Case {
        MerVertex a, b;
        Pixels want;
    };
    // Both endpoints are drawn and the direction does not matter. For (0,0)-(4,2) x is the major
    // axis and y steps at x = 1 and x = 3. For (0,0)-(2,4) x starts at 0x7FFF and gains 0x8000 per
    // row: 0x7FFF, 0xFFFF, 0x17FFF, 0x1FFFF, 0x27FFF, whose integer parts are 0, 0, 1, 1, 2.
    const Case cases[] = {
        {V(0, 0), V(4, 2), {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {V(0, 5), V(3, 5), {{0, 5}, {1, 5}, {2, 5}, {3, 5}}},
        {V(3, 5), V(0, 5), {{0, 5}, {1, 5}, {2, 5}, {3, 5}}},
        {V(4, 2), V(0, 0), {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        // 16.16 x starts at 0x7FFF, just under half a pixel.
        {V(0, 0), V(2, 4), {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {V(2, 2), V(2, 2), {{2, 2}}},
    };
    for (const Case& c : cases) {
        Raster r(8, 8);
        const MerVertex v[2] = {c.a, c.b};
        merDrawPrimitive(r.s, MER_LINE_LIST, v, 2);
        EXPECT_EQ(r.lit(), c.want) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
    }
}

TEST(MerLines, StripsLoopsColoursAndClipping) {
    Raster r(8, 8);
    merSetState(r.s, MER_SHADE, MER_FLAT);
    const MerVertex v[3] = {V(0, 0, 0xFF0000AAu), V(7, 0, 0xFF0000BBu), V(7, 7, 0xFF0000CCu)};
    // A loop of three vertices draws three segments, the last from (7,7) back to (0,0), and with
    // flat shading every one takes vertex 0's colour.
    merDrawPrimitive(r.s, MER_LINE_LOOP, v, 3);
    EXPECT_EQ(r.at(3, 0), 0xFF0000AAu);
    EXPECT_EQ(r.at(7, 4), 0xFF0000AAu);  // a strip or loop takes its first vertex's colour
    EXPECT_EQ(r.at(4, 4), 0xFF0000AAu);  // the closing segment
    Raster list(8, 8);
    merSetState(list.s, MER_SHADE, MER_FLAT);
    const MerVertex segs[4] = {V(0, 1, 0xFF0000AAu), V(7, 1), V(7, 3, 0xFF0000BBu), V(0, 3)};
    // In a list each pair is its own segment, so the second segment takes 0xBB from segs[2].
    merDrawPrimitive(list.s, MER_LINE_LIST, segs, 4);
    EXPECT_EQ(list.at(4, 1), 0xFF0000AAu);
    EXPECT_EQ(list.at(4, 3), 0xFF0000BBu);  // the segment's first vertex in list order
    // Gouraud along the major axis.
    Raster g(8, 8);
    const MerVertex grad[2] = {V(0, 0, 0xFF000000u), V(4, 0, 0xFF0000C8u)};
    // The same 8.8 step as a triangle span: 200 / 4 = 50 per pixel along x.
    merDrawPrimitive(g.s, MER_LINE_LIST, grad, 2);
    for (int x = 0; x <= 4; ++x) EXPECT_EQ(g.at(x, 0), 0xFF000000u | uint32_t(50 * x));
    // Off-screen parts are clipped per pixel; segments wholly to one side are skipped.
    Raster c(8, 8);
    // (-5,2)-(12,2) crosses the whole row and keeps its 8 on-screen pixels; (9,0)-(12,7) lies
    // entirely right of x = 7 and adds none.
    const MerVertex off[4] = {V(-5, 2), V(12, 2), V(9, 0), V(12, 7)};
    merDrawPrimitive(c.s, MER_LINE_LIST, off, 4);
    EXPECT_EQ(c.lit().size(), 8u);
}

TEST(MerPoints, ClipDepthAndAlphaTest) {
    Raster r(4, 4);
    // (1.9, 2.5) truncates to (1, 2). (-0.5, 1) is rejected rather than truncated to column 0, and
    // x = 4.0 is one past the edge. (3, 3) has alpha 0x40, which is not greater than the reference
    // 0x80, so the alpha test drops it.
    const MerVertex pts[4] = {V(1.9f, 2.5f), V(-0.5f, 1), V(4.0f, 1), V(3, 3, 0x40FFFFFFu)};
    merSetState(r.s, MER_ALPHA_TEST, 1);
    merSetState(r.s, MER_ALPHA_FUNC, MER_CMP_GREATER);
    merSetState(r.s, MER_ALPHA_REF, 0x80);
    merDrawPrimitive(r.s, MER_POINT_LIST, pts, 4);
    EXPECT_EQ(r.lit(), (Pixels{{1, 2}}));
}

TEST(MerFill, WireframeAndPointModes) {
    Raster wire(16, 16);
    merSetState(wire.s, MER_FILL, MER_FILL_WIRE);
    wire.triangle(V(0, 0), V(8, 0), V(0, 8));
    // Wire mode draws only the three edges.
    EXPECT_EQ(wire.at(4, 0), kRed);
    EXPECT_EQ(wire.at(0, 4), kRed);
    EXPECT_EQ(wire.at(2, 2), kBack);  // inside stays empty
    Raster points(16, 16);
    merSetState(points.s, MER_FILL, MER_FILL_POINT);
    points.triangle(V(0, 0), V(8, 0), V(0, 8));
    // Point mode draws only the three vertex pixels.
    EXPECT_EQ(points.lit(), (Pixels{{0, 0}, {8, 0}, {0, 8}}));
}

TEST(MerStipple, PatternTwelveRowsAndScreenDoor) {
    MerState s;
    merInit(s);
    // There are 16 patterns, with row r of pattern p at index p * 32 + r, one 32-bit word per row.
    ASSERT_EQ(s.stippleCount, 16);
    EXPECT_EQ(s.stipples[12 * 32 + 0], 0x08421084u);
    EXPECT_EQ(s.stipples[12 * 32 + 1], 0x42108421u);
    EXPECT_EQ(s.stipples[12 * 32 + 2], 0x10842108u);
    EXPECT_EQ(s.stipples[0], 0xFFFFFFFFu);   // pattern 0 full
    EXPECT_EQ(s.stipples[15 * 32], 0u);      // pattern 15 empty
    merRelease(s);

    Raster r(32, 4);
    merSetState(r.s, MER_STIPPLE, 1);
    r.triangle(V(0, 0), V(31, 0), V(0, 31));
    // With stippling on, pixel x of row 0 is drawn only where bit 31 - x of pattern 12's first
    // word is set.
    for (int x = 0; x < 28; ++x) EXPECT_EQ(r.at(x, 0) == kRed, ((0x08421084u >> (31 - x)) & 1) != 0) << x;
}

TEST(MerTexture, SidesMustBePowersOfTwo) {
    std::vector<uint8_t> texels(100 * 64 * 3, 0x7F);
    Raster r(16, 16);
    merSetState(r.s, MER_TEXTURE, 1);
    // 100 is not a power of two, so the texture is rejected, texels stays null and drawing falls
    // back to the vertex colour.
    merSetTexture(r.s, texels.data(), 100, 64, MER_FORMAT_BGR24);
    EXPECT_EQ(r.s.texels, nullptr);
    r.triangle(V(0, 0, 0xFF123456u), V(8, 0, 0xFF123456u), V(0, 8, 0xFF123456u));
    EXPECT_EQ(r.at(1, 1), 0xFF123456u);  // drawn untextured
    merSetTexture(r.s, texels.data(), 64, 64, MER_FORMAT_BGR24);
    EXPECT_NE(r.s.texels, nullptr);
    // 64 = 2^6 is stored as its log2, 6.
    EXPECT_EQ(r.s.texLog2Width, 6);
}

namespace {
// A 4 x 4 texture (B, G, R) whose blue byte is 10 x column + 40 x row.
struct Tex {
    std::vector<uint8_t> texels;
    MerState s;
    // Texel (x, y) sits at byte (y*4 + x)*3 in B, G, R order; only (1, 1) has any red, so the blur
    // cases can tell whether the centre is counted.
    explicit Tex(int filter) : texels(4 * 4 * 3) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                uint8_t* p = &texels[size_t((y * 4 + x) * 3)];
                p[0] = uint8_t(10 * x + 40 * y);
                p[1] = 200;
                p[2] = uint8_t(x == 1 && y == 1 ? 100 : 0);
            }
        merInit(s);
        merSetTexture(s, texels.data(), 4, 4, MER_FORMAT_BGR24);
        merSetState(s, MER_FILTER, filter);
    }
    ~Tex() { merRelease(s); }
};
}  // namespace

TEST(MerTexel, Filters) {
    {
        Tex t(MER_FILTER_BILINEAR);
        // FetchTexel takes integer texel coordinates plus 8-bit fractions; with both fractions 0,
        // bilinear returns the texel itself.
        EXPECT_EQ(mer::FetchTexel(t.s, 1, 1, 0, 0), mer::Texel(t.s, 1, 1));  // exact at the texel
        // Halfway in both directions: the mean of four texels, blue (50 + 60 + 90 + 100) / 4.
        EXPECT_EQ(mer::FetchTexel(t.s, 1, 1, 128, 128) & 0xFF, 75u);
        // Beyond the border the border texel stands in.
        EXPECT_EQ(mer::FetchTexel(t.s, 3, 3, 255, 255), mer::Texel(t.s, 3, 3));
        // Texels from a 24-bit texture come back with alpha 255.
        EXPECT_EQ(mer::FetchTexel(t.s, 0, 0, 0, 0) >> 24, 255u);
    }
    {
        Tex t(MER_FILTER_BLUR4);
        // Neighbours of (1, 1): blue 40, 60, 10, 90 -> 50; red ignores the centre's 100.
        const uint32_t v = mer::FetchTexel(t.s, 1, 1, 0, 0);
        EXPECT_EQ(v & 0xFF, 50u);
        EXPECT_EQ((v >> 16) & 0xFF, 0u);
    }
    {
        Tex t(MER_FILTER_BLUR5);
        const uint32_t v = mer::FetchTexel(t.s, 1, 1, 0, 0);
        // BLUR5 weights the centre 4 and each neighbour 1, then shifts right by 3: blue (200 +
        // 200) >> 3 = 50, and red 4 x 100 >> 3 = 50.
        EXPECT_EQ(v & 0xFF, (4u * 50 + 40 + 60 + 10 + 90) >> 3);
        EXPECT_EQ((v >> 16) & 0xFF, 400u >> 3);
    }
    {
        Tex t(MER_FILTER_NEAREST);
        EXPECT_EQ(mer::FetchTexel(t.s, 2, 1, 200, 17), mer::Texel(t.s, 2, 1));
        // Smoothing is turned on for the same nearest filter. In the weighted case below, texel
        // (2, 1) has blue 60, its right neighbour 70 and the texel above 20, so the sum is 11520 +
        // 4480 + 7680 + 2560 = 26240, and >> 9 gives 51.
        merSetState(t.s, MER_SMOOTH_NEAREST, 1);
        // c = 128, d = 128: weights 256 on the texel in both pairs.
        EXPECT_EQ(mer::FetchTexel(t.s, 2, 1, 128, 128), mer::Texel(t.s, 2, 1));
        // c = 192: 192 x 60 + 64 x 70 across; d = 0: 128 x 60 + 128 x 20 down; >> 9.
        EXPECT_EQ(mer::FetchTexel(t.s, 2, 1, 192, 0) & 0xFF, (192u * 60 + 64 * 70 + 128 * 60 + 128 * 20) >> 9);
    }
}

TEST(MerTexture, ReplaceModulateAndBilinearSpans) {
    std::vector<uint8_t> texels(2 * 2 * 3);
    const uint8_t blue[4] = {0, 100, 200, 40};
    for (int i = 0; i < 4; ++i) {
        texels[size_t(i * 3)] = blue[i];
        texels[size_t(i * 3 + 1)] = 80;
        texels[size_t(i * 3 + 2)] = 160;
    }
    for (int filter : {MER_FILTER_NEAREST, MER_FILTER_BILINEAR}) {
        for (int blend : {MER_TEX_REPLACE, MER_TEX_MODULATE}) {
            Raster r(8, 8);
            merSetState(r.s, MER_TEXTURE, 1);
            merSetState(r.s, MER_FILTER, filter);
            merSetState(r.s, MER_TEX_BLEND, blend);
            merSetTexture(r.s, texels.data(), 2, 2, MER_FORMAT_BGR24);
            // u = v = 0 everywhere: U = V = 128 -> texel (0, 0), fractions 128.
            const uint32_t col = 0x80FF8040u;
            r.triangle(V(0, 0, col), V(6, 0, col), V(0, 6, col));
            // Nearest reads texel (0, 0): B 0, G 80, R 160, i.e. 0xFFA05000. Bilinear with both
            // fractions at 128 averages the four blues to (0+100+200+40)/4 = 85; green and red are
            // the same in every texel.
            uint32_t texel = filter == MER_FILTER_NEAREST ? 0xFFA05000u : 0xFFA05000u | (0 + 100 + 200 + 40) / 4;
            uint32_t want = texel;
            // Modulate multiplies each colour channel by the vertex's and shifts right by 8,
            // keeping the texel's alpha: red 160 x 255 >> 8 = 159.
            if (blend == MER_TEX_MODULATE) {
                want = texel & 0xFF000000u;
                for (int k = 0; k < 3; ++k)
                    want |= ((((texel >> (8 * k)) & 255) * ((col >> (8 * k)) & 255)) >> 8) << (8 * k);
            }
            for (auto [x, y] : r.lit()) ASSERT_EQ(r.at(x, y), want) << filter << " " << blend << " " << x << "," << y;
            // The per-pixel loop proves nothing if nothing was drawn, hence this check.
            EXPECT_FALSE(r.lit().empty());
        }
    }
}

TEST(MerBlend, SourceAlphaOverWhite) {
    Raster r(4, 4);
    std::fill(r.color.begin(), r.color.end(), 0xFFFFFFFFu);
    merSetState(r.s, MER_BLEND, 1);
    merSetState(r.s, MER_SRC_BLEND, MER_BLEND_SRC_ALPHA);
    merSetState(r.s, MER_DST_BLEND, MER_BLEND_INV_SRC_ALPHA);
    const MerVertex p = V(1, 1, 0x80204060u);
    merDrawPrimitive(r.s, MER_POINT_LIST, &p, 1);
    // Source alpha 0x80 = 128, inverse 127, destination white 255; for 0x20: (4096 + 32385) >> 8 =
    // 142. The result keeps the source alpha.
    auto ch = [](uint32_t s) { return (128 * s + 127 * 255) >> 8; };
    EXPECT_EQ(r.at(1, 1), 0x80000000u | ch(0x20) << 16 | ch(0x40) << 8 | ch(0x60));
    // One plus one saturates at 255.
    merSetState(r.s, MER_SRC_BLEND, MER_BLEND_ONE);
    merSetState(r.s, MER_DST_BLEND, MER_BLEND_ONE);
    const MerVertex bright = V(1, 1, 0x80F0F0F0u);
    // Adding 0xF0 to channels of 142, 158 and 174 clamps each at 255.
    merDrawPrimitive(r.s, MER_POINT_LIST, &bright, 1);
    EXPECT_EQ(r.at(1, 1) & 0x00FFFFFFu, 0x00FFFFFFu);
    // Colour writes off: nothing changes.
    merSetState(r.s, MER_COLOR_WRITE, 0);
    const MerVertex q = V(2, 2, 0xFF000000u);
    merDrawPrimitive(r.s, MER_POINT_LIST, &q, 1);
    EXPECT_EQ(r.at(2, 2), 0xFFFFFFFFu);
}

TEST(MerCompare, Functions) {
    // Row f lists the expected Compare(f, a, 2) for a = 1, 2, 3: row 2 passes only 1 against 2
    // (less), row 3 is less-or-equal, and so on.
    const bool want[8][3] = {{1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}};
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(mer::Compare(f, 1, 2), want[f][0]) << f;
        EXPECT_EQ(mer::Compare(f, 2, 2), want[f][1]) << f;
        EXPECT_EQ(mer::Compare(f, 3, 2), want[f][2]) << f;
    }
    // 8 is past the eight functions in the table and compares false.
    EXPECT_FALSE(mer::Compare(8, 1, 1));
}

TEST(MerTexture, PerspectiveModeSamplesLikeAffineAtConstantDepth) {
    // A 4 x 4 texture whose texels all differ; u = v = 0.5 lands on texel (2, 2) exactly:
    // affine u' = 3 x 0.5 x 256 = 384; perspective u' = 3 x 65536 x 0.5 / z, q = 65536 / z.
    std::vector<uint8_t> texels(4 * 4 * 3);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i * 5);
    for (int perspective : {0, 1}) {
        for (float z : {0.5f, 0.25f}) {
            Raster r(8, 8);
            merSetState(r.s, MER_TEXTURE, 1);
            merSetState(r.s, MER_PERSPECTIVE, perspective);
            merSetTexture(r.s, texels.data(), 4, 4, MER_FORMAT_BGR24);
            // Depth is the same at all three vertices, so the perspective divide cancels (u' / q =
            // 1.5 either way) and both modes must pick the same texel at both depths.
            r.triangle(V(0, 0, kRed, z, 0.5f, 0.5f), V(6, 0, kRed, z, 0.5f, 0.5f), V(0, 6, kRed, z, 0.5f, 0.5f));
            EXPECT_EQ(r.at(1, 1), mer::Texel(r.s, 2, 2)) << perspective << " " << z;
        }
    }
}

TEST(MerTexture, CylindricalWrapMovesSmallCoordinatesAcrossTheSeam) {
    // u runs 0.9 -> 0.1 across the seam; with the wrap the small side becomes 1.1 and the
    // span stays near the seam instead of sweeping back over the whole texture.
    std::vector<uint8_t> texels(8 * 1 * 3, 0);
    for (int x = 0; x < 8; ++x) texels[size_t(x * 3)] = uint8_t(x * 30);  // blue = 30 x column
    for (int wrap : {0, 1}) {
        Raster r(32, 4);
        merSetState(r.s, MER_TEXTURE, 1);
        merSetState(r.s, MER_WRAP_U, wrap);
        merSetTexture(r.s, texels.data(), 8, 1, MER_FORMAT_BGR24);
        // Without wrap, u falls from 0.9 to 0.1 across the span and sweeps back over the middle
        // columns; with wrap, the 0.1 is treated as 1.1 and only the columns next to the seam
        // appear.
        r.triangle(V(0, 0, kRed, 0.5f, 0.9f, 0), V(31, 0, kRed, 0.5f, 0.1f, 0), V(0, 3, kRed, 0.5f, 0.9f, 0));
        std::set<uint32_t> columns;
        for (int x = 0; x < 32; ++x) columns.insert((r.at(x, 0) & 0xFF) / 30);
        if (wrap) EXPECT_EQ(columns, (std::set<uint32_t>{0, 6, 7})) << "wrap";
        else EXPECT_EQ(columns, (std::set<uint32_t>{1, 2, 3, 4, 5, 6})) << "no wrap";
    }
}

// The face's bilinear spans (affine, replace, no depth test) give the texels the general
// per-pixel path gives (here taken by a depth test that always passes), texel for texel,
// over textures of every shape, coordinates past the edges and both span directions.
TEST(MerTexture, BilinearSpansMatchTheGeneralPath) {
    struct Case {
        int texW, texH;
        float u0, v0, u1, v1;  // texture coordinates at two opposite corners
    } cases[] = {
        {2, 2, 0, 0, 1, 1},        {256, 256, 0, 0, 1, 1},     {64, 8, -0.3f, 0.1f, 1.4f, 1.2f},
        {1, 1, 0, 0, 1, 1},        {8, 128, 0.99f, 0.98f, 0.0f, 0.02f}, {32, 32, 0.0f, 0.95f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> texels(size_t(c.texW) * size_t(c.texH) * 3);
        // Bytes vary with position, so a texel off by one in either path shows up as a difference.
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i * 37 + i / 5);
        std::vector<uint32_t> fast, general;
        for (bool depth : {false, true}) {
            Raster r(97, 61);
            merSetState(r.s, MER_TEXTURE, 1);
            merSetState(r.s, MER_FILTER, MER_FILTER_BILINEAR);
            merSetState(r.s, MER_SHADE, MER_FLAT);
            merSetState(r.s, MER_CULL, MER_CULL_NONE);
            if (depth) {
                merSetState(r.s, MER_DEPTH_TEST, 1);
                // ALWAYS passes every pixel, so only the path changes and the pixels covered stay
                // the same.
                merSetState(r.s, MER_DEPTH_FUNC, MER_CMP_ALWAYS);
            }
            merSetTexture(r.s, texels.data(), c.texW, c.texH, MER_FORMAT_BGR24);
            // one triangle leaning left, one right: spans run both ways
            r.triangle(V(1, 2, kRed, 0.5f, c.u0, c.v0), V(95.5f, 5, kRed, 0.5f, c.u1, c.v0),
                       V(10, 59.5f, kRed, 0.5f, c.u1, c.v1));
            r.triangle(V(90, 1, kRed, 0.5f, c.u1, c.v1), V(3, 58, kRed, 0.5f, c.u0, c.v1),
                       V(94, 60, kRed, 0.5f, c.u0, c.v0));
            (depth ? general : fast) = r.color;
        }
        int differing = 0, drawn = 0;
        // Counts pixels that differ between the two paths and, separately, pixels drawn, so that
        // an empty draw cannot pass as a match.
        for (size_t i = 0; i < fast.size(); ++i) differing += fast[i] != general[i], drawn += fast[i] != kBack;
        EXPECT_EQ(differing, 0) << c.texW << "x" << c.texH;
        EXPECT_GT(drawn, 1000) << c.texW << "x" << c.texH;
    }
}
