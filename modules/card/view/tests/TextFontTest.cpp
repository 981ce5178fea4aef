// Fonts of the card's texts: ten times the size in, a character height in pixels out, with
// the style bits as weight, italic and underline.
#include <gtest/gtest.h>

#include "modules/card/view/CTextFont.h"

using namespace platform::win;
using card::view::CTextFont;

namespace {

struct FontCase {
    const char* name;
    int size, style;
    LONG weight;
    BYTE italic, underline;
};

TEST(TextFont, SizeIsCharacterHeightInPixelsAndStyleBitsSetTheFont) {
    const FontCase cases[] = {
        {"bold 12 underlined", 12, 1 | 4, 700, 0, 1},
        {"plain 12", 12, 0, 0, 0, 0},
        {"italic 8", 8, 2, 0, 1, 0},
        {"bold italic 36", 36, 1 | 2, 700, 1, 0},
        {"underlined 72", 72, 4, 0, 0, 1},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    // The font does not depend on the origins the context was left with.
    SetViewportOrgEx(dc, 7, 9, nullptr);
    SetWindowOrgEx(dc, -3, 4, nullptr);
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTextFont font;
        ASSERT_EQ(font.Create(dc, "Arial", 10 * c.size, 10 * c.size, c.style), 1);
        LOGFONT lf;
        ASSERT_NE(GetObject(font.Handle(), sizeof lf, &lf), 0);
        EXPECT_EQ(lf.lfHeight, -c.size);
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfItalic, c.italic);
        EXPECT_EQ(lf.lfUnderline, c.underline);
        EXPECT_STREQ(lf.lfFaceName, "Arial");
        HGDIOBJ old = SelectObject(dc, font.Handle());
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(dc, &tm));
        SelectObject(dc, old);
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, c.size);
        EXPECT_EQ(tm.tmWeight, c.weight ? c.weight : 400);
        EXPECT_EQ(tm.tmUnderlined, c.underline);
        // The width asked for is the face's own average width at that height.
        LOGFONT plain = lf;
        plain.lfWidth = 0;
        HFONT natural = CreateFontIndirect(&plain);
        old = SelectObject(dc, natural);
        TEXTMETRIC ntm;
        GetTextMetrics(dc, &ntm);
        SelectObject(dc, old);
        DeleteObject(natural);
        EXPECT_EQ(lf.lfWidth, ntm.tmAveCharWidth);
    }
    POINT org;
    GetViewportOrgEx(dc, &org);
    EXPECT_EQ(org.x, 7);
    EXPECT_EQ(org.y, 9);
    DeleteDC(dc);
}

TEST(TextFont, WidthZeroKeepsProportionsAndReleaseSaysWhetherThereWasAFont) {
    HDC dc = CreateCompatibleDC(nullptr);
    CTextFont font;
    EXPECT_EQ(font.Release(), 0);
    ASSERT_EQ(font.Create(dc, "Arial", 160, 0, 0), 1);
    LOGFONT lf;
    GetObject(font.Handle(), sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(font.Release(), 1);
    EXPECT_EQ(font.Handle(), nullptr);
    EXPECT_EQ(font.Release(), 0);
    EXPECT_EQ(font.Create(nullptr, "Arial", 120, 120, 0), 0);
    DeleteDC(dc);
}

}  // namespace
