// Controls placed in panel children: attaching, the backgrounds handed to the owner, and
// the routing of commands, notices, control colours and scrolls to the owner interface.
#include <gtest/gtest.h>

#include <memory>

#include "panel/controls/CntControlInterface.h"
#include "panel/controls/CntWndControl.h"
#include "panel/tests/PanelFixture.h"
#include "panel/window/tests/TracingPanel.h"
#include "platform/win/Gdi.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;

namespace paneltest {
namespace {

// Records each callback as a string and answers 7, 8 or 9, so a test can tell which hook produced
// a message's result.
class RecordingOwner : public panel::CCntControlInterface {
public:
    std::vector<std::string> calls;
    void InitBackground(int which, HBITMAP b) override {
        calls.push_back("InitBackground " + std::to_string(which) + (b ? " bitmap" : " none"));
    }
    int OnCntCommand(panel::CCntControl* c, unsigned short code, unsigned short id, HWND) override {
        calls.push_back("OnCntCommand " + std::to_string(c->kind) + " " + std::to_string(code) + " " + std::to_string(id));
        return 7;
    }
    int OnCntNotify(panel::CCntControl* c, int id, NMHDR* h) override {
        calls.push_back("OnCntNotify " + std::to_string(c->kind) + " " + std::to_string(id) + " " +
                        std::to_string(int(h->code)));
        return 8;
    }
    int OnCntMisc(panel::CCntControl* c, UINT msg, WPARAM, LPARAM) override {
        calls.push_back("OnCntMisc " + std::to_string(c->kind) + " " + wintest::Hex(msg));
        return 9;
    }
};

// Indices of the three content children; kCount is how many there are.
enum { kField, kStar, kPlain, kCount };

class AttachControl : public PanelTest {
protected:
    // The virtual clock lets animation timers advance only through AdvanceClock. Only the second
    // child is of the hover-animation kind, as the focus test needs.
    void SetUp() override {
        PanelTest::SetUp();
        UseVirtualClock(1000);
        WriteStandardBitmaps(folder);
        folder.WriteCnt("ctl.cnt", ContentWith({Rec("FIELD", 10, 10, 40, 15), Rec("*STAR", 10, 30, 40, 15, 0, 0, 3),
                                                Rec("PLAIN", 10, 50, 40, 15)}));
        ASSERT_TRUE(panel.Create(nullptr, 0, 0, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "ctl.cnt",
                                 folder.path().c_str(), "bmp", 0));
        // One edit per child, parented to that child's response window with id 100 + i, so command
        // ids run from 100 to 102.
        for (int i = 0; i < kCount; ++i)
            edits[i] = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 15,
                                      panel.GetChild(i)->hResp, HMENU(uintptr_t(100 + i)), nullptr, nullptr);
    }
    // Pending messages are pumped after closing, before the real clock returns.
    void TearDown() override {
        panel.Close();
        wintest::Pump();
        UseRealClock();
        PanelTest::TearDown();
    }
    HWND Resp(int i) { return panel.GetChild(i)->hResp; }
    TracingPanel panel;
    RecordingOwner owner;
    HWND edits[kCount] = {};
};

// The first attach with backgrounds hands the owner both bitmaps, and each refusal below leaves
// the children's state as it was.
TEST_F(AttachControl, RefusalsLeaveTheFirstControl) {
    panel::CCntWndControl* first = panel.AttachControl(kField, edits[kField], TRUE, &owner);
    ASSERT_TRUE(first);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"InitBackground 0 bitmap", "InitBackground 1 bitmap"}));
    EXPECT_EQ(panel.AttachControl(kField, edits[kField], FALSE, &owner), nullptr);  // twice
    EXPECT_EQ(panel.GetChild(kField)->control.object, first);
    EXPECT_EQ(panel.GetChild(kField)->control.kind, panel::kCntControlBackground);
    EXPECT_EQ(panel.AttachControl(kCount, edits[kPlain], FALSE, &owner), nullptr);     // past the children
    EXPECT_EQ(panel.AttachControl(-1, edits[kPlain], TRUE, &owner), nullptr);          // unbound, with backgrounds
    EXPECT_EQ(panel.AttachControl(kPlain, nullptr, TRUE, &owner), nullptr);           // no window to paint for
    EXPECT_EQ(panel.GetChild(kPlain)->control.kind, panel::kCntControlNone);
    // An unbound wrapper is not stored in any child, so the test owns and deletes it.
    std::unique_ptr<panel::CCntWndControl> unbound(panel.AttachControl(-1, edits[kPlain], FALSE, &owner));
    EXPECT_TRUE(unbound);
    // A plain attach works with no owner at all.
    panel::CCntWndControl* plain = panel.AttachControl(kPlain, edits[kPlain], FALSE, nullptr);
    ASSERT_TRUE(plain);
    EXPECT_EQ(panel.GetChild(kPlain)->control.kind, panel::kCntControlPlain);
}

