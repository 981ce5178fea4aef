// Drawing on memory device contexts: brushes, raster operations, stretching, DIBs,
// clipping, fonts and text layout.
#include <gtest/gtest.h>
#include <strings.h>

#include <cstring>

#include "platform/win/FontFaces.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;

namespace {

// Tests of drawing into memory device contexts, checked pixel by pixel with GetPixel: colour
// layout, raster operations, stretched and overlapping copies, pattern brushes, device-independent
// bitmaps, clipping, object selection rules, fonts, text layout and coordinate mapping. MemDc
// creates a memory DC, selects a bitmap of the requested size into it and fills it with one
// colour, so each test starts from a known picture. Its destructor puts the DC's first object back
// before deleting the DC and then the bitmap, because a bitmap still selected in a DC cannot be
// deleted. Tests that compare two drawing paths read the pixels straight from the bitmaps through
// BitmapSurface.
struct MemDc {
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
    MemDc(int w, int h, COLORREF fill = RGB(255, 255, 255)) {
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bmp);
        HBRUSH b = CreateSolidBrush(fill);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    ~MemDc() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
};

TEST(Gdi, ColorRefLayoutAndSystemColours) {
    // COLORREF keeps red in the low byte: RGB(1,2,3) is 0x00030201.
    EXPECT_EQ(RGB(1, 2, 3), 0x00030201u);
    EXPECT_EQ(GetRValue(0x00030201), 1);
    EXPECT_EQ(GetBValue(0x00030201), 3);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    MemDc m(4, 4, 0);
    RECT r{0, 0, 2, 2};
    // A system colour index plus one, passed as a brush, fills with that system colour. The rect's
    // right and bottom edges are excluded, so (1,1) is painted while (2,2) keeps the black fill.
    FillRect(m.dc, &r, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1)));  // index + 1 as a brush
    EXPECT_EQ(GetPixel(m.dc, 1, 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(m.dc, 2, 2), 0u);
    // A point outside the 4x4 bitmap returns CLR_INVALID, with all bits set.
    EXPECT_EQ(GetPixel(m.dc, 9, 9), COLORREF(-1));
}

TEST(Gdi, RasterOperations) {
    // Each expected value is worked out byte by byte; for example, SRCAND red is 0xF0 & 0xCC =
    // 0xC0. Complements are masked to the low 24 bits because the top byte of a COLORREF takes no
    // part.
    const COLORREF src = RGB(0xF0, 0x0F, 0x55), dst = RGB(0xCC, 0x33, 0xAA), pat = RGB(0x81, 0x42, 0x24);
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF want;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, src},
        {"SRCAND", SRCAND, src & dst},
        {"SRCPAINT", SRCPAINT, src | dst},
        {"SRCINVERT", SRCINVERT, src ^ dst},
        {"SRCERASE", SRCERASE, src & (~dst & 0xFFFFFF)},
        {"NOTSRCCOPY", NOTSRCCOPY, ~src & 0xFFFFFF},
        {"NOTSRCERASE", NOTSRCERASE, ~(src | dst) & 0xFFFFFF},
        {"MERGECOPY", MERGECOPY, src & pat},
        {"MERGEPAINT", MERGEPAINT, (~src & 0xFFFFFF) | dst},
        {"PATCOPY", PATCOPY, pat},
        {"PATINVERT", PATINVERT, pat ^ dst},
        {"DSTINVERT", DSTINVERT, ~dst & 0xFFFFFF},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFF},
    };
    MemDc s(2, 2, src);
    for (const Case& c : cases) {
        // A fresh destination is made on each pass because most operations read the destination;
        // the brush selected into it supplies the pattern.
        MemDc d(2, 2, dst);
        HBRUSH b = CreateSolidBrush(pat);
        HGDIOBJ ob = SelectObject(d.dc, b);
        ASSERT_TRUE(BitBlt(d.dc, 0, 0, 2, 2, s.dc, 0, 0, c.rop)) << c.name;
        EXPECT_EQ(GetPixel(d.dc, 1, 1), c.want) << c.name;
        SelectObject(d.dc, ob);
        DeleteObject(b);
    }
}

