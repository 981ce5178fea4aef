// Cells, looks, texts, fonts and the bitmaps under children.
#include <gtest/gtest.h>

#include <functional>

#include "panel/content/Content.h"
#include "panel/draw/CellTable.h"
#include "panel/draw/FontMaker.h"
#include "panel/draw/PictureFiles.h"
#include "panel/draw/ProfileValues.h"
#include "panel/draw/TextBlock.h"
#include "panel/tests/PanelFixture.h"
#include "platform/text/CodePage.h"
#include "platform/win/Clock.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/User.h"
#include "platform/win/tests/WinTestSupport.h"

namespace {

using namespace panel;
using namespace platform::win;
using paneltest::ContentWith;
using paneltest::FaceColour;
using paneltest::kCellSize;
using paneltest::Rec;

// The rows fit normal = set * (frames + 2) - 1, hover = normal + 1 and disabled = hover + frames;
// for the first row that is 2 * 5 - 1 = 9, then 10, then 13. Set -1 is the exception and gives -1,
// 0, 0. The static cell equals the normal one except where normal is -1, where it is 0.
TEST(CellTable, LooksOfAFaceSet) {
    struct Case {
        int frames, set, normal, hover, disabled, still;
    } cases[] = {
        {3, 2, 9, 10, 13, 9},  // k = 5
        {0, -1, -1, 0, 0, 0},  // a plain button
        {0, 1, 1, 2, 2, 1},
        {4, 0, -1, 0, 4, 0},
        {2, 3, 11, 12, 14, 11},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalCell(c.frames, c.set), c.normal) << c.frames << "/" << c.set;
        EXPECT_EQ(HoverCell(c.frames, c.set), c.hover) << c.frames << "/" << c.set;
        EXPECT_EQ(DisabledCell(c.frames, c.set), c.disabled) << c.frames << "/" << c.set;
        EXPECT_EQ(StaticCell(c.frames, c.set), c.still) << c.frames << "/" << c.set;
    }
}

