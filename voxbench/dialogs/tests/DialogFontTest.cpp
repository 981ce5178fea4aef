// The dialogs' font: its size from tenths of a unit, the style bits, the character set of
// the code page and the face, and ApplyDialogFont only under code page 932.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/CodePage.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "platform/win/tests/WinTestSupport.h"
#include "voxbench/dialogs/ApplyDialogFont.h"
#include "voxbench/dialogs/DialogFont.h"

namespace {

using namespace platform::win;
using voxbench::CDialogFont;

// Handles no message, so the dialog's controls keep the font the template gives them unless
// ApplyDialogFont replaces it.
LRESULT PlainDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Reads a font handle back as a LOGFONT; the check fails the test, without stopping it, when
// GetObject does not fill the whole structure.
LOGFONT Describe(HFONT font) {
    LOGFONT lf;
    EXPECT_EQ(GetObject(font, sizeof lf, &lf), int(sizeof lf));
    return lf;
}

// TearDown sets the ANSI code page back with 0 and releases the shared dialog font, so a test that
// changes either leaves nothing behind for the next one.
class DialogFont : public ::testing::Test {
protected:
    void TearDown() override {
        platform::text::SetAnsiCodePage(0);
        voxbench::ReleaseDialogFont();
    }
};

// Heights are in tenths and come back as a negative lfHeight, rounded: 120 gives -12 and 125 gives
// -13. A height of -100 also gives -10, so its sign makes no difference. The character set follows
// the code page active at Create, for example 932 gives 128 and 1251 gives 204. kBold sets weight
// 700, and every case with width 0 keeps lfWidth 0.
TEST_F(DialogFont, CreateTakesTenthsStylesCharsetAndFace) {
    struct Case {
        const char* name;
        unsigned codePage;
        int height, width, style;
        LONG lfHeight;
        LONG weight;
        BYTE italic, underline, strikeOut, charset;
    } cases[] = {
        {"12 units, Japanese", 932, 120, 0, 0, -12, 0, 0, 0, 0, 128},
        {"rounding up", 1252, 125, 0, 0, -13, 0, 0, 0, 0, 0},
        {"bold", 936, 90, 0, CDialogFont::kBold, -9, 700, 0, 0, 0, 134},
        {"italic and underline", 1251, 80, 0, CDialogFont::kItalic | CDialogFont::kUnderline, -8, 0, 1, 1, 0, 204},
        {"strike-out", 949, 100, 0, CDialogFont::kStrikeOut, -10, 0, 0, 0, 1, 129},
        {"traditional Chinese", 950, 100, 0, 0, -10, 0, 0, 0, 0, 136},
        {"Greek", 1253, 100, 0, 0, -10, 0, 0, 0, 0, 161},
        {"a negative height", 1257, -100, 0, 0, -10, 0, 0, 0, 0, 186},
    };
    HDC dc = GetDC(nullptr);
    for (const Case& c : cases) {
        // The code page is set before Create because the font takes its character set from the
        // code page in force at that moment.
        platform::text::SetAnsiCodePage(c.codePage);
        CDialogFont font;
        // Create returns 1 when the font was made; Font() then holds the handle.
        ASSERT_EQ(font.Create(dc, "MS Shell Dlg", c.height, c.width, c.style), 1) << c.name;
        const LOGFONT lf = Describe(font.Font());
        EXPECT_EQ(lf.lfHeight, c.lfHeight) << c.name;
        EXPECT_EQ(lf.lfWidth, 0) << c.name;
        EXPECT_EQ(lf.lfWeight, c.weight) << c.name;
        EXPECT_EQ(lf.lfItalic, c.italic) << c.name;
        EXPECT_EQ(lf.lfUnderline, c.underline) << c.name;
        EXPECT_EQ(lf.lfStrikeOut, c.strikeOut) << c.name;
        EXPECT_EQ(lf.lfCharSet, c.charset) << c.name;
        EXPECT_STREQ(lf.lfFaceName, "MS Shell Dlg") << c.name;
    }
    ReleaseDC(nullptr, dc);
}

// A width equal to the height yields the natural average character width of that height. Doubling
// the width doubles it, so the width is scaled against the height: 240/120 gives 2 times
// tmAveCharWidth. The device context must look the same after Create as before it.
TEST_F(DialogFont, EqualHeightAndWidthGiveTheNaturalWidthAndTheContextIsKept) {
    HDC dc = GetDC(nullptr);
    // A non-zero viewport origin, so that a Create which moves or resets the origin on the shared
    // screen context would show up in the checks at the end.
    SetViewportOrgEx(dc, 5, 7, nullptr);
    const int mode = GetGraphicsMode(dc);
    CDialogFont font;
    ASSERT_EQ(font.Create(dc, "MS Shell Dlg", 120, 120, 0), 1);
    const LOGFONT lf = Describe(font.Font());
    // The width of a font of the same height without a width.
    CDialogFont natural;
    ASSERT_EQ(natural.Create(dc, "MS Shell Dlg", 120, 0, 0), 1);
    // The natural font is selected only long enough to read its metrics, and the previous object
    // is put back before the context is used again.
    HGDIOBJ old = SelectObject(dc, natural.Font());
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    EXPECT_GT(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfWidth, tm.tmAveCharWidth);
    // Twice the width: twice the average character width.
    CDialogFont wide;
    ASSERT_EQ(wide.Create(dc, "MS Shell Dlg", 120, 240, 0), 1);
    EXPECT_EQ(Describe(wide.Font()).lfWidth, 2 * tm.tmAveCharWidth);
    POINT org{};
    GetViewportOrgEx(dc, &org);
    EXPECT_EQ(org.x, 5);
    EXPECT_EQ(org.y, 7);
    EXPECT_EQ(GetGraphicsMode(dc), mode);
    ReleaseDC(nullptr, dc);
}

// LOGFONT's face field holds 32 characters including the terminator, so a 40-character face keeps
// its first 31.
TEST_F(DialogFont, LongFaceNamesAreCut) {
    HDC dc = GetDC(nullptr);
    const std::string face(40, 'F');
    CDialogFont font;
    ASSERT_EQ(font.Create(dc, face.c_str(), 100, 0, 0), 1);
    EXPECT_EQ(std::string(Describe(font.Font()).lfFaceName), face.substr(0, 31));
    // Release drops the handle, and Font() is null afterwards.
    font.Release();
    EXPECT_EQ(font.Font(), nullptr);
    ReleaseDC(nullptr, dc);
}

// The template has a button (id 1) and a static (id 2). Under each code page, the test checks
// whether both items carry the shared font or keep the one they had before.
TEST_F(DialogFont, ApplyDialogFontOnlyUnderCodePage932) {
    DialogTemplate t;
    t.cx = 100, t.cy = 50;
    t.items.push_back({"BUTTON", "OK", 1, WS_VISIBLE | BS_PUSHBUTTON, 5, 5, 40, 14});
    t.items.push_back({"STATIC", "", 2, WS_VISIBLE, 5, 25, 40, 10});
    wintest::EnsureClass("DialogFontTestTop", DefWindowProc);
    HWND top = CreateWindowEx(0, "DialogFontTestTop", "top", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
    // A second top-level window that is not part of the dialog; it must not receive the font when
    // it is applied.
    HWND sibling = CreateWindowEx(0, "DialogFontTestTop", "sibling", WS_POPUP, 0, 0, 20, 10, nullptr, nullptr, nullptr,
                                  nullptr);
    struct Case {
        unsigned codePage;
        bool applied;
    } cases[] = {{1252, false}, {936, false}, {932, true}};
    for (const Case& c : cases) {
        platform::text::SetAnsiCodePage(c.codePage);
        HWND dialog = CreateDialogIndirectParam(nullptr, t, top, PlainDialog, 0);
        ASSERT_NE(dialog, nullptr);
        // The button's font before ApplyDialogFont; in the cases where nothing is applied, both
        // items must still report it.
        const LRESULT before = SendDlgItemMessage(dialog, 1, WM_GETFONT, 0, 0);
        voxbench::ApplyDialogFont(dialog);
        // DialogFont() is the shared font, null whenever ApplyDialogFont did not create one.
        HFONT font = voxbench::DialogFont();
        EXPECT_EQ(font != nullptr, c.applied) << c.codePage;
        for (int id : {1, 2})
            EXPECT_EQ(SendDlgItemMessage(dialog, id, WM_GETFONT, 0, 0), c.applied ? LRESULT(font) : before)
                << c.codePage << " item " << id;
        if (c.applied) {
            EXPECT_NE(SendMessage(sibling, WM_GETFONT, 0, 0), LRESULT(font));
            const LOGFONT lf = Describe(font);
            // The applied font is the same one the first Create case builds: 120 tenths under code
            // page 932 give -12 and character set 128.
            EXPECT_EQ(lf.lfHeight, -12);
            EXPECT_EQ(lf.lfCharSet, 128);
            EXPECT_STREQ(lf.lfFaceName, "MS Shell Dlg");
        }
        DestroyWindow(dialog);
        // Releasing the font after every case lets the next code page start without one and shows
        // that release clears DialogFont().
        voxbench::ReleaseDialogFont();
        EXPECT_EQ(voxbench::DialogFont(), nullptr);
    }
    DestroyWindow(sibling);
    DestroyWindow(top);
    // Pumping delivers the messages that the window destruction leaves queued.
    wintest::Pump();
}

}  // namespace
