// The panel's children under simulated input on the virtual clock: clicks, leaving and
// re-entering while pressed, toggles, radio rings, sliders and tracks, animations, double
// clicks, drops, and one leave per exit.
#include <gtest/gtest.h>

#include <algorithm>

#include "panel/tests/PanelFixture.h"
#include "panel/window/tests/TracingPanel.h"
#include "platform/win/Clock.h"
#include "platform/win/Drop.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using panel::CntRect16;
using panel::MakeChildRecord;

namespace paneltest {
namespace {

// The enum values follow the record order written in SetUp, so each one is the child's index in
// the panel. SetUp asserts that exactly kCount children were loaded.
enum Child { kBtn, kBtnImage, kToggle, kA1, kA2, kA3, kB1, kOnce, kLoop, kHover, kSlider, kTrack, kCount };

// Builds a record whose image rectangle differs from its response rectangle, as the slider and
// track below need: a 10-pixel thumb inside a longer track.
panel::CNTCHILDREC Two(const std::string& name, CntRect16 resp, CntRect16 image, int frames = 0) {
    return MakeChildRecord(name, resp, image, 0, 0, int16_t(frames));
}

class ChildSteps : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // From here on, time moves only through AdvanceClock. Animation frames and double-click
        // intervals therefore depend on the test alone.
        UseVirtualClock(1000);
        WriteStandardBitmaps(folder);
        folder.WriteCnt("steps.cnt", ContentWith({
            Rec("BTN", 10, 10, 15, 15),
            Rec("_00", 10, 10, 15, 15, 0, 10),
            Rec("%TGL", 30, 10, 15, 15),
            Rec("@A1", 50, 10, 8, 8), Rec("@A2", 60, 10, 8, 8), Rec("@A3", 70, 10, 8, 8), Rec("@B1", 50, 22, 8, 8),
            Rec("~SEQ", 10, 30, 10, 10, 0, 0, 3),
            Rec("$LOOP", 25, 30, 10, 10, 0, 0, 4),
            Rec("*HOV", 40, 30, 10, 10, 0, 0, 3),
            Two(">SLD", {10, 50, 60, 10}, {10, 50, 10, 10}),
            Two("|TRK", {80, 20, 10, 50}, {80, 20, 10, 10}),
        }));
        ASSERT_TRUE(panel.Create(nullptr, 0, 0, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "steps.cnt",
                                 folder.path().c_str(), "bmp", 0));
        ASSERT_EQ(panel.m_count, kCount);
        MoveTo(5, 75);  // over the background
        // Drops the call-backs from loading and from the first move, so each test sees only its
        // own lines.
        panel.Take();
    }
    void TearDown() override {
        // Ends any capture a test left behind, such as a press or drag that was never released,
        // before the panel closes.
        ReleaseCapture();
        panel.Close();
        wintest::Pump();
        UseRealClock();
        PanelTest::TearDown();
    }
    void MoveTo(int x, int y) {
        input::MouseMove(x, y);
        // Each input helper pumps the queue so the panel has handled the input before the test
        // reads any state.
        wintest::Pump();
    }
    void Down(int x, int y, input::Button b = input::Button::Left) {
        input::ButtonDown(b, x, y);
        wintest::Pump();
    }
    void Up(int x, int y, input::Button b = input::Button::Left) {
        input::ButtonUp(b, x, y);
        wintest::Pump();
    }
    // A click that is never taken for the second of a double click.
    void ClickAt(int x, int y) {
        AdvanceClock(1000);
        MoveTo(x, y);
        Down(x, y);
        Up(x, y);
    }
    void Tick(int times) {
        for (int i = 0; i < times; ++i) {
            // Each 100 ms step advances a running animation by one frame, as the frame counts in
            // the animation tests assume.
            AdvanceClock(100);
            wintest::Pump();
        }
    }
    // Returns the raw flag word. The tests mask it with kCntPressed, kCntChecked or kCntDragging.
    uint16_t State(int i) { return panel.GetChild(i)->state; }
    int Count(const std::vector<std::string>& t, const std::string& line) {
        return int(std::count(t.begin(), t.end(), line));
    }
    TracingPanel panel;
};