TEST(ProfileValues, Numbers) {
    struct Case {
        const char* text;
        int32_t value;
        size_t end;
    } cases[] = {
        {"16711935", 16711935, 8}, {"#ff00ff", 0xff00ff, 7}, {"-12", -12, 3},  {"+7x", 7, 2},
        {"1a", 20, 2},             {"#-10", -16, 4},        {"x", 0, 0},     {"12,5", 12, 2},
    };
    for (const Case& c : cases) {
        // Starting at 99 makes a case where the parser never writes the end position fail.
        size_t end = 99;
        // The end position is the index just past the last character used, so "+7x" stops at 2 and
        // "x" at 0.
        EXPECT_EQ(ParseProfileNumber(c.text, 0, &end), c.value) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

TEST(ProfileValues, ColoursOffsetsRectanglesAlignment) {
    CntTextStyle style;
    // Word names match regardless of case, and -1 gives 0xFFFFFFFF. "#ff0000" gives RGB(255, 0,
    // 0), so a number is read with red in the high byte.
    ApplyColorValue("Normal:#FF00FF click:16711935 roll:#ff0000 disable:-1", style);
    EXPECT_EQ(style.normalColor, ProfileColor(16711935));
    EXPECT_EQ(style.clickColor, style.normalColor);
    EXPECT_EQ(style.rollColor, RGB(255, 0, 0));
    EXPECT_EQ(style.disableColor, 0xFFFFFFFFu);
    // Only roll is named here; the other colours must keep their earlier values.
    ApplyColorValue("roll:#00ff00", style);
    EXPECT_EQ(style.rollColor, RGB(0, 255, 0));
    EXPECT_EQ(style.normalColor, ProfileColor(0xff00ff)) << "words not given stay";

    // A semicolon also separates x from y, and "#a" is read as hex, which gives 10.
    ApplyOffsetValue("click:2,3 roll:-1;#a", style);
    EXPECT_EQ(style.clickOffset.x, 2);
    EXPECT_EQ(style.clickOffset.y, 3);
    EXPECT_EQ(style.rollOffset.x, -1);
    EXPECT_EQ(style.rollOffset.y, 10);

    RECT r{0, 0, 50, 20};
    // Only the named sides change, so bottom keeps the 20 it had.
    ApplyRectValue("left:4 TOP:2 right:30", r);
    EXPECT_EQ(r, (RECT{4, 2, 30, 20}));

    struct Align {
        const char* text;
        uint32_t flags;
    } aligns[] = {
        {"left top", 0},
        {"right", DT_RIGHT},
        {"hcenter vcenter singleline", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {"BOTTOM,wordbreak", DT_BOTTOM | DT_WORDBREAK},
        {"editcontrol", DT_EDITCONTROL},
    };
    // Words may be split by spaces or commas and match regardless of case; left and top add no
    // flag.
    for (const Align& a : aligns) EXPECT_EQ(ParseAlignValue(a.text), a.flags) << a.text;
}

// The face "MS Shell Dlg" in any case, and the empty face, take the character set of the current
// ANSI code page. A named face keeps DEFAULT_CHARSET.
TEST(MakeFontTest, HeightStyleAndCharsetOfTheCodePage) {
    struct Case {
        unsigned codePage;
        int charset;
    } cases[] = {{932, 128}, {936, 134}, {949, 129}, {950, 136}, {1250, 238}, {1251, 204}, {1253, 161},
                 {1254, 162}, {1255, 177}, {1256, 178}, {1257, 186}, {1252, 0},   {437, 0}};
    for (const Case& c : cases) {
        platform::text::SetAnsiCodePage(c.codePage);
        for (const char* face : {"MS Shell Dlg", "ms shell dlg", ""}) {
            HFONT f = MakeFont(nullptr, face, 160, 0, 0);
            LOGFONT lf;
            GetObject(f, sizeof lf, &lf);
            EXPECT_EQ(lf.lfCharSet, c.charset) << c.codePage << " '" << face << "'";
            DeleteObject(f);
        }
        HFONT named = MakeFont(nullptr, "DejaVu Sans", 160, 0, 0);
        LOGFONT lf;
        GetObject(named, sizeof lf, &lf);
        EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET) << "a named face keeps the default set";
        DeleteObject(named);
    }
    // Sets the code page back to 0, so the last one set in the loop does not carry into what
    // follows.
    platform::text::SetAnsiCodePage(0);

    // The size is in tenths, so 160 gives a height of -16. All four style bits are set here, so
    // bold, italic, underline and strike-out must all be on.
    HFONT f = MakeFont(nullptr, "DejaVu Sans", 160, 0, 1 | 2 | 4 | 8);
    LOGFONT lf;
    GetObject(f, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    DeleteObject(f);
    // A negative size uses its magnitude, truncated: -84 gives -8. With no style bits the weight
    // is FW_DONTCARE.
    HFONT neg = MakeFont(nullptr, "DejaVu Sans", -84, 0, 0);
    GetObject(neg, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -8);
    EXPECT_EQ(lf.lfWeight, FW_DONTCARE);
    DeleteObject(neg);
    // A width scales the average character width: twice the size, twice the width.
    HFONT plain = MakeFont(nullptr, "DejaVu Sans", 160, 160, 0);
    HFONT wide = MakeFont(nullptr, "DejaVu Sans", 160, 320, 0);
    LOGFONT a, b;
    GetObject(plain, sizeof a, &a);
    GetObject(wide, sizeof b, &b);
    EXPECT_GT(a.lfWidth, 0);
    EXPECT_NEAR(b.lfWidth, 2 * a.lfWidth, 1);
    DeleteObject(plain);
    DeleteObject(wide);
}

class Drawing : public paneltest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // Every Drawing test starts with the 100x80 grey background and the 40x200 face strip in
        // its folder.
        paneltest::WriteStandardBitmaps(folder);
    }
    // Writes the records as p.cnt, creates the panel from the folder without a window region, and
    // shows it. Returns null when creation fails, so callers check the result and report
    // lastErrorDetail.
    HWND Load(CContent& c, std::vector<CNTCHILDREC> recs) {
        folder.WriteCnt("p.cnt", ContentWith(std::move(recs)));
        HWND h = c.Create(nullptr, 0, 0, WS_POPUP, folder.path().c_str(), "p.cnt", folder.path().c_str(), "bmp",
                          kNoWindowRegion);
        if (h) ShowWindow(h, SW_SHOW);
        return h;
    }
    // The composed panel's pixel as a COLORREF.
    static COLORREF PixelAt(HWND hwnd, int x, int y) {
        // Paints are run three times in a row before the window is composed.
        for (int i = 0; i < 3; ++i) PaintPendingNow();
        auto s = ComposeWindow(hwnd);
        // Composed pixels hold red in bits 16 to 23, so they are unpacked into a COLORREF for
        // comparison.
        const uint32_t p = s->at(x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

TEST_F(Drawing, PlainButtonAndItsImageChild) {
    CContent c;
    // Button 0 at (10,10) 10x10 with cells at face (0,0); its '_' child shows cells from (10,0).
    HWND hwnd = Load(c, {Rec("PLAY", 10, 10, 10, 10, 0, 0), Rec("_00", 10, 10, 10, 10, 10, 0)});
    ASSERT_NE(hwnd, nullptr) << c.lastErrorDetail();
    struct Case {
        uint16_t state;
        int buttonState;
        ImageLook::Kind button;
        int buttonCell;
        ImageLook::Kind child;
        int childCell;
    } cases[] = {
        {0, 0, ImageLook::Nothing, -1, ImageLook::Nothing, -1},
        {kCntHover, 0, ImageLook::Cell, 0, ImageLook::Nothing, -1},
        {kCntHover | kCntPressed, 2, ImageLook::Nothing, -1, ImageLook::Cell, 2},
        {kCntChecked, 0, ImageLook::Nothing, -1, ImageLook::Cell, 0},
    };
    for (const Case& k : cases) {
        // Setting state and buttonState directly checks only the choice of look, with no input
        // involved.
        c.m_children[0].state = k.state;
        c.m_children[0].buttonState = int16_t(k.buttonState);
        const ImageLook b = c.ChooseImageLook(0), i = c.ChooseImageLook(1);
        EXPECT_EQ(b.kind, k.button) << k.state;
        EXPECT_EQ(b.cell, k.buttonCell) << k.state;
        EXPECT_EQ(i.kind, k.child) << k.state;
        EXPECT_EQ(i.cell, k.childCell) << k.state;
    }
    // On the screen: normal shows the background, hover the face's cell 0.
    c.m_children[0].state = 0;
    // With state 0 the image window stays hidden, so the grey background shows through at (15,15).
    InvalidateRect(c.m_children[0].hImage, nullptr, TRUE);
    EXPECT_EQ(PixelAt(hwnd, 15, 15), RGB(128, 128, 128));
    EXPECT_FALSE(IsWindowVisible(c.m_children[0].hImage));
    c.m_children[0].state = kCntHover;
    // Setting the state directly does not show the image window, so the test shows it before
    // repainting.
    ShowWindow(c.m_children[0].hImage, SW_SHOWNA);
    InvalidateRect(c.m_children[0].hImage, nullptr, TRUE);
    // FaceColour(5, 5) is the colour of face cell 0.
    EXPECT_EQ(PixelAt(hwnd, 15, 15), FaceColour(5, 5));
}

TEST_F(Drawing, SwitchShowsItsCheckedFaceAndClicksBack) {
    // A switch at (30,30): its own cells from (0,0) (hover: cell 0), and its '_' child's cell 0
    // at (10,0) is its checked face. The plain face is the background.
    const COLORREF plain = RGB(128, 128, 128), hovered = FaceColour(5, 5), on = FaceColour(15, 5);
    enum Action { Move, Click };
    struct Step {
        Action action;
        int x, y;
        bool checked;
        COLORREF shown;
        const char* what;
    } steps[] = {
        {Move, 35, 35, false, hovered, "hovered"},
        {Click, 35, 35, true, on, "checked under the cursor"},
        {Move, 5, 75, true, on, "checked, cursor gone"},
        {Move, 35, 35, true, on, "checked, hovered again"},
        {Click, 35, 35, false, hovered, "unchecked under the cursor"},
        {Move, 5, 75, false, plain, "unchecked, cursor gone"},
        {Click, 35, 35, true, on, "checked again"},
    };
    // A virtual clock lets each step move time forward by a second, so no two clicks fall within a
    // double-click interval.
    UseVirtualClock(1000);
    // The response window beside the image window, and inside it (an optimized content).
    for (const bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "response inside the image" : "response beside the image");
        CContent c;
        HWND hwnd = Load(c, {Rec("%SW", 30, 30, 10, 10, 0, 0), Rec("_00", 30, 30, 10, 10, 10, 0)});
        ASSERT_NE(hwnd, nullptr) << c.lastErrorDetail();
        // OptimizeContent moves the response window into the image window, which insideImage then
        // reports as 1.
        if (inside) c.OptimizeContent(0);
        ASSERT_EQ(c.m_children[0].insideImage, inside ? 1 : 0);
        // The cursor starts at (5,75), away from the switch, so the first step enters it freshly.
        input::MouseMove(5, 75);
        wintest::Pump();
        for (const Step& s : steps) {
            AdvanceClock(1000);  // never the second click of a double click
            input::MouseMove(s.x, s.y);
            if (s.action == Click) input::Click(input::Button::Left, s.x, s.y);
            wintest::Pump();
            // A checked switch shows its '_' child's face even under the cursor, and only the
            // unchecked switch shows the hover cell.
            EXPECT_EQ((c.m_children[0].state & kCntChecked) != 0, s.checked) << s.what;
            EXPECT_EQ(PixelAt(hwnd, 35, 35), s.shown) << s.what;
        }
        // Moving the cursor away again lets the second pass start with nothing hovered.
        input::MouseMove(5, 75);
        wintest::Pump();
    }
    UseRealClock();
}

TEST_F(Drawing, AChildItsPageHidStaysHiddenWhileItsStateChanges) {
    // Two radio buttons of one group in an optimized panel; each one's '_' child shows its
    // checked face (cells from (10,0) and (30,0)). The plain face is the background.
    const COLORREF plain = RGB(128, 128, 128), aOn = FaceColour(15, 5);
    CContent c;
    HWND hwnd = Load(c, {Rec("@1a", 10, 10, 10, 10, 0, 0), Rec("@1b", 30, 10, 10, 10, 20, 0),
                         Rec("_00", 10, 10, 10, 10, 10, 0), Rec("_01", 30, 10, 10, 10, 30, 0)});
    ASSERT_NE(hwnd, nullptr) << c.lastErrorDetail();
    c.OptimizeContent(0);
    // The first radio button's '_' child is record 2.
    ASSERT_EQ(c.LinkedImageChild(0), 2);
    // These are the windows a page would hide for the first radio button: its response window, its
    // image window and the image window of its '_' child.
    const HWND a[] = {c.m_children[0].hResp, c.m_children[0].hImage, c.m_children[2].hImage};
    c.SetChildChecked(0, 1);
    EXPECT_EQ(PixelAt(hwnd, 15, 15), aOn);
    // Hiding the windows here stands for a page hiding the child; no state is changed by it.
    for (HWND w : a) ShowWindow(w, SW_HIDE);
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"checked by the program", [&] { c.SetChildChecked(0, 1); }},
        {"released through its group", [&] { c.SetChildChecked(1, 1); }},
        {"checked again", [&] { c.SetChildChecked(0, 1); }},
        {"given a face set", [&] { c.SetChildFace(0, -1); }},
        {"disabled", [&] { c.EnableChild(0, 0); }},
        {"enabled", [&] { c.EnableChild(0, 1); }},
    };
    for (const auto& k : changes) {
        // No change may show a hidden window or draw into the panel, so the pixel stays the
        // background grey.
        k.change();
        EXPECT_EQ(PixelAt(hwnd, 15, 15), plain) << k.what;
        for (HWND w : a) EXPECT_FALSE(IsWindowVisible(w)) << k.what;
    }
    // Checking button 1 cleared button 0 through the group, and the later "checked again" step
    // restored it.
    EXPECT_NE(c.m_children[0].state & kCntChecked, 0);
    EXPECT_EQ(c.m_children[1].state & kCntChecked, 0);
    // Shown again by its page, it shows the state it was given meanwhile.
    for (HWND w : a) ShowWindow(w, SW_SHOWNA);
    EXPECT_EQ(PixelAt(hwnd, 15, 15), aOn);
    EXPECT_EQ(PixelAt(hwnd, 35, 15), plain);
}

TEST_F(Drawing, FaceSetTwoWithThreeFrames) {
    CContent c;
    // Four columns of 10x10 cells: cell n at ((n % 4) * 10, (n / 4) * 10).
    HWND hwnd = Load(c, {Rec("ANIM", 20, 20, 10, 10, 0, 0, 3)});
    ASSERT_NE(hwnd, nullptr);
    // With four columns, cell n lies at ((n % 4) * 10, (n / 4) * 10) in the strip.
    c.SetColumn(4);
    c.m_children[0].faceSet = 2;
    struct Case {
        uint16_t state;
        bool enabled;
        int cell;
    } cases[] = {{0, true, 9}, {kCntHover, true, 10}, {0, false, 13}};
    for (const Case& k : cases) {
        c.m_children[0].state = k.state;
        // Disabled is taken from the response window's enabled flag, not from the state bits.
        EnableWindow(c.m_children[0].hResp, k.enabled);
        const ImageLook look = c.ChooseImageLook(0);
        EXPECT_EQ(look.kind, ImageLook::Cell);
        EXPECT_EQ(look.cell, k.cell);
        ShowWindow(c.m_children[0].hImage, SW_SHOWNA);
        InvalidateRect(c.m_children[0].hImage, nullptr, TRUE);
        EXPECT_EQ(PixelAt(hwnd, 25, 25), FaceColour((k.cell % 4) * kCellSize + 5, (k.cell / 4) * kCellSize + 5))
            << "cell " << k.cell;
    }
    // A column count of 0 is refused with -1, and the count set before stays.
    EXPECT_EQ(c.SetColumn(0), -1);
    EXPECT_EQ(c.m_columns, 4);
}

TEST_F(Drawing, KindsChooseTheirLooks) {
    CContent c;
    ASSERT_NE(Load(c, {Rec("#STILL", 0, 0, 10, 10, 0, 0), Rec("$LOOP", 10, 0, 10, 10, 0, 0, 4),
                       Rec(">THUMB", 20, 0, 10, 10, 0, 0), Rec("~ONCE", 30, 0, 10, 10, 0, 0, 3),
                       Rec("_$01", 10, 0, 10, 10, 0, 0), Rec("$NOFR", 40, 0, 10, 10, 0, 0, 0)}),
              nullptr);
    // The looping child and the one-shot sequence show their current frame, which is set here to 3
    // and 2.
    c.m_children[1].currentFrame() = 3;
    c.m_children[3].currentFrame() = 2;
    struct Case {
        int index;
        ImageLook::Kind kind;
        int cell;
    } cases[] = {
        {0, ImageLook::Cell, 0}, {1, ImageLook::Cell, 3}, {2, ImageLook::Cell, 0},
        {3, ImageLook::Cell, 2}, {4, ImageLook::Keep, -1}, {5, ImageLook::Nothing, -1},
    };
    for (const Case& k : cases) {
        const ImageLook look = c.ChooseImageLook(k.index);
        EXPECT_EQ(look.kind, k.kind) << k.index;
        EXPECT_EQ(look.cell, k.cell) << k.index;
    }
    c.m_children[0].state = kCntChecked;
    EXPECT_EQ(c.ChooseImageLook(0).kind, ImageLook::Nothing) << "a checked static shows nothing";
    c.m_children[3].state = kCntHover;
    // Hovering the sequence both picks frame 1 and stores it as the current frame.
    EXPECT_EQ(c.ChooseImageLook(3).cell, 1) << "a hovered sequence shows frame 1";
    EXPECT_EQ(c.m_children[3].currentFrame(), 1);
}

TEST_F(Drawing, TextsFromAProfile) {
    CContent c;
    ASSERT_NE(Load(c, {Rec("#TBODY", 10, 10, 60, 20, -1, 0), Rec("%OPT", 10, 40, 30, 10, 0, 0),
                       Rec("@A1", 50, 40, 10, 10, 0, 0)}),
              nullptr);
    // Each key is a letter followed by the child's name without its sign: c for '#', p for '%', a
    // for '@'. Names match regardless of case, so cTBody finds #TBODY. The section's color and
    // align keys are the defaults every child's text starts from.
    folder.WriteText("texts.ini",
                     "[Panel]\n"
                     "Fonts=2\nFontName0=DejaVu Sans\nFontSize0=120\nFontStyle1=1\n"
                     "color=normal:#102030 roll:#ff0000\nalign=vcenter\n"
                     "cTBody_text=Hello\\nthere\ncTBody_rect=left:2 top:3 right:40 bottom:10\n"
                     "cTBody_fontno=7\n"
                     "pOPT_text=Option\npOPT_align=right\npOPT_color=normal:#00ff00\npOPT_tips=Pick\\nme\n"
                     "pOPT_face=-7\naA1_text=Radio\naA1_face=1\n");
    // The section is read after the panel exists, so it applies to children already created.
    ASSERT_EQ(c.LoadTextFromProfile(folder.file("texts.ini").c_str(), "Panel"), 1);
    // "_face": the face set a child starts with, for a child whose plain look is not on the background.
    EXPECT_EQ(c.m_children[0].faceSet, -1);
    EXPECT_EQ(c.m_children[1].faceSet, -1);
    EXPECT_EQ(c.m_children[2].faceSet, 1);
    ASSERT_NE(c.m_fonts[0], nullptr);
    ASSERT_NE(c.m_fonts[1], nullptr);
    // Fonts=2 makes only fonts 0 and 1.
    EXPECT_EQ(c.m_fonts[2], nullptr);
    LOGFONT lf;
    GetObject(c.m_fonts[0], sizeof lf, &lf);
    // Font 1 gives no size, and its height of -16 is what a size of 160 gives.
    EXPECT_EQ(lf.lfHeight, -12);
    GetObject(c.m_fonts[1], sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);

    const CntTextBlock* body = c.m_children[0].text;
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->text, "Hello\r\nthere");
    // Right 40 and bottom 10 are added to left 2 and top 3.
    EXPECT_EQ(body->style.rect, (RECT{2, 3, 42, 13})) << "right and bottom are a width and a height";
    // Font number 7 is kept even though only two fonts exist.
    EXPECT_EQ(body->style.fontNumber, 7);
    EXPECT_EQ(body->style.normalColor, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(body->style.rollColor, RGB(255, 0, 0));
    EXPECT_EQ(body->style.align, DT_VCENTER);
    EXPECT_NE(c.m_children[0].hImage, nullptr) << "a text child without image window gets one";
    EXPECT_EQ(c.m_children[0].insideImage, 1);

    const CntTextBlock* opt = c.m_children[1].text;
    ASSERT_NE(opt, nullptr);
    EXPECT_EQ(opt->style.align, DT_RIGHT);
    EXPECT_EQ(opt->style.normalColor, RGB(0, 255, 0));
    EXPECT_EQ(opt->style.rollColor, RGB(255, 0, 0)) << "the section's colours are the start";
    // Without a rect key, the text fills the child's own 30x10 area.
    EXPECT_EQ(opt->style.rect, (RECT{0, 0, 30, 10}));
    // The tips key makes the panel create a tooltip.
    EXPECT_NE(c.m_tooltip, nullptr);
    ASSERT_NE(c.m_children[2].text, nullptr);
    EXPECT_EQ(c.IsChildText(2, c.m_children[2].name), 1);
    EXPECT_EQ(c.IsChildBufferDraw(2, c.m_children[2].name), 1);

    // SetChildText turns "\n" escapes into CR LF, as the profile does.
    EXPECT_EQ(c.SetChildText(1, "a\\nb"), 1);
    EXPECT_STREQ(c.m_children[1].text->text, "a\r\nb");
    // Text of 600 characters is cut to 511.
    EXPECT_EQ(c.SetChildText(1, std::string(600, 'x').c_str()), 1);
    EXPECT_EQ(std::string(c.m_children[1].text->text).size(), 511u);
    // An index with no child, or a null text, returns 0.
    EXPECT_EQ(c.SetChildText(9, "x"), 0);
    EXPECT_EQ(c.SetChildText(1, nullptr), 0);
}

TEST_F(Drawing, HostileProfileValuesStayInRange) {
    CContent c;
    ASSERT_NE(Load(c, {Rec("#T", 0, 0, 10, 10, -1, 0)}), nullptr);
    // The font count, the font size and the rectangle are all at or beyond the limits of a 32-bit
    // int. Font name 1 is in CP1252 bytes.
    folder.WriteText("h.ini",
                     "[S]\nFonts=99\nFontSize0=-2147483648\nFontName1=\xe9t\xe9\n"
                     "cT_text=x\ncT_rect=left:2147483647 right:100 top:-2147483647 bottom:-100\n");
    ASSERT_EQ(c.LoadTextFromProfile(folder.file("h.ini").c_str(), "S"), 1);
    // A count of 99 is cut to the size of m_fonts, and every font in it is made.
    for (HFONT f : c.m_fonts) EXPECT_NE(f, nullptr) << "at most eight fonts, all made";
    const RECT r = c.m_children[0].text->style.rect;
    EXPECT_EQ(r.left, 2147483647);
    // Left 2147483647 plus a width of 100 stops at 2147483647 instead of wrapping.
    EXPECT_EQ(r.right, 2147483647);
    // Top -2147483647 plus a height of -100 stops at the smallest int.
    EXPECT_EQ(r.bottom, -2147483647 - 1);
    LOGFONT lf;
    GetObject(c.m_fonts[0], sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -2048) << "a huge size stops at 2048 pixels";
    GetObject(c.m_fonts[1], sizeof lf, &lf);
    // The CP1252 bytes become the UTF-8 spelling of the same letters.
    EXPECT_STREQ(lf.lfFaceName, "\xc3\xa9t\xc3\xa9") << "a CP1252 face name is read as such";
}

TEST_F(Drawing, TextDrawnInItsColourAndCurrentFont) {
    CContent c;
    HWND hwnd = Load(c, {Rec("#LABEL", 10, 10, 80, 30, -1, 0)});
    ASSERT_NE(hwnd, nullptr);
    folder.WriteText("t.ini",
                     "[S]\nFonts=1\nFontName0=DejaVu Sans\nFontSize0=200\n"
                     "cLABEL_text=MMMM\ncLABEL_color=normal:#ff0000\ncLABEL_fontno=0\n");
    c.LoadTextFromProfile(folder.file("t.ini").c_str(), "S");
    InvalidateRect(c.m_children[0].hImage, nullptr, TRUE);
    for (int i = 0; i < 3; ++i) PaintPendingNow();
    auto s = ComposeWindow(hwnd);
    // Counts pure red pixels inside the 80x30 child at (10,10); more than 20 shows text was drawn
    // in its colour.
    int red = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 90; ++x)
            if ((s->at(x, y) & 0xFFFFFF) == 0xFF0000) ++red;
    EXPECT_GT(red, 20) << "the text is drawn in its normal colour";
}

