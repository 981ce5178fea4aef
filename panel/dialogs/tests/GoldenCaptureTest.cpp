// The shipped demo panel and control skin on the headless screen, compared pixel for pixel
// with committed captures: the panel at rest, hovered and pressed, a message box, a skinned
// dialog and an open drop menu. QV_UPDATE_GOLDEN=1 rewrites the captures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "panel/dialogs/ContentDialog.h"
#include "panel/extras/MenuControl.h"
#include "panel/tests/PanelFixture.h"
#include "panel/window/tests/TracingPanel.h"
#include "platform/win/Gdi.h"
#include "platform/win/Png.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;

namespace paneltest {
namespace {

// Captures the whole headless screen over a black backdrop and compares it with the committed file
// under golden/. When QV_UPDATE_GOLDEN is set, the capture replaces that file and no comparison is
// made.
void ExpectMatchesGolden(const std::string& name) {
    auto got = ComposeScreen(RGB(0, 0, 0));
    ASSERT_TRUE(got);
    const std::string path = "golden/" + name;
    if (std::getenv("QV_UPDATE_GOLDEN")) {
        ASSERT_TRUE(WritePng(path, *got, true));
        return;
    }
    std::string err;
    auto want = ReadPng(path, &err);
    ASSERT_TRUE(want) << path << ": " << err;
    // A size mismatch stops here, before the pixel loop, so at() is only called on coordinates
    // that both images have.
    ASSERT_EQ(want->width(), got->width());
    ASSERT_EQ(want->height(), got->height());
    // Every differing pixel is counted, but the post-increment lets only the first three (while
    // differ is 0, 1 and 2) add their own failure. The final check then reports the full count.
    int differ = 0;
    // The top byte is forced to 0xFF on both sides, so two pixels that differ only in that byte
    // still count as equal.
    for (int y = 0; y < got->height(); ++y)
        for (int x = 0; x < got->width(); ++x)
            if ((want->at(x, y) | 0xFF000000u) != (got->at(x, y) | 0xFF000000u) && differ++ < 3)
                ADD_FAILURE() << name << " differs at " << x << "," << y;
    EXPECT_EQ(differ, 0) << name;
}

// Holds the step the menu filter runs next. It is emptied before each run, so the step itself can
// install the one after it.
std::function<void()> g_onMenu;
// Hooked with WH_MSGFILTER, this is called as the menu's modal loop handles messages. Only
// MSGF_MENU calls take a step, and each such call takes at most one.
LRESULT MenuFilter(int code, WPARAM, LPARAM) {
    if (code == MSGF_MENU && g_onMenu) {
        // Moving the step out first means a step that assigns g_onMenu keeps that assignment.
        // Clearing after the call would wipe it.
        auto f = std::move(g_onMenu);
        g_onMenu = nullptr;
        f();
    }
    return 0;
}

class GoldenCaptures : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        UseVirtualClock(1000);
        // The shipped skins, copied so that their region caches stay out of the tree.
        const char* source = std::getenv("QV_SOURCE_DIR");
        ASSERT_TRUE(source);
        for (const auto& e : std::filesystem::directory_iterator(std::string(source) + "/data/skins"))
            std::filesystem::copy_file(e.path(), folder.file(e.path().filename().string()));
        const std::string dir = folder.path();
        ASSERT_TRUE(panel.Create(nullptr, 20, 20, WS_POPUP, dir.c_str(), "demo.cnt", dir.c_str(), "bmp", 0));
        panel.LoadTextFromProfile(folder.file("demo.ini").c_str(), "demo");
        ASSERT_TRUE(panel.LoadControlContent(dir.c_str(), "controls.cnt", dir.c_str(), "bmp", panel::kNoWindowRegion));
        panel.ShowContent(SW_SHOW);
        // The pointer is parked far from the panel's children, so the first capture shows no hover
        // state.
        input::MouseMove(630, 470);
        wintest::Pump();
    }
    void TearDown() override {
        SetDialogResponder(nullptr);
        panel.Close();
        wintest::Pump();
        UseRealClock();
        PanelTest::TearDown();
    }
    // Gives the screen point at the middle of the named child. Its rectangle is relative to the
    // panel, which Create placed at 20,20. The name must exist in the loaded content.
    POINT Centre(const char* name) {
        const panel::CNTCHILD* c = panel.GetChild(panel.GetChildByName(name));
        return {20 + c->resp.x + c->resp.cx / 2, 20 + c->resp.y + c->resp.cy / 2};
    }
    TracingPanel panel;
};

