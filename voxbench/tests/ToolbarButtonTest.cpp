// The toolbar's bitmap buttons and back strip on the headless presenter, with the virtual
// clock driving the hover poll and simulated input.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/User.h"
#include "voxbench/window/BitmapButton.h"
#include "voxbench/window/ToolbarStrip.h"
#include "voxbench/window/TooltipRelay.h"
#include "voxbench/window/ViewClasses.h"

namespace {

using namespace platform::win;
using namespace voxbench::window;

// Collects the wParam of every WM_COMMAND that reaches the host, cleared in SetUp and before each
// click case.
std::vector<WPARAM> g_commands;

LRESULT HostProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_COMMAND) g_commands.push_back(w);
    return DefWindowProc(h, msg, w, l);
}

// Dispatches every queued message, so the effects of simulated input and clock steps are handled
// before the button's look is read.
void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

// A picture whose every column has its own colour: red and green carry x.
HBITMAP ColumnPicture(int width, int height) {
    std::vector<uint32_t> px(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) px[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(x >> 8) << 8 | 77;
    return CreateBitmap(width, height, 1, 32, px.data());
}

// The COLORREF that GetPixel is expected to report for picture column x, e.g. RGB(44, 1, 77) for
// 300.
COLORREF ColumnColour(int x) { return RGB(x & 0xFF, x >> 8, 77); }

class ToolbarButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The virtual clock lets the hover poll and the tooltip run only when a test advances it.
        UseVirtualClock();
        ASSERT_TRUE(RegisterAllEditorClasses());
        WNDCLASS wc;
        // Window classes outlive a single test, so the host class is registered only the first
        // time.
        if (!GetClassInfo(nullptr, "ToolbarTestHost", &wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = &HostProc;
            wc.lpszClassName = "ToolbarTestHost";
            RegisterClass(wc);
        }
        host_ = CreateWindowEx(0, "ToolbarTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr,
                               nullptr, nullptr);
        strip_ = CreateWindowEx(0, kStripClass, "strip", WS_CHILD | WS_VISIBLE, 0, 50, 100, 24, host_, nullptr, nullptr,
                                nullptr);
        button_ = CreateWindowEx(0, kButtonClass, "button", WS_CHILD | WS_VISIBLE, 10, 0, 29, 24, strip_, nullptr,
                                 nullptr, reinterpret_cast<void*>(uintptr_t(7)));
        picture_ = ColumnPicture(960, 24);
        // With image index 2 the paint test expects look L to start at picture column (L + 4 x 2)
        // x 30, drawn 29 columns wide; the 960 columns hold 32 such 30-column frames.
        SetButtonImage(button_, picture_, 2, 29, 30);
        g_commands.clear();
        // The point (250, 10) lies inside the host but off the strip, which spans y 50 to 74 and x
        // 0 to 100, so each test starts with the pointer away from the button.
        input::MouseMove(250, 10);
        Pump();
    }
    void TearDown() override {
        DestroyWindow(host_);
        DeleteObject(picture_);
        Pump();
        UseRealClock();
    }
    // Screen coordinates of an offset from the button's top-left corner.
    POINT ButtonPoint(int dx = 5, int dy = 5) const {
        RECT r;
        GetWindowRect(button_, &r);
        return {r.left + dx, r.top + dy};
    }
    // Each step advances one hover period and pumps, giving the poll one chance to run.
    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i) {
            AdvanceClock(kHoverPeriodMs);
            Pump();
        }
    }

    HWND host_ = nullptr, strip_ = nullptr, button_ = nullptr;
    HBITMAP picture_ = nullptr;
};

TEST_F(ToolbarButtonTest, StartsDisabledAndEnablesOnlyOnChange) {
    EXPECT_EQ(GetButtonLook(button_), kLookDisabled);
    EXPECT_FALSE(IsButtonEnabled(button_));
    EnableButton(button_, true);
    EXPECT_EQ(GetButtonLook(button_), kLookNormal);
    const POINT p = ButtonPoint();
    input::MouseMove(p.x, p.y);
    Pump();
    EXPECT_EQ(GetButtonLook(button_), kLookHover);
    EnableButton(button_, true);  // no change of state: the look stays
    EXPECT_EQ(GetButtonLook(button_), kLookHover);
    EnableButton(button_, false);
    EXPECT_EQ(GetButtonLook(button_), kLookDisabled);
    // Disabling also ends the hover poll.
    EXPECT_FALSE(IsButtonPolling(button_));
}

