// The raster primitives and the picture and palette records of the custom views, on small
// index buffers written out row by row (memory row 0 first).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "voxbench/views/Raster.h"
#include "voxbench/views/ViewPicture.h"

using namespace voxbench::views;
namespace rs = voxbench::views::raster;

namespace {

// Each row is 6 pixels wide in an 8-byte stride, so 2 padding bytes per row show any primitive
// that writes past its rectangle.
constexpr int kW = 6, kH = 4, kStride = 8;

struct Buffer {
    std::vector<uint8_t> px = std::vector<uint8_t>(kStride * kH, 0);
    uint8_t* data() { return px.data(); }
    // Memory rows joined by '|', one hex digit per pixel (the padding left out).
    std::string rows() const {
        std::string s;
        for (int y = 0; y < kH; ++y) {
            if (y) s += '|';
            // Only the low 4 bits are printed, so each test value stays between 0 and 15 to read
            // back as itself.
            for (int x = 0; x < kW; ++x) s += "0123456789ABCDEF"[px[y * kStride + x] & 15];
        }
        return s;
    }
    bool paddingClear() const {
        for (int y = 0; y < kH; ++y)
            for (int x = kW; x < kStride; ++x)
                if (px[y * kStride + x]) return false;
        return true;
    }
};

// kTile is four rows of four indices; the 1 at its end keeps every entry non-zero.
const uint8_t kTile[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1};

// A space in rows only aids reading and is removed before the comparison.
struct Case {
    const char* name;
    void (*draw)(Buffer&);
    const char* rows;
};

// The arguments read as buffer, stride, x, y, width, height, then the value or source. In the
// dashed rectangle the on/off count carries across rows: row 0 lights pixels 0 and 1, and row 1
// lights pixels 4 and 5, which are pixels 1 and 2 of that row. The striped case expects columns 1
// and 2 to hold 6 in memory rows 0 and 1 and 3 in row 2.
const Case kCases[] = {
    {"fill", [](Buffer& b) { rs::Fill(b.data(), kStride, 1, 1, 3, 2, 7); }, "000000|077700|077700|000000"},
    {"fill of nothing", [](Buffer& b) { rs::Fill(b.data(), kStride, 1, 1, 0, 2, 7); }, "000000|000000|000000|000000"},
    {"or-fill keeps other bits",
     [](Buffer& b) {
         rs::Fill(b.data(), kStride, 0, 0, 6, 4, 1);
         rs::OrFill(b.data(), kStride, 2, 0, 2, 4, 8);
     },
     "119911|119911|119911|119911"},
    {"dashed column: two on, two off", [](Buffer& b) { rs::DashedOr(b.data(), kStride, 2, 0, 1, 4, 4); },
     "004000|004000|000000|000000"},
    {"dashed rectangle counts pixels row by row", [](Buffer& b) { rs::DashedOr(b.data(), kStride, 0, 0, 3, 2, 2); },
     "220000|022000|000000|000000"},
    {"dashed and clears the same pixels",
     [](Buffer& b) {
         rs::Fill(b.data(), kStride, 0, 0, 6, 4, 5);
         rs::DashedAnd(b.data(), kStride, 5, 0, 1, 4, uint8_t(~4));
     },
     "555551|555551|555555|555555"},
    {"transparent copy bottom-up keeps row order and skips 0",
     [](Buffer& b) {
         static const uint8_t src[] = {1, 0, 2, 9, 3, 4, 0, 9};  // stride 4, two rows
         rs::Fill(b.data(), kStride, 0, 0, 6, 4, 5);
         rs::TransparentCopyBottomUp(b.data(), kStride, 1, 1, 3, 2, src, 4, 0, 0);
     },
     "555555|515255|534555|555555"},
    {"transparent copy top-down turns the rows over",
     [](Buffer& b) {
         static const uint8_t src[] = {1, 0, 2, 9, 3, 4, 0, 9};
         rs::Fill(b.data(), kStride, 0, 0, 6, 4, 5);
         rs::TransparentCopyTopDown(b.data(), kStride, 1, 1, 3, 2, src, 4, 0, 0);
     },
     "555555|534555|515255|555555"},
    {"4x4 tile: its top row on the highest memory row", [](Buffer& b) { rs::Tile4x4(b.data(), kStride, 1, 0, kTile); },
     "0DEF10|09ABC0|056780|012340"},
    {"4-row band from the first pixel of each tile row",
     [](Buffer& b) { rs::TileBand4(b.data(), kStride, 0, 0, 5, kTile); }, "DDDDD0|99999 0|555550|111110"},
    {"column of a tile repeats its first row", [](Buffer& b) { rs::TileColumn(b.data(), kStride, 2, 1, 2, kTile); },
     "000000|001234|001234|000000"},
    {"striped fill: every third row striped, open rows kept",
     [](Buffer& b) {
         rs::Fill(b.data(), kStride, 0, 0, 6, 4, 8);
         rs::StripedFill(b.data(), kStride, 1, 0, 2, 2, 2, 6, 7, 3);
     },
     "866888|866888|833888|888888"},
};

// Each case starts from a zeroed buffer, and the padding check confirms that no primitive writes
// past its width.
TEST(RasterTest, PrimitivesDrawTheirRectangleOnly) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Buffer b;
        c.draw(b);
        std::string want = c.rows;
        want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
        EXPECT_EQ(b.rows(), want);
        EXPECT_TRUE(b.paddingClear());
    }
}

