// Regions: combination, hit tests, the RGNDATA byte layout and regions from mask bitmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;

namespace {

// The first call asks only for the size; the second fills the buffer. The 32-byte header is
// skipped and each following 16 bytes are read as one RECT. For an L shape n is 64, giving
// rectangles at offsets 32 and 48.
std::vector<RECT> RectsOf(HRGN rgn) {
    DWORD n = GetRegionData(rgn, 0, nullptr);
    std::vector<uint8_t> buf(n);
    GetRegionData(rgn, n, buf.data());
    std::vector<RECT> out;
    for (size_t off = 32; off + 16 <= n; off += 16) {
        RECT r;
        std::memcpy(&r, buf.data() + off, 16);
        out.push_back(r);
    }
    return out;
}

TEST(Regions, CombineModes) {
    // a spans 0 to 9 and b spans 5 to 14 on both axes, since right and bottom are exclusive. d is
    // overwritten by each CombineRgn.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode, kind;
        std::vector<POINT> in, out;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {{5, 5}, {9, 9}}, {{0, 0}, {14, 14}}},
        {RGN_OR, COMPLEXREGION, {{0, 0}, {14, 14}, {7, 7}}, {{14, 0}, {0, 14}}},
        {RGN_XOR, COMPLEXREGION, {{0, 0}, {14, 14}}, {{7, 7}, {14, 0}}},
        {RGN_DIFF, COMPLEXREGION, {{0, 0}, {9, 4}}, {{7, 7}, {14, 14}}},
        {RGN_COPY, SIMPLEREGION, {{0, 0}, {9, 9}}, {{10, 10}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.kind) << c.mode;
        for (POINT p : c.in) EXPECT_TRUE(PtInRegion(d, p.x, p.y)) << c.mode << " " << p.x << "," << p.y;
        for (POINT p : c.out) EXPECT_FALSE(PtInRegion(d, p.x, p.y)) << c.mode << " " << p.x << "," << p.y;
    }
    // A null second source makes the combination fail.
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_AND), RGN_ERROR);
    // Zero width (left equals right) gives an empty region.
    HRGN empty = CreateRectRgn(3, 3, 3, 9);
    RECT box;
    EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
    // Shifting a by 5 on both axes yields (5,5)-(15,15), which is exactly b.
    EXPECT_EQ(OffsetRgn(a, 5, 5), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(a, b));
    // The probe overlaps b only at pixel (14,14), and that is enough for a hit.
    RECT probe{14, 14, 20, 20};
    EXPECT_TRUE(RectInRegion(b, &probe));
    for (HRGN h : {a, b, d, empty}) DeleteObject(h);
}

TEST(Regions, RgnDataLayoutRoundTrip) {
    // An L shape: two bands.
    HRGN r = CreateRectRgn(0, 0, 30, 10);
    // The foot touches the top bar's lower edge, so the union is kept as two bands.
    HRGN foot = CreateRectRgn(0, 10, 10, 25);
    CombineRgn(r, r, foot, RGN_OR);
    DWORD n = GetRegionData(r, 0, nullptr);
    // One 32-byte header plus two 16-byte rectangles.
    ASSERT_EQ(n, 32u + 2 * 16u);
    std::vector<uint8_t> buf(n);
    EXPECT_EQ(GetRegionData(r, n - 1, buf.data()), 0u);  // too small: nothing written
    ASSERT_EQ(GetRegionData(r, n, buf.data()), n);
    // The fields are little-endian 32-bit integers. The bounds are the union (0,0)-(30,25), and
    // the bands follow top to bottom.
    const uint8_t want[] = {
        32, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 32, 0, 0, 0,   // size, RDH_RECTANGLES, count, bytes
        0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0, 0, 25, 0, 0, 0,   // bounds
        0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0, 0, 10, 0, 0, 0,   // band 1
        0, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 25, 0, 0, 0,  // band 2
    };
    ASSERT_EQ(buf.size(), sizeof want);
    EXPECT_EQ(0, std::memcmp(buf.data(), want, sizeof want));
    // The region is rebuilt from the exact bytes with no transform and must equal the original.
    HRGN back = ExtCreateRegion(nullptr, n, buf.data());
    ASSERT_TRUE(back);
    EXPECT_TRUE(EqualRgn(r, back));
    // Damaged data is refused.
    std::vector<uint8_t> bad = buf;
    // Two hundred rectangles would need far more than the 32 rectangle bytes the header and buffer
    // provide.
    bad[8] = 200;  // more rectangles than bytes
    EXPECT_EQ(ExtCreateRegion(nullptr, n, bad.data()), nullptr);
    bad = buf;
    bad[4] = 2;  // unknown type
    EXPECT_EQ(ExtCreateRegion(nullptr, n, bad.data()), nullptr);
    // 31 bytes cannot even hold the header.
    EXPECT_EQ(ExtCreateRegion(nullptr, 31, buf.data()), nullptr);
    for (HRGN h : {r, foot, back}) DeleteObject(h);
}