TEST_F(ChildSteps, ReleaseOutsideClicksNothingAndComingBackPressesAgain) {
    MoveTo(17, 17);
    Down(17, 17);
    // The press sets the pressed bit and shows the '_' image child that covers the button.
    EXPECT_TRUE(State(kBtn) & panel::kCntPressed);
    EXPECT_TRUE(IsWindowVisible(panel.GetChild(kBtnImage)->hImage));  // the pressed look
    // Moving out while the button is held clears the pressed bit and reports one ChildMoveOut. The
    // release outside then clicks nothing and ends the capture.
    MoveTo(5, 75);
    EXPECT_FALSE(State(kBtn) & panel::kCntPressed);
    Up(5, 75);
    auto t = panel.Take();
    EXPECT_EQ(Count(t, "ChildClick 0"), 0);
    EXPECT_EQ(Count(t, "ChildMoveOut 0"), 1);
    EXPECT_EQ(State(kBtn), 0);
    EXPECT_EQ(GetCapture(), nullptr);

    // Held down, out and back in: pressed again, and the release inside clicks.
    AdvanceClock(1000);
    MoveTo(17, 17);
    Down(17, 17);
    MoveTo(5, 75);
    // Coming back while still held sets the pressed bit again, so the release at (18,18) counts as
    // a click.
    MoveTo(18, 18);
    EXPECT_TRUE(State(kBtn) & panel::kCntPressed);
    Up(18, 18);
    t = panel.Take();
    EXPECT_EQ(Count(t, "ChildClick 0"), 1);
    EXPECT_FALSE(State(kBtn) & panel::kCntPressed);
}

TEST_F(ChildSteps, OneLeavePerExit) {
    // Points (12,12), (15,15) and (20,20) all lie inside BTN's 10..24 square, so only crossing
    // into the toggle and then out to the background produces events.
    MoveTo(12, 12);
    MoveTo(15, 15);
    MoveTo(20, 20);  // moves inside: no leave
    MoveTo(35, 15);  // into the toggle
    MoveTo(5, 75);   // out to the background
    MoveTo(5, 70);
    EXPECT_EQ(panel.Take(), (std::vector<std::string>{"ChildMoveIn 0", "ChildMoveOut 0", "ChildMoveIn 2",
                                                      "ChildMoveOut 2"}));
    EXPECT_EQ(State(kBtn), 0);
    EXPECT_EQ(State(kToggle), 0);
}

TEST_F(ChildSteps, ToggleLatchesOnEveryOtherClick) {
    const bool expected[] = {true, false, true};
    for (bool checked : expected) {
        // (35,15) lies on the toggle at 30..44. The checked bit starts clear and flips on each
        // click, and every click is reported.
        ClickAt(35, 15);
        EXPECT_EQ((State(kToggle) & panel::kCntChecked) != 0, checked);
    }
    EXPECT_EQ(Count(panel.Take(), "ChildClick 2"), 3);
}

TEST_F(ChildSteps, PressingOneRadioClearsTheOthersOfItsRing) {
    // The A radios are 8x8 squares at x 50, 60 and 70 on row 10, and @B1 sits at (50,22). Checking
    // one A radio clears only the other A radios.
    ClickAt(73, 13);  // @A3
    ClickAt(53, 25);  // @B1, another ring
    EXPECT_TRUE(State(kA3) & panel::kCntChecked);
    EXPECT_TRUE(State(kB1) & panel::kCntChecked);
    ClickAt(53, 13);  // @A1
    EXPECT_TRUE(State(kA1) & panel::kCntChecked);
    EXPECT_FALSE(State(kA2) & panel::kCntChecked);
    EXPECT_FALSE(State(kA3) & panel::kCntChecked);
    EXPECT_TRUE(State(kB1) & panel::kCntChecked);  // untouched
    ClickAt(63, 13);  // @A2
    EXPECT_FALSE(State(kA1) & panel::kCntChecked);
    EXPECT_TRUE(State(kA2) & panel::kCntChecked);
}

TEST_F(ChildSteps, SliderDraggedPastTheEndsStaysThereAndChangesOnce) {
    HWND thumb = panel.GetChild(kSlider)->hImage;
    MoveTo(15, 55);
    Down(15, 55);
    MoveTo(300, 55);  // far past the right end
    RECT r;
    GetWindowRect(thumb, &r);
    // The value stops at 60, the upper end of the range. The thumb then sits 49 pixels from the
    // track's start at x 10.
    EXPECT_EQ(panel.GetChild(kSlider)->position, 60);
    EXPECT_EQ(r.left, 10 + 49);  // the last free pixel: L - T - 1
    MoveTo(-40, 55);  // past the left end
    EXPECT_EQ(panel.GetChild(kSlider)->position, 0);
    MoveTo(35, 55);
    const int middle = panel.GetChild(kSlider)->position;
    EXPECT_GT(middle, 0);
    EXPECT_LT(middle, 60);
    Up(35, 55);
    // Reaching each end sends one ChildScroll. ChildChange is sent only once, on release, with the
    // final value.
    auto t = panel.Take();
    EXPECT_EQ(Count(t, "ChildChange 10 " + std::to_string(middle)), 1);
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.rfind("ChildChange", 0) == 0; }), 1);
    EXPECT_EQ(Count(t, "ChildScroll 10 60"), 1);
    EXPECT_EQ(Count(t, "ChildScroll 10 0"), 1);
    EXPECT_FALSE(State(kSlider) & panel::kCntDragging);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ChildSteps, TrackMovesByThePageStepBeforeAndAfterTheThumb) {
    // Thumb at the top (value 0 of 0..50, track from y 20): clicks below it go up by one,
    // above it down; a click on the thumb changes nothing.
    const struct {
        int y;
        int value;
    } clicks[] = {{60, 1}, {60, 2}, {60, 3}, {20, 2}, {20, 1}, {20, 0}, {20, 0}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.y);
        // x 85 lies inside the track's 80..89 column.
        ClickAt(85, c.y);
        EXPECT_EQ(panel.GetChild(kTrack)->position, c.value);
    }
    auto t = panel.Take();
    EXPECT_EQ(Count(t, "ChildScroll 11 0"), 1);  // the last click, on the thumb, moves nothing
    EXPECT_EQ(Count(t, "ChildChange 11 0"), 1);  // but ends a drag
}