// Children that lie partly or wholly above and left of the panel: what can be seen of them is
// drawn where it belongs, and what cannot be seen costs nothing (a child at -32768,-32768 of
// 32767 x 32767 pixels, wholly outside, gets no pixel to paint).
TEST_F(Drawing, ChildrenAboveAndLeftOfThePanelAreDrawnOnlyWhereTheyCanBeSeen) {
    CContent c;
    // LEFT spans x -40 to 80 and y -20 to 30 in the panel. FAR lies wholly outside it.
    HWND hwnd = Load(c, {Rec("#LEFT", -40, -20, 120, 50, -1, 0), Rec("#FAR", -32768, -32768, 32767, 32767, -1, 0)});
    ASSERT_NE(hwnd, nullptr);
    folder.WriteText("t.ini",
                     "[S]\nFonts=1\nFontName0=DejaVu Sans\nFontSize0=200\n"
                     "cLEFT_text=MMMM\ncLEFT_color=normal:#ff0000\ncLEFT_fontno=0\n"
                     "cLEFT_rect=left:50 top:25 right:60 bottom:25\n"
                     "cFAR_text=MMMM\ncFAR_color=normal:#ff0000\ncFAR_fontno=0\n");
    c.LoadTextFromProfile(folder.file("t.ini").c_str(), "S");
    for (int i = 0; i < 2; ++i) InvalidateRect(c.m_children[i].hImage, nullptr, TRUE);
    for (int i = 0; i < 3; ++i) PaintPendingNow();
    auto s = ComposeWindow(hwnd);
    int red = 0, redOutside = 0;
    // The text rect is 60x25 at (50,25) in LEFT's coordinates, which is (10,5) to (70,30) in the
    // panel's. Any red outside that box is counted as outside.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            if ((s->at(x, y) & 0xFFFFFF) == 0xFF0000) ++(x >= 10 && x < 70 && y >= 5 && y < 30 ? red : redOutside);
    EXPECT_GT(red, 20) << "the text is drawn at its place, 50,25 into a child at -40,-20";
    EXPECT_EQ(redOutside, 0);
    struct Case {
        int child;
        RECT box;  // what can be painted of it, in its own coordinates
    };
    // The panel is 100x80, so LEFT shows from (40,20) to its own far corner at (120,50). FAR's
    // clip box must not exceed one pixel.
    for (const Case& k : {Case{0, {40, 20, 120, 50}}, Case{1, {0, 0, 1, 1}}}) {
        SCOPED_TRACE(c.m_children[k.child].name);
        // The clip box of the image window's DC gives the part that can be painted.
        HDC dc = GetDC(c.m_children[k.child].hImage);
        RECT box{};
        GetClipBox(dc, &box);
        ReleaseDC(c.m_children[k.child].hImage, dc);
        EXPECT_LE(box.right - box.left, k.box.right - k.box.left);
        EXPECT_LE(box.bottom - box.top, k.box.bottom - k.box.top);
        if (k.child == 0) {
            EXPECT_EQ(box, k.box);
        }
    }
}