TEST_F(AttachControl, MessagesReachTheOwner) {
    ASSERT_TRUE(panel.AttachControl(kField, edits[kField], TRUE, &owner));
    ASSERT_TRUE(panel.AttachControl(kPlain, edits[kPlain], FALSE, &owner));
    owner.calls.clear();
    const LPARAM field = reinterpret_cast<LPARAM>(edits[kField]);
    // Code 0x300 is neither a focus gain nor a focus loss, so the command goes straight to the
    // owner as kind 6 with code 768 and id 100.
    EXPECT_EQ(SendMessage(Resp(kField), WM_COMMAND, MAKEWPARAM(100, 0x300), field), 7);
    // The header's code of -7 matches the set-focus notice, so the plain edit is repainted before
    // the owner hears it. The repaint's colour request is logged as OnCntMisc 10 133, ahead of the
    // OnCntNotify entry.
    NMHDR header{edits[kPlain], 102, UINT(-7)};
    EXPECT_EQ(SendMessage(Resp(kPlain), WM_NOTIFY, 102, reinterpret_cast<LPARAM>(&header)), 8);
    // A scroll on the background child reaches OnCntMisc as kind 6 with message 114.
    EXPECT_EQ(SendMessage(Resp(kField), WM_HSCROLL, 0, field), 9);
    EXPECT_EQ(SendMessage(Resp(kPlain), WM_CTLCOLOREDIT, 0, 0), 9);  // kind 10: no painted backgrounds
    // The set-focus notice repaints the control at once (its colour request comes first).
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"OnCntCommand 6 768 100", "OnCntMisc 10 133",
                                                     "OnCntNotify 10 102 -7", "OnCntMisc 6 114", "OnCntMisc 10 133"}));
    // With backgrounds the panel answers the colours itself, with its normal brush.
    HDC dc = GetDC(edits[kField]);
    // The panel answers with its own non-null brush, and the owner is not called.
    EXPECT_NE(SendMessage(Resp(kField), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), field), 0);
    ReleaseDC(edits[kField], dc);
    // The count stays at 5 because the colour request never reached the owner.
    EXPECT_EQ(owner.calls.size(), 5u);
    // Without a control no owner hears anything.
    EXPECT_EQ(SendMessage(Resp(kStar), WM_COMMAND, MAKEWPARAM(101, 0x300), 0), 0);
}

// Focus gain (0x100) starts the timer and shows the image. Focus loss (0x200) stops the timer and
// hides the image, which leaves the frame where it stopped.
TEST_F(AttachControl, FocusAnimatesAHoverAnimationChild) {
    ASSERT_TRUE(panel.AttachControl(kStar, edits[kStar], TRUE, &owner));
    panel::CNTCHILD* star = panel.GetChild(kStar);
    const LPARAM edit = reinterpret_cast<LPARAM>(edits[kStar]);
    SendMessage(Resp(kStar), WM_COMMAND, MAKEWPARAM(101, 0x100), edit);  // focus gained
    EXPECT_EQ(star->timerRunning, 1);
    EXPECT_TRUE(IsWindowVisible(star->hImage));
    AdvanceClock(100);
    wintest::Pump();
    // Pumping after 100 virtual milliseconds lets one timer tick move the frame to 1.
    EXPECT_EQ(star->currentFrame(), 1);
    SendMessage(Resp(kStar), WM_COMMAND, MAKEWPARAM(101, 0x200), edit);  // focus lost
    EXPECT_EQ(star->timerRunning, 0);
    // The image is hidden rather than rewound to frame 0, since the pointer is not inside it.
    EXPECT_FALSE(IsWindowVisible(star->hImage));
    AdvanceClock(300);
    wintest::Pump();
    EXPECT_EQ(star->currentFrame(), 1);  // the timer is gone
}

}  // namespace
}  // namespace paneltest