TEST(Gdi, StretchAndMirror) {
    MemDc s(2, 1, 0);
    SetPixel(s.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(s.dc, 1, 0, RGB(0, 0, 255));
    MemDc d(4, 2, 0);
    // Each source pixel becomes a 2x2 block: (1,1) comes from source column 0 and (2,0) from
    // column 1.
    StretchBlt(d.dc, 0, 0, 4, 2, s.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(GetPixel(d.dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(d.dc, 2, 0), RGB(0, 0, 255));
    // A negative width mirrors.
    StretchBlt(d.dc, 4, 0, -4, 1, s.dc, 0, 0, 2, 1, SRCCOPY);  // columns 3 down to 0
    // Only row 0 is redrawn. Column 0 now takes source column 1 and column 3 takes source column
    // 0.
    EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(d.dc, 3, 0), RGB(255, 0, 0));
}

TEST(Gdi, CopiesWithinOneBitmapAndPartlyOutsideTheSource) {
    // A 4x4 bitmap whose pixel (x, y) is RGB(x, y, 7); copies at the same size, the source and
    // destination overlapping or the source running past its edge (those pixels untouched).
    auto code = [](int x, int y) { return RGB(x, y, 7); };
    // down by one row: destination row 3 takes source row 2, so code(2,2). A copy that wrote rows
    // top to bottom in place would carry row 0 all the way down instead. source past the right
    // edge: sx 2 and width 4 read columns 2..5, so destination columns 2 and 3 map outside the
    // source and (3,0) keeps code(3,0). source before the top: sy -2 leaves destination rows 0 and
    // 1 untouched, while row 3 takes source row 1.
    const struct {
        const char* what;
        int x, y, w, h, sx, sy;
        int probeX, probeY;
        COLORREF want;
    } cases[] = {
        {"down by one row", 0, 1, 4, 3, 0, 0, 2, 3, code(2, 2)},
        {"up by one row", 0, 0, 4, 3, 0, 1, 2, 0, code(2, 1)},
        {"right by one column", 1, 0, 3, 4, 0, 0, 3, 1, code(2, 1)},
        {"left by one column", 0, 0, 3, 4, 1, 0, 0, 2, code(1, 2)},
        {"diagonally down and right", 1, 1, 3, 3, 0, 0, 3, 3, code(2, 2)},
        {"source past the right edge", 0, 0, 4, 4, 2, 0, 3, 0, code(3, 0)},
        {"source past the bottom", 0, 0, 4, 4, 0, 3, 0, 0, code(0, 3)},
        {"source before the top", 0, 0, 4, 4, 0, -2, 1, 1, code(1, 1)},
        {"source before the top, moved part", 0, 0, 4, 4, 0, -2, 1, 3, code(1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh bitmap for each case, since the copy changes it.
        MemDc m(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) SetPixel(m.dc, x, y, code(x, y));
        ASSERT_TRUE(BitBlt(m.dc, c.x, c.y, c.w, c.h, m.dc, c.sx, c.sy, SRCCOPY));
        EXPECT_EQ(GetPixel(m.dc, c.probeX, c.probeY), c.want);
    }
}

TEST(Gdi, PatternBrushFollowsTheBrushOrigin) {
    // 2x1 pattern: black, white.
    const uint8_t bits[] = {0x40, 0};  // 1 bit per pixel, rows padded to 2 bytes
    // One plane, one bit per pixel, 2 pixels by 1.
    HBITMAP pattern = CreateBitmap(2, 1, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(pattern);
    // Filled with RGB(9,9,9) so a pixel the brush skipped would be neither black nor white.
    MemDc m(4, 1, RGB(9, 9, 9));
    RECT r{0, 0, 4, 1};
    FillRect(m.dc, &r, brush);
    EXPECT_EQ(GetPixel(m.dc, 0, 0), 0u);
    EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(255, 255, 255));
    // Moving the brush origin by one pixel shifts the pattern, so the two colours trade places.
    SetBrushOrgEx(m.dc, 1, 0, nullptr);
    FillRect(m.dc, &r, brush);
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(m.dc, 1, 0), 0u);
    DeleteObject(brush);
    DeleteObject(pattern);
}

TEST(Gdi, DibsOfEightAndTwentyFourBits) {
    MemDc m(3, 2, 0);
    // 8-bit palette, bottom-up: the first row in memory is the bottom row.
    BITMAPINFO info;
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 8;
    info.bmiHeader.biClrUsed = 2;
    info.bmiColors[0] = {0, 0, 255, 0};  // red (blue, green, red order)
    info.bmiColors[1] = {255, 0, 0, 0};  // blue
    const uint8_t rows8[] = {0, 0, 1, 0, 0, 1, 1, 0};  // 4-byte rows
    // Returns the number of scan lines set, 2. Rows of three one-byte pixels are padded to 4
    // bytes, and in a bottom-up DIB the first row in memory lands on device row 1.
    EXPECT_EQ(SetDIBitsToDevice(m.dc, 0, 0, 3, 2, 0, 0, 0, 2, rows8, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(GetPixel(m.dc, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 2, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(0, 0, 255));
    // 24-bit, top-down (negative height), stretched to double size.
    MemDc big(6, 4, 0);
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biClrUsed = 0;
    // Three 3-byte pixels take 9 bytes per row, padded to 12. Bytes go blue, green, red, so
    // rows24[1][8] is the red of pixel (2,1).
    uint8_t rows24[2][12] = {};
    rows24[0][2] = 0x11;                                       // (0,0) red 0x11
    rows24[1][6] = 0x22, rows24[1][7] = 0x33, rows24[1][8] = 0x44;  // (2,1)
    // Doubling maps source (0,0) to device columns 0..1 and rows 0..1, and source (2,1) to columns
    // 4..5 and rows 2..3, so (1,1) and (5,3) are probed.
    StretchDIBits(big.dc, 0, 0, 6, 4, 0, 0, 3, 2, rows24, &info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(GetPixel(big.dc, 1, 1), RGB(0x11, 0, 0));
    EXPECT_EQ(GetPixel(big.dc, 5, 3), RGB(0x44, 0x33, 0x22));
    // GetDIBits gives them back bottom-up.
    std::vector<uint8_t> out(20 * 4);  // rows of 18 bytes padded to 20
    BITMAPINFO q;
    q.bmiHeader.biWidth = 6;
    q.bmiHeader.biHeight = 4;
    q.bmiHeader.biBitCount = 24;
    // The bitmap is taken out of its DC for GetDIBits and selected again afterwards. big.old then
    // holds the DC's first object once more, ready for the destructor.
    SelectObject(big.dc, big.old);
    EXPECT_EQ(GetDIBits(big.dc, big.bmp, 0, 4, out.data(), &q, DIB_RGB_COLORS), 4);
    big.old = SelectObject(big.dc, big.bmp);
    // Row 3 comes first in the bottom-up output, and pixel 5's red byte is at offset 5*3+2.
    EXPECT_EQ(out[5 * 3 + 2], 0x44);  // bottom row first: (5,3)
}

// 8-bit DIBs copied at their size take a direct path; it must draw what the general path
// draws for the same picture as 24 bits: offsets into the source, both row orders, clip
// regions, viewport origins, parts outside the target and indices beyond the palette.
TEST(Gdi, EightBitDibsCopyLikeTwentyFourBitOnes) {
    constexpr int kW = 7, kH = 5;
    uint8_t index[kH][kW];  // top row first
    // The values run from 0 to 6, so some pixels use index 6.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) index[y][x] = uint8_t((x * 3 + y * 5) % 7);
    BITMAPINFO pal;
    pal.bmiHeader.biWidth = kW;
    pal.bmiHeader.biBitCount = 8;
    pal.bmiHeader.biClrUsed = 6;  // index 6 lies beyond the palette: black
    for (int i = 0; i < 6; ++i) pal.bmiColors[i] = {BYTE(40 * i), BYTE(255 - 30 * i), BYTE(17 * i + 3), 0};
    const struct {
        const char* name;
        bool topDown;
        int x, y, w, h, sx, sy;
        RECT clip;  // empty: none
        POINT viewport;
    } cases[] = {
        {"whole, bottom-up", false, 0, 0, kW, kH, 0, 0, {}, {0, 0}},
        {"whole, top-down", true, 0, 0, kW, kH, 0, 0, {}, {0, 0}},
        {"part of the source, bottom-up", false, 2, 1, 4, 3, 2, 1, {}, {0, 0}},
        {"part of the source, top-down", true, 2, 1, 4, 3, 2, 1, {}, {0, 0}},
        {"clipped", false, 0, 0, kW, kH, 0, 0, {1, 1, 4, 3}, {0, 0}},
        {"partly outside the target", false, 6, -2, kW, kH, 0, 0, {}, {0, 0}},
        {"viewport origin", true, 0, 0, kW, kH, 0, 0, {}, {3, 2}},
        {"rectangle past the source", false, 0, 0, kW, kH, 3, 2, {}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows are padded to 4 bytes: seven one-byte pixels take 8, and seven three-byte pixels
        // take 21, rounded up to 24. Both buffers hold the same picture.
        std::vector<uint8_t> rows8(size_t(8 * kH)), rows24(size_t(24 * kH));
        for (int r = 0; r < kH; ++r) {
            // r counts rows in memory; bottom-up memory starts with the picture's bottom row, kH -
            // 1.
            const int y = c.topDown ? r : kH - 1 - r;
            for (int x = 0; x < kW; ++x) {
                const uint8_t i = index[y][x];
                rows8[size_t(r * 8 + x)] = i;
                // Index 6 becomes all-zero black in the 24-bit copy, which is what the 8-bit path
                // must draw for an index beyond biClrUsed.
                const RGBQUAD q = i < 6 ? pal.bmiColors[i] : RGBQUAD{};
                rows24[size_t(r * 24 + 3 * x)] = q.rgbBlue;
                rows24[size_t(r * 24 + 3 * x + 1)] = q.rgbGreen;
                rows24[size_t(r * 24 + 3 * x + 2)] = q.rgbRed;
            }
        }
        BITMAPINFO info8 = pal, info24;
        info8.bmiHeader.biHeight = c.topDown ? -kH : kH;
        info24.bmiHeader.biWidth = kW;
        info24.bmiHeader.biHeight = info8.bmiHeader.biHeight;
        info24.bmiHeader.biBitCount = 24;
        // Both targets start with the same unusual colour, so pixels left untouched compare as
        // well.
        MemDc a(10, 8, RGB(1, 2, 3)), b(10, 8, RGB(1, 2, 3));
        for (MemDc* m : {&a, &b}) {
            SetViewportOrgEx(m->dc, c.viewport.x, c.viewport.y, nullptr);
            // A clip rect whose right is not past its left means no clip.
            if (c.clip.right > c.clip.left) IntersectClipRect(m->dc, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
        }
        SetDIBitsToDevice(a.dc, c.x, c.y, DWORD(c.w), DWORD(c.h), c.sx, c.sy, 0, kH, rows8.data(), &info8,
                          DIB_RGB_COLORS);
        SetDIBitsToDevice(b.dc, c.x, c.y, DWORD(c.w), DWORD(c.h), c.sx, c.sy, 0, kH, rows24.data(), &info24,
                          DIB_RGB_COLORS);
        const Surface* sa = BitmapSurface(a.bmp);
        const Surface* sb = BitmapSurface(b.bmp);
        ASSERT_TRUE(sa && sb);
        // Every pixel of both 10x8 bitmaps must match, including those outside the copied area.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) ASSERT_EQ(sa->at(x, y), sb->at(x, y)) << x << "," << y;
    }
}

TEST(Gdi, ClippingAndBitmapSelection) {
    MemDc m(10, 10, 0);
    HRGN clip = CreateRectRgn(2, 2, 5, 5);
    SelectClipRgn(m.dc, clip);
    DeleteObject(clip);  // the DC keeps a copy
    RECT all{0, 0, 10, 10};
    // Only the clip area, 2..4 in each direction, turns white.
    FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetPixel(m.dc, 1, 1), 0u);
    EXPECT_EQ(GetPixel(m.dc, 3, 3), RGB(255, 255, 255));
    RECT box;
    GetClipBox(m.dc, &box);
    EXPECT_EQ(box, (RECT{2, 2, 5, 5}));
    // A bitmap selected in one DC cannot be selected in a second one, nor deleted.
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, m.bmp), nullptr);
    EXPECT_FALSE(DeleteObject(m.bmp));
    DeleteDC(other);
    // Deleted handles are refused, not used.
    HBRUSH b = CreateSolidBrush(0);
    DeleteObject(b);
    EXPECT_EQ(FillRect(m.dc, &all, b), 0);
}

TEST(Gdi, FontFaceNamesListInstalledFamiliesAndTheirCommonNames) {
    // The list must hold the installed families and their common alias names. One dialog face name
    // resolves to a font file yet must not be listed.
    std::vector<std::string> names = FontFaceNames();
    auto has = [&](const char* face) {
        for (const std::string& n : names)
            if (::strcasecmp(n.c_str(), face) == 0) return true;
        return false;
    };
    EXPECT_TRUE(has("Liberation Sans"));
    EXPECT_TRUE(has("DejaVu Sans"));
    EXPECT_TRUE(has("Arial"));  // stands for Liberation Sans
    EXPECT_FALSE(has("MS Shell Dlg"));
    EXPECT_FALSE(has("No Such Face"));
    // Names must be strictly ascending, ignoring case, which also rules out duplicates that differ
    // only in case.
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(::strcasecmp(names[i - 1].c_str(), names[i].c_str()), 0) << names[i - 1] << " / " << names[i];
}

TEST(Gdi, FontAliasesAndMetrics) {
    // Each alias resolves to a font file whose path names the family and weight asked for; weight
    // 700 gives the bold file.
    EXPECT_NE(ResolveFontFile("Arial", 400, false).find("LiberationSans-Regular"), std::string::npos);
    EXPECT_NE(ResolveFontFile("MS Shell Dlg", 700, false).find("LiberationSans-Bold"), std::string::npos);
    EXPECT_NE(ResolveFontFile("Tahoma", 400, false).find("DejaVuSans"), std::string::npos);
    MemDc m(10, 10);
    // A negative height asks for the character height, so the cell height tmHeight comes out a
    // little above 16, within 16..20.
    HFONT f = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(m.dc, f);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(m.dc, &tm));
    EXPECT_GE(tm.tmHeight, 16);
    EXPECT_LE(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GT(tm.tmAveCharWidth, 4);
    SIZE one, two;
    GetTextExtentPoint32(m.dc, "W", 1, &one);
    GetTextExtentPoint32(m.dc, "WW", 2, &two);
    EXPECT_EQ(two.cx, 2 * one.cx);
    // A positive height asks for the cell height.
    HFONT cell = CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // Selecting cell replaces f in the DC. old is selected back before both fonts are deleted.
    SelectObject(m.dc, cell);
    GetTextMetrics(m.dc, &tm);
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    SelectObject(m.dc, old);
    DeleteObject(f);
    DeleteObject(cell);
    LOGFONT lf;
    HFONT g = CreateFont(-12, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, "MS Shell Dlg");
    // GetObject returns the face name as it was requested, not the family it resolves to, along
    // with the italic flag.
    ASSERT_EQ(GetObject(g, sizeof lf, &lf), int(sizeof lf));
    EXPECT_STREQ(lf.lfFaceName, "MS Shell Dlg");
    EXPECT_EQ(lf.lfItalic, 1);
    DeleteObject(g);
}

// Bounding box of the pixels that differ from white.
RECT InkBox(HDC dc, int w, int h) {
    // The box starts inverted, with left at w and right at -1, so any painted pixel pulls it
    // inward; with no ink it stays empty, left past right. right and bottom end up one past the
    // last inked pixel.
    RECT r{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r;
}

TEST(Gdi, DrawTextFlags) {
    MemDc m(200, 100);
    HFONT f = CreateFont(-14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SelectObject(m.dc, f);
    // Transparent mode leaves the background white, so only glyph pixels count as ink.
    SetBkMode(m.dc, TRANSPARENT);
    TEXTMETRIC tm;
    GetTextMetrics(m.dc, &tm);
    SIZE ext;
    GetTextExtentPoint32(m.dc, "Hello", 5, &ext);

    RECT calc{0, 0, 200, 100};
    // DT_CALCRECT draws nothing: it returns the height and sets right to the text's width.
    EXPECT_EQ(DrawText(m.dc, "Hello", -1, &calc, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(calc.right, ext.cx);

    struct Case {
        UINT fmt;
        bool right, centred, bottom, vcentre;
    } cases[] = {
        {DT_SINGLELINE, false, false, false, false},
        {DT_SINGLELINE | DT_RIGHT, true, false, false, false},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, false, true, false, true},
        {DT_SINGLELINE | DT_BOTTOM, false, false, true, false},
    };
    // Ink positions are checked with some slack because glyphs do not fill their cells exactly;
    // for example, centred text must have its middle within 4 pixels of 100.
    for (const Case& c : cases) {
        RECT all{0, 0, 200, 100};
        FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        RECT r{0, 0, 200, 100};
        DrawText(m.dc, "Hello", -1, &r, c.fmt);
        RECT ink = InkBox(m.dc, 200, 100);
        if (c.right) {
            EXPECT_GT(ink.left, 200 - ext.cx - 2) << c.fmt;
        }
        if (!c.right && !c.centred) {
            EXPECT_LT(ink.left, 3) << c.fmt;
        }
        if (c.centred) {
            EXPECT_NEAR((ink.left + ink.right) / 2, 100, 4) << c.fmt;
        }
        if (c.bottom) {
            EXPECT_GT(ink.top, 100 - tm.tmHeight - 1) << c.fmt;
        }
        if (c.vcentre) {
            EXPECT_NEAR((ink.top + ink.bottom) / 2, 50, tm.tmHeight / 2) << c.fmt;
        }
        if (!c.bottom && !c.vcentre) {
            EXPECT_LT(ink.top, tm.tmHeight) << c.fmt;
        }
    }
    // Word breaks make lines; CR LF breaks too; the end ellipsis keeps to the width.
    RECT narrow{0, 0, ext.cx + 5, 100};
    // The width ext.cx + 5 fits one "Hello" but not two, so three words make three lines.
    EXPECT_EQ(DrawText(m.dc, "Hello Hello Hello", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 3 * tm.tmHeight);
    RECT lines{0, 0, 200, 100};
    // A CR LF pair and a lone LF each break the line, giving three lines.
    EXPECT_EQ(DrawText(m.dc, "a\r\nb\nc", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);
    RECT single{0, 0, 200, 100};
    // DT_SINGLELINE ignores the break, giving one line.
    EXPECT_EQ(DrawText(m.dc, "a\r\nb", -1, &single, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    RECT cut{0, 0, 40, 20};
    RECT all{0, 0, 200, 100};
    FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawText(m.dc, "A rather long line of text", -1, &cut, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(InkBox(m.dc, 200, 100).right, 40);
    RECT cutCalc = cut;
    DrawText(m.dc, "A rather long line of text", -1, &cutCalc, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(cutCalc.right, 40);
    // A word wider than the line: edit-control behaviour breaks inside it.
    RECT tight{0, 0, ext.cx / 2, 100};
    // With DT_EDITCONTROL, a word wider than the line is broken inside the word, so it takes at
    // least two lines and the rect stays within the width.
    EXPECT_GE(DrawText(m.dc, "Hello", -1, &tight, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL), 2 * tm.tmHeight);
    EXPECT_LE(tight.right, ext.cx / 2);
    RECT plain{0, 0, ext.cx / 2, 100};
    EXPECT_EQ(DrawText(m.dc, "Hello", -1, &plain, DT_CALCRECT | DT_WORDBREAK), tm.tmHeight);  // runs over
    // Prefixes: "&&" is one ampersand; "&x" is x.
    SIZE amp, x;
    GetTextExtentPoint32(m.dc, "&", 1, &amp);
    GetTextExtentPoint32(m.dc, "x", 1, &x);
    RECT p1{0, 0, 200, 100}, p2{0, 0, 200, 100};
    DrawText(m.dc, "&&", -1, &p1, DT_CALCRECT | DT_SINGLELINE);
    DrawText(m.dc, "&x", -1, &p2, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(p1.right, amp.cx);
    EXPECT_EQ(p2.right, x.cx);
    // Opaque mode fills the background.
    FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Opaque mode fills the text cell with the background colour; the test expects the cell's
    // top-left pixel (10,10) to carry that colour.
    SetBkMode(m.dc, OPAQUE);
    SetBkColor(m.dc, RGB(1, 2, 3));
    TextOut(m.dc, 10, 10, "i", 1);
    EXPECT_EQ(GetPixel(m.dc, 10, 10), RGB(1, 2, 3));
    // The stock font is selected first so that f is no longer in use when it is deleted.
    SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

}  // namespace

TEST(Gdi, WindowAndViewportOriginsMapPointsBothWaysAndMoveTheDrawing) {
    MemDc m(20, 20, 0);
    EXPECT_EQ(GetGraphicsMode(m.dc), GM_COMPATIBLE);
    XFORM identity;
    EXPECT_FALSE(ModifyWorldTransform(m.dc, nullptr, MWT_IDENTITY));  // only in the advanced mode
    EXPECT_EQ(SetGraphicsMode(m.dc, GM_ADVANCED), GM_COMPATIBLE);
    EXPECT_TRUE(ModifyWorldTransform(m.dc, nullptr, MWT_IDENTITY));
    EXPECT_TRUE(ModifyWorldTransform(m.dc, &identity, MWT_LEFTMULTIPLY));
    XFORM scale;
    // Only eM11 is set; a transform that is not the identity is refused.
    scale.eM11 = 2;
    EXPECT_FALSE(ModifyWorldTransform(m.dc, &scale, MWT_LEFTMULTIPLY));  // not supported: said so

    // From here on, device = logical - window origin + viewport origin, with the window origin at
    // (2,1) and the viewport origin at (5,6).
    ASSERT_TRUE(SetViewportOrgEx(m.dc, 5, 6, nullptr));
    POINT old;
    ASSERT_TRUE(SetWindowOrgEx(m.dc, 2, 1, &old));
    EXPECT_EQ(old, (POINT{0, 0}));
    POINT viewport;
    ASSERT_TRUE(GetViewportOrgEx(m.dc, &viewport));
    EXPECT_EQ(viewport, (POINT{5, 6}));  // the window origin leaves the viewport's alone

    struct Case {
        POINT device, logical;
    };
    // Device (0,0) gives logical (0-5+2, 0-6+1) = (-3,-5), and device (10,3) gives (7,-2); the
    // viewport origin itself maps to the window origin.
    const Case cases[] = {{{0, 0}, {-3, -5}}, {{5, 6}, {2, 1}}, {{10, 3}, {7, -2}}};
    for (const Case& c : cases) {
        POINT p = c.device;
        ASSERT_TRUE(DPtoLP(m.dc, &p, 1));
        EXPECT_EQ(p, c.logical);
        ASSERT_TRUE(LPtoDP(m.dc, &p, 1));
        EXPECT_EQ(p, c.device);
    }
    // Drawing follows: logical (2, 1) is device (5, 6).
    SetPixel(m.dc, 2, 1, RGB(255, 0, 0));
    // Both origins are reset so that GetPixel reads device coordinates directly.
    SetWindowOrgEx(m.dc, 0, 0, nullptr);
    SetViewportOrgEx(m.dc, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(m.dc, 5, 6), RGB(255, 0, 0));
    // A null DC is refused.
    EXPECT_FALSE(DPtoLP(nullptr, &old, 1));
}