// Takes three captures of one button: at rest, hovered and held down. Each input is pumped first,
// so the panel has repainted before the screen is read.
TEST_F(GoldenCaptures, PanelStates) {
    ExpectMatchesGolden("demo.png");
    const POINT play = Centre("PLAY");
    input::MouseMove(play.x, play.y);
    wintest::Pump();
    ExpectMatchesGolden("demo-hover.png");
    input::ButtonDown(input::Button::Left, play.x, play.y);
    wintest::Pump();
    ExpectMatchesGolden("demo-pressed.png");
    input::ButtonUp(input::Button::Left, play.x, play.y);
    wintest::Pump();
}

TEST_F(GoldenCaptures, MessageBoxAndDialog) {
    // The responder runs once the box is up. It forces a full synchronous repaint so the capture
    // sees the painted box, then ends the box with 2, which CntMessageBox must hand back
    // unchanged.
    SetDialogResponder([](HWND dialog) {
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ExpectMatchesGolden("box.png");
        EndDialog(dialog, 2);
    });
    EXPECT_EQ(panel.CntMessageBox("Keep the changes you made?", "Question", 3), 2);
    DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT;
    t.x = 40;
    t.y = 40;
    t.cx = 160;
    t.cy = 60;
    t.items.push_back({"STATIC", "A skinned dialog", 1001, 0, 10, 10, 120, 10});
    // The skin view is built from the panel's loaded control content, so the dialog is drawn with
    // the same pieces as the message box.
    panel::CControlPreload skin{panel.m_controlPreload, panel.m_controlMapping};
    panel::CContentDialog dialog(nullptr, t, panel.m_hwnd, &skin);
    // The responder is replaced before DoModal, so the dialog gets its own capture and ends with
    // 1.
    SetDialogResponder([](HWND h) {
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ExpectMatchesGolden("dialog.png");
        EndDialog(h, 1);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
}

TEST_F(GoldenCaptures, OpenMenu) {
    // The drop menu hangs off the MENU child; its colours and font are set before its three items
    // are added.
    panel::CCntMenuControl* menu = panel.CreateDropMenu(panel.GetChildByName("MENU"), -1, nullptr);
    menu->SetColor(0x224049, 0xBDE4EF, 0xFFFFFF);
    menu->SetFont("DejaVu Sans", 110);
    for (int id : {1, 2, 3}) menu->AddItem(-1, ("Item " + std::to_string(id)).c_str(), nullptr, id, 0);
    // The hook is installed for this thread only, which is the thread where TrackPopup runs its
    // menu loop.
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, MenuFilter, nullptr, GetCurrentThreadId());
    // There are three steps, one per menu-loop message. The first moves down twice, and the second
    // only arms the third. The third captures the open menu and closes it with Escape, so one more
    // message passes between the key presses and the capture.
    g_onMenu = [] {
        input::KeyPress(VK_DOWN);
        input::KeyPress(VK_DOWN);
        g_onMenu = [] {
            g_onMenu = [] {
                ExpectMatchesGolden("menu.png");
                input::KeyPress(VK_ESCAPE);
            };
        };
    };
    // Posted before TrackPopup blocks, so a message is already queued when the menu loop starts.
    PostMessage(panel.m_hwnd, WM_USER + 3, 0, 0);
    // The test expects -1 once Escape has closed the menu without a choice.
    EXPECT_EQ(menu->TrackPopup(panel.m_hwnd, nullptr), -1);
    UnhookWindowsHookEx(hook);
    panel.DestroyDropMenu(menu);
}

}  // namespace
}  // namespace paneltest