TEST_F(Drawing, BackgroundsAndFacesUnderAChild) {
    CContent c;
    const CntRect16 resp{12, 14, 6, 4}, image{10, 10, 10, 10};
    // The response rectangle, 6x4 at (12,14), lies 2 right and 4 down of the 10x10 image rectangle
    // at (10,10). The image's face starts at (10,20) in the strip.
    ASSERT_NE(Load(c, {MakeChildRecord("EDIT", resp, image, 10, 20, 0), Rec("TOP", 0, 0, 10, 10, 0, 0)}), nullptr);
    c.SetColumn(4);
    auto pixel = [](HBITMAP bm, int x, int y) {
        const Surface* s = BitmapSurface(bm);
        // The alpha byte is dropped, so results compare with argb of a COLORREF.
        return s->at(x, y) & 0xFFFFFF;
    };
    auto argb = [](COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); };
    // With no part given, the background under the whole response rectangle is copied, 6x4 and
    // grey.
    HBITMAP bg = c.GetRespBackground(0, nullptr);
    ASSERT_NE(bg, nullptr);
    BITMAP bm{};
    GetObject(bg, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 6);
    EXPECT_EQ(bm.bmHeight, 4);
    EXPECT_EQ(pixel(bg, 0, 0), 0x808080u);
    DeleteObject(bg);
    HBITMAP face = c.GetRespFace(0, nullptr, 3);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(pixel(face, 0, 0), argb(FaceColour(10, 20))) << "cell 0 without a part";
    DeleteObject(face);
    const RECT part{1, 2, 3, 4};
    face = c.GetRespFace(0, &part, 1);
    // Cell 1 is one image width (10) to the right of cell 0, and the part's corner (1,2) is added
    // to that.
    EXPECT_EQ(pixel(face, 0, 0), argb(FaceColour(10 + 10 + 1, 20 + 2)));
    DeleteObject(face);
    HBITMAP cell = c.GetRespFaceCell(0, nullptr, 0);
    // GetRespFaceCell moves the face origin by the response's offset inside the image, (2,4).
    EXPECT_EQ(pixel(cell, 0, 0), argb(FaceColour(10 + 2, 20 + 4))) << "shifted to the response rectangle";
    DeleteObject(cell);
    EXPECT_EQ(c.GetRespFace(1, nullptr, 0), nullptr) << "an image at y 0 has no face background";
    EXPECT_EQ(c.GetRespBackground(5, nullptr), nullptr);
    // A part reaching outside the bitmap copies only what is inside.
    const RECT wide{-20, -20, 200, 200};
    HBITMAP clipped = c.GetRespBackground(0, &wide);
    ASSERT_NE(clipped, nullptr);
    // The part starts at (-20,-20), outside the bitmap, so pixel (0,0) of the copy receives
    // nothing and stays 0.
    EXPECT_EQ(pixel(clipped, 0, 0), 0u);
    DeleteObject(clipped);
}

TEST_F(Drawing, PicturesReadByTheImageLibraryClearTheWaitCursor) {
    folder.WriteJpg("photo.jpg", 8, 8, RGB(10, 200, 30));
    // This file is too short to be a picture, so reading it must fail.
    folder.WriteBytes("broken.jpg", {0xFF, 0xD8, 0xFF, 0x00, 0x01});
    const struct {
        const char* name;
        bool read;
    } cases[] = {{"photo.jpg", true}, {"broken.jpg", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The wait cursor is set before each read; LoadImageFile must clear it whether or not the
        // picture is read.
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        HBITMAP b = LoadImageFile(folder.path(), c.name);
        EXPECT_EQ(b != nullptr, c.read);
        EXPECT_EQ(GetCursor(), nullptr);
        if (b) DeleteObject(b);
    }
}

}  // namespace
