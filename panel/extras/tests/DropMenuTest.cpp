// Drop menus: the modal loop of TrackPopup through the message filter, chosen ids by mouse
// and keys, -1 when dismissed.
#include <gtest/gtest.h>

#include <functional>

#include "panel/extras/MenuControl.h"
#include "panel/tests/PanelFixture.h"
#include "panel/window/tests/TracingPanel.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;

namespace paneltest {
namespace {

// Track sets this action; it runs once, inside the menu loop, with the popup window found by its
// class name.
std::function<void(HWND popup)> g_action;
int g_filtered = 0;

// Only MSGF_MENU calls are counted; the action runs on the first of them, and returning 0 lets
// each message be handled as usual.
LRESULT MenuFilter(int code, WPARAM, LPARAM) {
    if (code != MSGF_MENU) return 0;
    if (g_filtered++ == 0 && g_action) g_action(FindWindow("CntMenuPopup", nullptr));
    return 0;
}

class DropMenu : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        WriteStandardBitmaps(folder);
        folder.WriteCnt("menu.cnt", ContentWith({Rec("MENU", 10, 10, 40, 15)}));
        ASSERT_TRUE(panel.Create(nullptr, 0, 0, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "menu.cnt",
                                 folder.path().c_str(), "bmp", 0));
        menu = panel.CreateDropMenu(0, 0, nullptr);
        menu->SetColor(0x224049, 0xBDE4EF, 0);
        for (int id : {10, 20, 30}) menu->AddItem(-1, ("Item " + std::to_string(id)).c_str(), nullptr, id, 0);
        // The hook watches only this thread, which runs TrackPopup's loop; TearDown removes it
        // before the menu and panel are destroyed.
        hook = SetWindowsHookEx(WH_MSGFILTER, MenuFilter, nullptr, GetCurrentThreadId());
    }
    void TearDown() override {
        UnhookWindowsHookEx(hook);
        g_action = nullptr;
        panel.DestroyDropMenu(menu);
        panel.Close();
        wintest::Pump();
        PanelTest::TearDown();
    }
    // The count is reset so each case sees its own first filter call, and the result of TrackPopup
    // is returned as it is.
    int Track(std::function<void(HWND)> action) {
        g_action = std::move(action);
        g_filtered = 0;
        PostMessage(panel.m_hwnd, WM_USER + 3, 0, 0);  // a first message for the loop
        return menu->TrackPopup(panel.m_hwnd, nullptr);
    }
    TracingPanel panel;
    panel::CCntMenuControl* menu = nullptr;
    HHOOK hook = nullptr;
};

POINT LineCentre(HWND popup, int line, int lineHeight) {
    RECT r;
    GetWindowRect(popup, &r);
    return {(r.left + r.right) / 2, r.top + line * lineHeight + lineHeight / 2};
}

TEST_F(DropMenu, ChosenIdsAndDismissals) {
    const struct {
        const char* what;
        std::function<void(HWND, int)> act;
        int result;
    } cases[] = {
        {"click the second item",
         [](HWND p, int lh) {
             POINT c = LineCentre(p, 1, lh);
             input::MouseMove(c.x, c.y);
             input::Click(input::Button::Left, c.x, c.y);
         },
         20},
        {"down, down, Enter", [](HWND, int) {
             input::KeyPress(VK_DOWN);
             input::KeyPress(VK_DOWN);
             input::KeyPress(VK_RETURN);
         }, 20},
        {"Enter with nothing chosen", [](HWND, int) { input::KeyPress(VK_RETURN); }, -1},
        {"Escape", [](HWND, int) { input::KeyPress(VK_ESCAPE); }, -1},
        {"a click outside", [](HWND, int) { input::Click(input::Button::Left, 600, 400); }, -1},
        {"the capture taken away", [](HWND, int) { ReleaseCapture(); PostMessage(nullptr, WM_NULL, 0, 0); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND seen = nullptr;
        const int result = Track([&](HWND popup) {
            seen = popup;
            // A failing ASSERT here returns only from the action, not from the test.
            ASSERT_TRUE(popup);
            c.act(popup, menu->LineHeight());
        });
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(seen);
        EXPECT_GT(g_filtered, 0);  // every message went through the filter
        // The popup window no longer exists once TrackPopup has returned.
        EXPECT_FALSE(FindWindow("CntMenuPopup", nullptr));
        // Messages left over are drained so they do not reach the next case's loop.
        wintest::Pump();
    }
}

TEST_F(DropMenu, ThePopupOpensBelowItsChild) {
    RECT popupRect{}, anchor{};
    GetWindowRect(panel.GetChild(0)->hResp, &anchor);
    Track([&](HWND popup) {
        GetWindowRect(popup, &popupRect);
        input::KeyPress(VK_ESCAPE);
    });
    // With no skin the popup has no frame: its top-left is at the child's bottom-left and it is
    // exactly three lines high.
    EXPECT_EQ(popupRect.left, anchor.left);
    EXPECT_EQ(popupRect.top, anchor.bottom);
    EXPECT_GE(popupRect.width(), anchor.width());
    EXPECT_EQ(popupRect.height(), 3 * menu->LineHeight());
}

TEST_F(DropMenu, ItemsAreInsertedByPosition) {
    // AddItem returns the position used: 0 puts id 5 first, and 99, past the end, appends at
    // position 4. One Down and then Enter chooses the new first item.
    EXPECT_EQ(menu->AddItem(0, "First", nullptr, 5, 0), 0);
    EXPECT_EQ(menu->AddItem(99, "Last", nullptr, 6, 0), 4);
    EXPECT_EQ(menu->ItemCount(), 5);
    const int result = Track([](HWND) {
        input::KeyPress(VK_DOWN);
        input::KeyPress(VK_RETURN);
    });
    EXPECT_EQ(result, 5);
}

}  // namespace
}  // namespace paneltest
