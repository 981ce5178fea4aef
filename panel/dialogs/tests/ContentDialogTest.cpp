// Skinned dialogs from in-memory templates: the title bar children, the template's controls
// moved below the title, the close button, and moving the dialog by its title.
#include <gtest/gtest.h>

#include "panel/dialogs/ContentDialog.h"
#include "panel/dialogs/tests/SkinFixture.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;

namespace paneltest {
namespace {

// Records where the dialog is when it is cancelled, and closes it at the end of a move by the
// title.
class RecordingDialog : public panel::CContentDialog {
public:
    using CContentDialog::CContentDialog;
    RECT atEnd{};
    // Closes once a move by the title has ended.
    DWORD BeforeProc(HWND h, UINT m, WPARAM w, LPARAM l) override {
        // The test expects the WM_CLOSE posted here to reach OnCancel, where atEnd is taken, and
        // DoModal to return 2.
        if (m == WM_EXITSIZEMOVE) PostMessage(h, WM_CLOSE, 0, 0);
        return CContentDialog::BeforeProc(h, m, w, l);
    }
    void OnCancel() override {
        GetWindowRect(m_dialog, &atEnd);
        CContentDialog::OnCancel();
    }
};

DialogTemplate OneStatic() {
    DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT;
    t.x = 20;
    t.y = 20;
    t.cx = 120;
    t.cy = 60;
    // One static with id 1001, which the first test finds through GetDlgItem to check that it lies
    // below the title.
    t.items.push_back({"STATIC", "Name", 1001, 0, 10, 10, 40, 10});
    return t;
}

// Moves the cursor and lets go while the caption-move loop runs (its first message).
HHOOK g_hook = nullptr;
// The filter runs for each message of the move loop; the flag makes the move and release happen
// once per drag.
bool g_injected = false;
POINT g_dragTo;
LRESULT DragFilter(int code, WPARAM, LPARAM) {
    if (code == MSGF_MOVE && !g_injected) {
        g_injected = true;
        input::MouseMove(g_dragTo.x, g_dragTo.y);
        input::ButtonUp(input::Button::Left, g_dragTo.x, g_dragTo.y);
    }
    return 0;
}

class ContentDialogs : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // The skin is written into the test folder and preloaded for the dialogs; every test needs
        // it, so a failed preload stops the test.
        WriteStandardBitmaps(folder);
        folder.WriteCnt("skin.cnt", SkinImage());
        skin = owner.PreloadControlContent(folder.path().c_str(), "skin.cnt", folder.path().c_str(), "bmp",
                                           panel::kNoWindowRegion);
        ASSERT_TRUE(skin);
        g_injected = false;
    }
    void TearDown() override {
        // The responder is cleared so a later test's dialog does not run this lambda, and pending
        // messages are pumped after the skin is destroyed.
        SetDialogResponder(nullptr);
        if (g_hook) UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
        panel::CContent::DestroyControlPreload(skin);
        wintest::Pump();
        PanelTest::TearDown();
    }
    panel::CContent owner;
    panel::CControlPreload* skin = nullptr;
};

TEST_F(ContentDialogs, TitleBarChildrenAndControlsBelowIt) {
    RecordingDialog dialog(nullptr, OneStatic(), nullptr, skin);
    int staticTop = -1, titleHeight = -1;
    std::vector<std::string> names;
    // The responder gets the dialog's window, reads the layout and then clicks the close button.
    SetDialogResponder([&](HWND h) {
        titleHeight = dialog.TitleHeight();
        RECT r;
        GetWindowRect(GetDlgItem(h, 1001), &r);
        POINT o{r.left, r.top};
        ScreenToClient(h, &o);
        staticTop = o.y;
        for (int i = 0; i < dialog.m_count; ++i) names.push_back(dialog.GetChild(i)->name);
        ClickWindow(FindChildNamed(h, "TCLOSE"));
    });
    EXPECT_EQ(dialog.DoModal(), 2);  // the close button cancels
    // 12 is the title height the test skin gives, and the names are the title bar's children in
    // the order they were added.
    EXPECT_EQ(titleHeight, 12);
    EXPECT_EQ(names, (std::vector<std::string>{"#TBODY", "TCLOSE", "_01"}));
    // The static sits where the template put it, moved down by the title height.
    EXPECT_GE(staticTop, 12);
}

TEST_F(ContentDialogs, TheTitleMovesTheDialogWithTheLeftButtonOnly) {
    for (auto button : {input::Button::Left, input::Button::Right}) {
        const bool left = button == input::Button::Left;
        SCOPED_TRACE(left ? "left" : "right");
        RecordingDialog dialog(nullptr, OneStatic(), nullptr, skin);
        RECT start{};
        g_injected = false;
        SetDialogResponder([&](HWND h) {
            GetWindowRect(h, &start);
            HWND title = FindChildNamed(h, "#TBODY");
            ASSERT_TRUE(title);
            RECT r;
            GetWindowRect(title, &r);
            const int x = r.left + 5, y = r.top + 4;
            g_dragTo = {x + 30, y + 20};
            input::MouseMove(x, y);
            input::ButtonDown(button, x, y);
            // With the left button, the timer gives the move loop a message so the hook can move
            // the cursor by 30, 20 and let go.
            if (left) {
                SetTimer(h, 77, 10, nullptr);  // a first message for the move loop
            } else {
                input::MouseMove(x + 30, y + 20);
                input::ButtonUp(button, x + 30, y + 20);
                PostMessage(h, WM_CLOSE, 0, 0);
            }
        });
        // The hook is set once for this thread and kept for both passes; TearDown removes it.
        if (!g_hook) g_hook = SetWindowsHookEx(WH_MSGFILTER, DragFilter, nullptr, GetCurrentThreadId());
        EXPECT_EQ(dialog.DoModal(), 2);
        // A left drag moves the dialog by exactly the cursor's offset.
        EXPECT_EQ(dialog.atEnd.left - start.left, left ? 30 : 0);
        EXPECT_EQ(dialog.atEnd.top - start.top, left ? 20 : 0);
    }
}

TEST_F(ContentDialogs, WithoutASkinTheDialogOpensPlain) {
    RecordingDialog dialog(nullptr, OneStatic(), nullptr, nullptr);
    int children = -1;
    SetDialogResponder([&](HWND) {
        children = dialog.m_count;
        // Without a skin the dialog has no children, and Escape cancels it with result 2.
        input::KeyPress(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(children, 0);
}

}  // namespace
}  // namespace paneltest