TEST_F(ChildSteps, SliderWithoutRoomOrRangeKeepsItsValue) {
    panel::CNTCHILD* s = panel.GetChild(kSlider);
    s->rangeHigh = s->rangeLow;  // no range
    // With lower equal to upper, setting the slider by value or by pixel fails and returns 0.
    EXPECT_EQ(panel.SetSliderValue(kSlider, 5), 0);
    EXPECT_EQ(panel.SetSliderPixel(kSlider, 20), 0);
    s->rangeHigh = 60;
    s->image.cx = 59;  // L - T = 1
    // The range is positive again, but an L - T of 1 leaves no pixel step. The pixel call still
    // fails, the position stays 0 and no call-back is made.
    EXPECT_EQ(panel.SetSliderPixel(kSlider, 20), 0);
    EXPECT_EQ(s->position, 0);
    EXPECT_TRUE(panel.Take().empty());
}

TEST_F(ChildSteps, PlayOnceSequenceAndLoop) {
    panel::CNTCHILD* once = panel.GetChild(kOnce);
    panel::CNTCHILD* loop = panel.GetChild(kLoop);
    EXPECT_EQ(loop->timerRunning, 1);  // started at load
    Tick(6);
    // Six ticks advance the loop six frames, wrapping modulo its 4 frames.
    EXPECT_EQ(loop->currentFrame(), 6 % 4);
    MoveTo(15, 35);  // hover shows frame 1
    EXPECT_EQ(once->currentFrame(), 1);
    EXPECT_EQ(once->timerRunning, 0);
    MoveTo(5, 75);  // leaving starts the sequence
    EXPECT_EQ(once->timerRunning, 1);
    Tick(1);
    EXPECT_EQ(once->currentFrame(), 2);
    EXPECT_TRUE(IsWindowVisible(once->hImage));
    Tick(1);  // wraps to 0: hidden and stopped
    EXPECT_EQ(once->currentFrame(), 0);
    EXPECT_EQ(once->timerRunning, 0);
    EXPECT_FALSE(IsWindowVisible(once->hImage));
    // The finished sequence stays at frame 0 while the loop keeps running: 6 + 1 + 1 + 3 = 11
    // ticks in all.
    Tick(3);
    EXPECT_EQ(once->currentFrame(), 0);
    EXPECT_EQ(loop->timerRunning, 1);
    EXPECT_EQ(loop->currentFrame(), 11 % 4);
}

TEST_F(ChildSteps, HoverAnimationRunsWhileTheCursorIsOver) {
    panel::CNTCHILD* h = panel.GetChild(kHover);
    // Entering the *HOV child starts its timer at frame 1. Four ticks move it to (1 + 4) mod 3 =
    // 2, and leaving stops it at frame 0.
    MoveTo(45, 35);
    EXPECT_EQ(h->timerRunning, 1);
    EXPECT_EQ(h->currentFrame(), 1);
    Tick(4);
    EXPECT_EQ(h->currentFrame(), (1 + 4) % 3);
    MoveTo(5, 75);
    EXPECT_EQ(h->timerRunning, 0);
    EXPECT_EQ(h->currentFrame(), 0);
}

TEST_F(ChildSteps, AnimationWithoutFramesDoesNotAdvance) {
    panel::CNTCHILD* loop = panel.GetChild(kLoop);
    // With frames forced to 0, the ticks must leave the current frame at 0.
    loop->frames = 0;
    Tick(3);
    EXPECT_EQ(loop->currentFrame(), 0);
}