TEST(Regions, RectanglesSpanningTheWholeCoordinateRange) {
    // Sides of 2^31 and more: region data from a file may hold any coordinates.
    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    const RECT cases[] = {{lo, 0, hi, 1}, {0, lo, 1, hi}, {lo, lo, hi, hi}, {-5, lo, 5, 0}};
    for (const RECT& c : cases) {
        // 48 bytes: the 32-byte header and one rectangle.
        std::vector<uint8_t> data(48, 0);
        // The header gives size 32, type 1, count 1 and 16 bytes of rectangles; the bounds are the
        // rectangle itself. A width such as INT32_MAX minus INT32_MIN does not fit in 32 bits.
        const int32_t header[8] = {32, 1, 1, 16, c.left, c.top, c.right, c.bottom};
        std::memcpy(data.data(), header, sizeof header);
        std::memcpy(data.data() + 32, &c, sizeof c);
        HRGN rgn = ExtCreateRegion(nullptr, DWORD(data.size()), data.data());
        ASSERT_TRUE(rgn) << c.left << "," << c.top;
        HRGN other = CreateRectRgn(c.left, c.top, c.right, c.bottom);
        // Combining with a rectangle of the same extreme extent must still keep the left edge, as
        // the box check below confirms.
        CombineRgn(other, other, rgn, RGN_OR);
        EXPECT_TRUE(PtInRegion(rgn, c.left, c.top)) << c.left << "," << c.top;
        // Right is exclusive, so the point one row above the bottom at the right edge is outside.
        EXPECT_FALSE(PtInRegion(rgn, c.right, c.bottom - 1)) << c.left << "," << c.top;
        RECT box{};
        GetRgnBox(other, &box);
        EXPECT_EQ(box.left, c.left);
        for (HRGN h : {rgn, other}) DeleteObject(h);
    }
}

TEST(Regions, FromMaskBitmap) {
    // 6x3 mask; the key colour is the pixel at (0, 0) (white). X marks other colours.
    const char* rows[] = {
        ".XX..X",
        "......",
        "XXXXXX",
    };
    HDC dc = CreateCompatibleDC(nullptr);
    // A bitmap compatible with the memory DC, drawn pixel by pixel below.
    HBITMAP bmp = CreateCompatibleBitmap(dc, 6, 3);
    HGDIOBJ old = SelectObject(dc, bmp);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) SetPixel(dc, x, y, rows[y][x] == 'X' ? RGB(10, 20, 30) : RGB(255, 255, 255));
    // Puts the DC's original object back, so the bitmap is no longer selected while the region is
    // built from it.
    SelectObject(dc, old);
    // CLR_INVALID takes the key from pixel (0,0), which is white. Each row gives one rectangle per
    // run of non-key pixels: row 0 has runs 1 to 2 and 5, row 1 none, and row 2 all six.
    HRGN r = CreateRgnFromBitmap(bmp, CLR_INVALID, -1);
    ASSERT_TRUE(r);
    EXPECT_EQ(RectsOf(r), (std::vector<RECT>{{1, 0, 3, 1}, {5, 0, 6, 1}, {0, 2, 6, 3}}));
    // A limited width and an explicit key colour.
    HRGN narrow = CreateRgnFromBitmap(bmp, RGB(255, 255, 255), 4);
    EXPECT_EQ(RectsOf(narrow), (std::vector<RECT>{{1, 0, 3, 1}, {0, 2, 4, 3}}));
    // Every pixel the key colour: no region.
    EXPECT_EQ(CreateRgnFromBitmap(bmp, RGB(1, 1, 1), 0), nullptr);
    HBITMAP flat = CreateCompatibleBitmap(dc, 4, 4);
    // flat is never drawn on. The test expects all of its pixels to equal the key taken from
    // (0,0), so no run is found.
    EXPECT_EQ(CreateRgnFromBitmap(flat, CLR_INVALID, -1), nullptr);
    for (HGDIOBJ h : {HGDIOBJ(r), HGDIOBJ(narrow), HGDIOBJ(bmp), HGDIOBJ(flat)}) DeleteObject(h);
    DeleteDC(dc);
}

}  // namespace
