// List popups drawn from a control skin's list pieces: drop menus and drop-downs take the
// skin given, else the panel's own, else flat colours; the scroll thumb follows the top line.
// The skin's background encodes each pixel's position, so a captured pixel tells which piece
// of the skin it was copied from.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "panel/extras/ComboExControl.h"
#include "panel/extras/MenuControl.h"
#include "panel/tests/PanelFixture.h"
#include "panel/window/tests/TracingPanel.h"
#include "platform/win/Gdi.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;

namespace paneltest {
namespace {

COLORREF Source(int x, int y) { return RGB(x, y, 200); }

// List frame 50x78 around its background and text area, with a scroll column at x 40..48.
panel::ContentFileImage ListSkin() {
    return ContentWith({
        Rec("#LIST", 0, 0, 50, 78, -1), Rec("#LISTBK", 2, 2, 36, 74, -1), Rec("#LISTTX", 4, 4, 32, 70, -1),
        Rec("#LISTSC", 40, 2, 8, 74, -1), Rec("SCRUP", 40, 2, 8, 8, -1), Rec("#SCROLL", 40, 10, 8, 58, -1),
        Rec("#SCRROLL", 41, 11, 6, 56, -1), Rec("SCRBTN", 41, 20, 6, 10, -1), Rec("SCRDN", 40, 68, 8, 8, -1),
    });
}

COLORREF ScreenPixel(int x, int y) {
    auto screen = ComposeScreen(RGB(0, 0, 0));
    if (!screen || x < 0 || y < 0 || x >= screen->width() || y >= screen->height()) return 0xFFFFFFFF;
    const uint32_t p = screen->at(x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

std::function<void(HWND)> g_action;
LRESULT MenuFilter(int code, WPARAM, LPARAM) {
    if (code == MSGF_MENU && g_action) {
        auto f = std::move(g_action);
        g_action = nullptr;
        f(FindWindow("CntMenuPopup", nullptr));
    }
    return 0;
}

class ListLook : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        WriteStandardBitmaps(folder);
        // The skin in a folder of its own, over the position-coded background.
        std::filesystem::create_directories(skinFolder());
        folder.WriteBmp("skin/bg.bmp", 100, 80, Source);
        folder.WriteBmp("skin/face.bmp", 40, 200, FaceColour);
        folder.WriteCnt("skin/skin.cnt", ListSkin());
        folder.WriteCnt("panel.cnt", ContentWith({Rec("#COMBO", 10, 10, 50, 15), Rec("COMBOBTN", 60, 10, 15, 15)}));
        ASSERT_TRUE(panel.Create(nullptr, 0, 0, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "panel.cnt",
                                 folder.path().c_str(), "bmp", 0));
        ASSERT_TRUE(other.LoadControlContent(skinFolder().c_str(), "skin.cnt", skinFolder().c_str(), "bmp",
                                             panel::kNoWindowRegion));
        given = {other.m_controlPreload, other.m_controlMapping};
    }
    void TearDown() override {
        g_action = nullptr;
        panel.Close();
        wintest::Pump();
        PanelTest::TearDown();
    }
    void LoadOwnSkin() {
        ASSERT_TRUE(panel.LoadControlContent(skinFolder().c_str(), "skin.cnt", skinFolder().c_str(), "bmp",
                                             panel::kNoWindowRegion));
    }
    std::string skinFolder() const { return folder.file("skin"); }
    TracingPanel panel;
    panel::CContent other;  // holds the skin handed over as an argument
    panel::CControlPreload given;
};

TEST_F(ListLook, DropMenusDrawFromTheSkinGivenElseTheirOwnElseFlat) {
    const struct {
        const char* what;
        bool pass, own;
        bool skinned;
    } cases[] = {
        {"no skin at all", false, false, false},
        {"skin given", true, false, true},
        {"the panel's own skin", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.own) LoadOwnSkin();
        panel::CCntMenuControl* menu = panel.CreateDropMenu(1, 1, nullptr);
        menu->SetColor(0x224049, 0xBDE4EF, RGB(1, 2, 3));
        for (int id : {1, 2, 3}) menu->AddItem(-1, "Item", nullptr, id, 0);
        HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, MenuFilter, nullptr, GetCurrentThreadId());
        RECT r{};
        COLORREF corner = 0, frameMiddle = 0, text = 0;
        g_action = [&](HWND popup) {
            GetWindowRect(popup, &r);
            corner = ScreenPixel(r.left, r.top);
            frameMiddle = ScreenPixel((r.left + r.right) / 2, r.top);
            text = ScreenPixel(r.right - 6, r.bottom - 6);
            input::KeyPress(VK_ESCAPE);
        };
        PostMessage(panel.m_hwnd, WM_USER + 3, 0, 0);
        EXPECT_EQ(menu->TrackPopup(panel.m_hwnd, c.pass ? &given : nullptr), -1);
        UnhookWindowsHookEx(hook);
        const int lines = 3 * menu->LineHeight();
        panel.DestroyDropMenu(menu);
        wintest::Pump();
        if (c.skinned) {
            EXPECT_EQ(r.height(), lines + 8);  // the frame above and below the text area
            EXPECT_EQ(corner, Source(0, 0));
            EXPECT_EQ(frameMiddle, Source(25, 0));  // the frame's middle column, repeated
            EXPECT_EQ(text, Source(20, 39));        // inside the text area: its middle pixel
        } else {
            EXPECT_EQ(r.height(), lines);
            EXPECT_EQ(corner, RGB(1, 2, 3));
            EXPECT_EQ(text, RGB(1, 2, 3));
        }
    }
}

TEST_F(ListLook, DropDownsShowTheScrollBarWithTheThumbAtTheTopLine) {
    const struct {
        int selected;
        int top;  // the first line shown: the last page is full
    } cases[] = {{0, 0}, {1, 1}, {5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        panel::CCntComboExControl* combo =
            panel.CreateComboEx(1, 0, 200, 0, panel::kComboDropDown, nullptr, nullptr, 1, &given);
        ASSERT_TRUE(combo);
        for (const char* item : {"a", "b", "c", "d", "e", "f"}) combo->AddItem(-1, item, nullptr, 0, 0);
        combo->SetCurSel(c.selected, 0);
        combo->Open();
        wintest::Pump();
        ASSERT_TRUE(combo->IsOpen());
        RECT r;
        GetWindowRect(combo->Popup(), &r);
        // Three lines in the 70-pixel text area; the frame adds 8 to the height.
        EXPECT_EQ(r.height(), 3 * combo->LineHeight() + 8);
        // The thumb's track runs from 11 to 11 pixels above the bottom; the thumb is 10 high
        // and moves over the rest in proportion to the top line (of 3 possible).
        const int range = r.height() - 22 - 10;
        const int thumbTop = 11 + (range * c.top + 1) / 3;
        const int x = r.right - 9;
        EXPECT_EQ(ScreenPixel(x, r.top + thumbTop), Source(41, 20));
        EXPECT_EQ(ScreenPixel(x, r.top + thumbTop + 9), Source(41, 29));
        if (c.top > 0) {
            EXPECT_EQ(ScreenPixel(x, r.top + thumbTop - 1), Source(41, 39));  // the track above it
        }
        EXPECT_EQ(ScreenPixel(r.right - 10, r.top + 2), Source(40, 2));    // the up button
        EXPECT_EQ(ScreenPixel(r.right - 10, r.bottom - 10), Source(40, 68));  // the down button
        combo->CloseWithoutResult();
        panel.GetChild(1)->control = {};
        delete combo;
    }
}

}  // namespace
}  // namespace paneltest