// Where the pointer goes between press and release, and whether a command comes of it.
TEST_F(ToolbarButtonTest, ClickOnlyWhenReleasedOnTheButton) {
    struct Case {
        const char* name;
        bool enabled;
        std::vector<POINT> movesAfterPress;  // offsets from the button's corner
        POINT release;
        size_t commands;
    };
    const std::vector<Case> cases = {
        {"press and release", true, {}, {5, 5}, 1},
        {"moved off and released off", true, {{60, 5}}, {60, 5}, 0},
        {"moved off and back", true, {{60, 5}, {6, 6}}, {6, 6}, 1},
        {"released just outside", true, {}, {29, 5}, 0},
        {"disabled", false, {}, {5, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnableButton(button_, c.enabled);
        g_commands.clear();
        const POINT p = ButtonPoint();
        input::MouseMove(p.x, p.y);
        input::ButtonDown(input::Button::Left, p.x, p.y);
        Pump();
        if (c.enabled) {
            EXPECT_EQ(GetButtonLook(button_), kLookPressed);
        }
        for (POINT d : c.movesAfterPress) {
            const POINT q = ButtonPoint(d.x, d.y);
            input::MouseMove(q.x, q.y);
            Pump();
            // A tick after each move lets the hover poll run while the button is pressed.
            Tick();
        }
        const POINT r = ButtonPoint(c.release.x, c.release.y);
        input::ButtonUp(input::Button::Left, r.x, r.y);
        Pump();
        ASSERT_EQ(g_commands.size(), c.commands);
        if (c.commands) {
            EXPECT_EQ(g_commands[0], MAKEWPARAM(7, 0));  // through the strip to its parent
        }
        // No case may leave the mouse captured after the release.
        EXPECT_EQ(GetCapture(), nullptr);
        // Moving away and ticking twice returns the button to its normal look before the next
        // case.
        input::MouseMove(250, 10);
        Pump();
        Tick(2);
    }
}

TEST_F(ToolbarButtonTest, HoverPollEndsWhenThePointerLeavesOrTheButtonIsCovered) {
    EnableButton(button_, true);
    const POINT p = ButtonPoint();
    input::MouseMove(p.x, p.y);
    Pump();
    EXPECT_EQ(GetButtonLook(button_), kLookHover);
    EXPECT_TRUE(IsButtonPolling(button_));
    // The pointer jumps away without the button hearing of it: the poll notices.
    SetCursorPos(250, 10);
    Tick();
    EXPECT_EQ(GetButtonLook(button_), kLookNormal);
    EXPECT_FALSE(IsButtonPolling(button_));

    // Back on it, then a window comes over the button under the pointer.
    input::MouseMove(p.x, p.y);
    Pump();
    EXPECT_EQ(GetButtonLook(button_), kLookHover);
    // A 10 x 10 popup placed 2 pixels up and left of the point covers the pointer, with no input
    // sent.
    HWND cover = CreateWindowEx(0, "ToolbarTestHost", "cover", WS_POPUP | WS_VISIBLE, p.x - 2, p.y - 2, 10, 10,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(WindowFromPoint(p), cover);
    // One tick is enough for the poll to see another window under the pointer.
    Tick();
    EXPECT_EQ(GetButtonLook(button_), kLookNormal);
    DestroyWindow(cover);
}

TEST_F(ToolbarButtonTest, DisabledButtonStillRelaysToTheTooltip) {
    AddToolTip(host_, button_, 46);
    HWND tip = EditorTooltipWindow();
    ASSERT_NE(tip, nullptr);
    ASSERT_FALSE(IsButtonEnabled(button_));
    const POINT p = ButtonPoint();
    input::MouseMove(p.x, p.y);
    Pump();
    // 600 ms on the virtual clock is enough for the tip to appear over the disabled button.
    AdvanceClock(600);
    Pump();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(GetWindowTextString(tip), "Play");
    EXPECT_EQ(GetButtonLook(button_), kLookDisabled);
    DestroyWindow(tip);
}

TEST_F(ToolbarButtonTest, PaintCopiesTheLooksFrame) {
    EnableButton(button_, true);
    // The looks build on each other: hover moves the pointer onto the button, and pressed adds a
    // left press there.
    for (int look : {kLookNormal, kLookHover, kLookPressed}) {
        SCOPED_TRACE(look);
        if (look == kLookHover) {
            const POINT p = ButtonPoint();
            input::MouseMove(p.x, p.y);
        }
        if (look == kLookPressed) {
            const POINT p = ButtonPoint();
            input::ButtonDown(input::Button::Left, p.x, p.y);
        }
        Pump();
        UpdateWindow(button_);
        ASSERT_EQ(GetButtonLook(button_), look);
        HDC dc = GetDC(button_);
        // Column 0 of the button shows picture column (look + 8) x 30, and column 28 the one 28
        // further on.
        EXPECT_EQ(GetPixel(dc, 0, 3), ColumnColour((look + 4 * 2) * 30));
        EXPECT_EQ(GetPixel(dc, 28, 3), ColumnColour((look + 4 * 2) * 30 + 28));
        ReleaseDC(button_, dc);
    }
    // Releases the left button away from the button, so no press is left for the next test.
    input::ButtonUp(input::Button::Left, 250, 10);
    Pump();
}

TEST_F(ToolbarButtonTest, StripTilesItsImageAcrossItsWidth) {
    // Image index 1 with a 29-column tile on a 30-column stride starts at picture column 1 x 30 x
    // 4 = 120.
    SetStripImage(strip_, picture_, 1, 29, 30);
    // Without the button, the strip's own pixels show where the button stood.
    DestroyWindow(button_);
    InvalidateRect(strip_, nullptr, TRUE);
    UpdateWindow(strip_);
    HDC dc = GetDC(strip_);
    const int image = 1 * 30 * 4;
    // Tiles repeat every 29 pixels, so x = 0, 29, 58 and 87 each start a tile at column 120; x =
    // 28 is the last tile column (148), and x = 99 is 12 into the fourth tile (132).
    for (int x : {0, 29, 58, 87}) EXPECT_EQ(GetPixel(dc, x, 2), ColumnColour(image)) << x;
    EXPECT_EQ(GetPixel(dc, 28, 2), ColumnColour(image + 28));
    EXPECT_EQ(GetPixel(dc, 99, 2), ColumnColour(image + 12));
    ReleaseDC(strip_, dc);
}

}  // namespace