TEST_F(ChildSteps, DoubleClicks) {
    struct Case {
        const char* what;
        bool enabled;
        input::Button button;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {"left, enabled", true, input::Button::Left, {"ChildClick 0", "ChildDblClick 0 1"}},
        {"left, disabled: a second press", false, input::Button::Left, {"ChildClick 0", "ChildClick 0"}},
        {"right, enabled", true, input::Button::Right, {"ChildMouseDown 0 3", "ChildDblClick 0 3"}},
        {"right, disabled: a second button-down", false, input::Button::Right,
         {"ChildMouseDown 0 3", "ChildMouseDown 0 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel.EnableDoubleClick(-1, c.enabled);
        MoveTo(17, 17);
        panel.Take();
        Down(17, 17, c.button);
        Up(17, 17, c.button);
        // The second press comes 50 ms after the first. With double clicks enabled it is reported
        // as a double click; with them disabled it is reported as another press.
        AdvanceClock(50);
        Down(17, 17, c.button);
        Up(17, 17, c.button);
        auto t = panel.Take();
        // Move events are removed so that only the click and press lines are compared.
        t.erase(std::remove_if(t.begin(), t.end(), [](const std::string& s) { return s.rfind("ChildMove", 0) == 0; }),
                t.end());
        EXPECT_EQ(t, c.trace);
        // Separates the cases, so the next case's first press is not paired with this case's last
        // one.
        AdvanceClock(1000);
        MoveTo(5, 75);
    }
}

TEST_F(ChildSteps, BeforeProcSkipsThePanelsOwnHandling) {
    Down(5, 75);
    Up(5, 75);
    // A click on the background goes to the panel's own MouseDown and Click. Once BeforeProc
    // swallows WM_LBUTTONDOWN, MouseDown is no longer called but Click still is.
    EXPECT_EQ(panel.Take(), (std::vector<std::string>{"MouseDown 1 5 75", "Click"}));
    panel.swallow = {WM_LBUTTONDOWN};
    // Keeps the second click from being taken as a double click.
    AdvanceClock(1000);
    Down(5, 75);
    Up(5, 75);
    EXPECT_EQ(panel.Take(), (std::vector<std::string>{"Click"}));
}

TEST_F(ChildSteps, ClearInputMessageDropsMouseMessagesOnly) {
    HWND resp = panel.GetChild(kBtn)->hResp;
    // Four messages are posted straight to the button's response window. After ClearInputMessage,
    // only the user message and the key press remain, in posting order.
    PostMessage(resp, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    PostMessage(resp, WM_USER + 7, 0, 0);
    PostMessage(resp, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    PostMessage(resp, WM_KEYDOWN, VK_SPACE, 0);
    panel.ClearInputMessage();
    std::vector<UINT> left;
    MSG m;
    while (PeekMessage(&m, resp, 0, 0, PM_REMOVE)) left.push_back(m.message);
    EXPECT_EQ(left, (std::vector<UINT>{WM_USER + 7, WM_KEYDOWN}));
}

TEST_F(ChildSteps, FilesDroppedOnAChild) {
    // The toggle's response window must accept files for the simulated drop at (35,15) to reach
    // it.
    DragAcceptFiles(panel.GetChild(kToggle)->hResp, TRUE);
    ASSERT_TRUE(input::DropFiles(35, 15, {"a.tps"}));
    wintest::Pump();
    EXPECT_EQ(panel.Take(), (std::vector<std::string>{"ChildDrop 2"}));
}

TEST_F(ChildSteps, SetChildFaceStoresTheCell) {
    // Indexes -1 and kCount are out of range and return 0. Valid indexes return 1 and store the
    // face, which starts at -1.
    EXPECT_EQ(panel.SetChildFace(-1, 1), 0);
    EXPECT_EQ(panel.SetChildFace(kCount, 1), 0);
    ASSERT_EQ(panel.GetChild(kBtn)->faceSet, -1);
    for (int face : {2, 0, 1}) {
        EXPECT_EQ(panel.SetChildFace(kBtn, face), 1);
        EXPECT_EQ(panel.GetChild(kBtn)->faceSet, face);
    }
}

TEST_F(ChildSteps, SetChildButtonStateStoresThePressedCell) {
    // Out-of-range indexes return 0. A valid index returns 1 and stores the pressed cell, which
    // starts at 0.
    EXPECT_EQ(panel.SetChildButtonState(-1, 1), 0);
    EXPECT_EQ(panel.SetChildButtonState(kCount, 1), 0);
    ASSERT_EQ(panel.GetChild(kBtn)->buttonState, 0);
    for (int state : {1, 3, 0}) {
        EXPECT_EQ(panel.SetChildButtonState(kBtn, state), 1);
        EXPECT_EQ(panel.GetChild(kBtn)->buttonState, state);
    }
}

}  // namespace
}  // namespace paneltest