// Row r of the glyph, counted from the top, lands on memory row 1 + 7 - r, so glyph row 0 sits on
// row 8. Index 0 leaves the 9 below it, and the rows just outside the eight stay 9.
TEST(RasterTest, GlyphLandsUprightInEightRows) {
    std::vector<uint8_t> px(4 * 10, 9);
    uint8_t glyph[64] = {};
    for (int r = 0; r < 8; ++r) glyph[r * 8] = uint8_t(r + 1);  // column 0 numbers the rows top first
    glyph[1] = 0;                                                  // index 0: the destination shows through
    rs::GlyphCopy8(px.data(), 4, 1, 1, 2, glyph);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(px[size_t(1 + 7 - r) * 4 + 1], r + 1) << "glyph row " << r;
    EXPECT_EQ(px[8 * 4 + 2], 9);  // glyph pixel (1, 0) is index 0
    EXPECT_EQ(px[0 * 4 + 1], 9);  // memory row 0 untouched
    EXPECT_EQ(px[9 * 4 + 1], 9);  // memory row 9 untouched
}

// The stride is the width rounded up to 4 bytes, and byteSize is stride × height: 5 × 3 gives 8 ×
// 3 = 24. A zero or negative width gives a stride and size of 0. rowFromTop(0) of a 3-row picture
// is memory row 2.
TEST(ViewPictureTest, RowsArePaddedToFourBytesBottomRowFirst) {
    const struct {
        int w, h, stride;
        size_t bytes;
    } cases[] = {{5, 3, 8, 24}, {4, 2, 4, 8}, {1, 1, 4, 4}, {2000, 400, 2000, 800000}, {0, 9, 0, 0}, {-3, 2, 0, 0}};
    for (const auto& c : cases) {
        ViewPicture p(c.w, c.h);
        EXPECT_EQ(p.stride(), c.stride) << c.w;
        EXPECT_EQ(p.byteSize(), c.bytes) << c.w;
    }
    ViewPicture p(5, 3);
    p.rowFromTop(0)[4] = 7;
    EXPECT_EQ(p.bits()[2 * 8 + 4], 7);  // the top row is the last in memory
    EXPECT_EQ(p.at(4, 0), 7);
}

// A positive biHeight marks a bottom-up DIB. The palette copies the RGB value into the matching
// bmiColors entry, and get of an index past 255 returns 0.
TEST(ViewPaletteTest, HeaderDescribesABottomUpEightBitPicture) {
    static_assert(sizeof(platform::win::BITMAPINFOHEADER) == 40);
    static_assert(sizeof(platform::win::BITMAPINFO) == 40 + 256 * 4);
    ViewPalette pal;
    pal.set(1, platform::win::RGB(0x53, 0xA0, 0xEA));
    const auto& info = pal.infoFor(ViewPicture(5, 3));
    EXPECT_EQ(info.bmiHeader.biSize, 40u);
    EXPECT_EQ(info.bmiHeader.biWidth, 5);
    EXPECT_EQ(info.bmiHeader.biHeight, 3);
    EXPECT_EQ(info.bmiHeader.biBitCount, 8);
    EXPECT_EQ(info.bmiHeader.biClrUsed, 256u);
    EXPECT_EQ(info.bmiColors[1].rgbRed, 0x53);
    EXPECT_EQ(info.bmiColors[1].rgbBlue, 0xEA);
    EXPECT_EQ(pal.get(1), platform::win::RGB(0x53, 0xA0, 0xEA));
    EXPECT_EQ(pal.get(300), 0u);
}

}  // namespace
