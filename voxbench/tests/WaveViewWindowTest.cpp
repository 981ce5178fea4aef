// The wave-form view and the overview scroll bar as windows on the headless presenter,
// driven by simulated input on the virtual clock: selections by mouse (with snapping
// through a key-track stand-in), auto-scroll, paging repeat and edge drags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/Cursor.h"
#include "platform/win/tests/WinTestSupport.h"
#include "voxbench/views/KeyTrackLink.h"
#include "voxbench/views/ViewMessages.h"
#include "voxbench/views/WaveFormView.h"
#include "voxbench/views/WaveScroll.h"

using namespace platform::win;
using namespace voxbench::views;
using namespace wintest;

namespace {

bool logRedrawing = false;

LRESULT HostProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == kMsgSelection) Log("sel " + std::to_string(w));
    if (msg == kMsgScroll) {
        std::string s = "scroll " + std::to_string(w);
        if (l) {
            const auto* r = reinterpret_cast<const WaveScrollRecord*>(l);
            s += " pos " + std::to_string(r->position) + " page " + std::to_string(r->page);
        }
        Log(s);
    }
    if (msg == kMsgWaveRedrawing && logRedrawing) Log(reinterpret_cast<const WaveFormRecord*>(w) ? "redrawing" : "redrawing ?");
    if (msg == WM_RBUTTONDOWN) Log("right " + std::to_string(GET_X_LPARAM(l)));
    return DefWindowProc(h, msg, w, l);
}

// A key track that answers snapping: 1 ms per sample, 200 pixels for the whole wave.
struct FakeTrack {
    std::vector<VisualKey> keys;
    int cleared = 0;
    double start = -1, end = -1;
} track;

const KeyTrackLink kFakeLink = {
    [](HWND, KeyTrackSnapState* s) {
        s->keys = track.keys.data();
        s->keyCount = int32_t(track.keys.size());
        s->totalTime = 2000;
        s->viewSpan = 2000;
        s->width = 200;
        return true;
    },
    [](HWND) { ++track.cleared; },
    [](HWND, double a, double c) { track.start = a, track.end = c; },
};

VisualKey Key(int32_t time, bool boundary) {
    VisualKey k;
    k.time = time;
    k.tensionFlag = boundary ? 1 : 0;
    return k;
}

class WaveViews : public ::testing::Test {
protected:
    void SetUp() override {
        UseVirtualClock(1000);
        EnsureClass("WaveHost", HostProc);
        ASSERT_TRUE(RegisterWaveFormClasses());
        host = CreateWindowEx(0, "WaveHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
        // The wave form at screen x 20 .. 219 (client x = screen x - 20), y 20 .. 119.
        wave = CreateWindowEx(0, kWaveFormClass, "Wave Form display", WS_CHILD | WS_VISIBLE, 20, 20, 200, 100, host,
                              nullptr, nullptr, nullptr);
        bar = CreateWindowEx(0, kWaveScrollClass, "Wave scroll", WS_CHILD | WS_VISIBLE, 20, 200, 200, 10, host,
                             nullptr, nullptr, reinterpret_cast<void*>(intptr_t(1)));
        samples.assign(4000, 0);  // 2000 silent 16-bit samples
        SetWaveData(wave, samples.data(), uint32_t(samples.size()), 16, 1);
        track = FakeTrack{};
        SetKeyTrackLink(nullptr);
        Pump();
        TakeTrace();
    }
    void TearDown() override {
        SetKeyTrackLink(nullptr);
        if (IsWindow(host)) DestroyWindow(host);
        Pump();
        TakeTrace();
    }
    void Drag(int x0, int x1, int x2, int y = 60) {
        input::ButtonDown(input::Button::Left, x0, y);
        Pump();
        input::MouseMove(x1, y);
        Pump();
        input::ButtonUp(input::Button::Left, x2, y);
        Pump();
    }
    void Advance(DWORD ms) {
        AdvanceClock(ms);
        Pump();
    }
    HWND host = nullptr, wave = nullptr, bar = nullptr;
    std::vector<uint8_t> samples;
};

TEST_F(WaveViews, DragSetsAnchorAndCursor) {
    Drag(70, 120, 170);  // client 50, 100, 150: samples 500, 1000, 1500
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"sel 1", "sel 2", "sel 1"}));
    EXPECT_EQ(GetWaveForm(wave)->anchor, 500);
    EXPECT_EQ(GetWaveForm(wave)->cursor, 1500);
    EXPECT_EQ(GetCapture(), nullptr);
    // Shift extends from the anchor.
    input::KeyDown(VK_SHIFT);
    input::Click(input::Button::Left, 40, 60);
    input::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(GetWaveForm(wave)->anchor, 500);
    EXPECT_EQ(GetWaveForm(wave)->cursor, 200);
}

TEST_F(WaveViews, SelectionEndsSnapToExpressionBoundaries) {
    track.keys = {Key(0, true), Key(1010, true), Key(1100, false), Key(1500, true), Key(2000, true)};
    SetKeyTrackLink(&kFakeLink);
    LinkKeyTrack(wave, host);  // any window: the link answers for it
    const struct {
        int fromX, toX;  // client x
        int32_t anchor, cursor;
        double start, end;
        int cleared;
    } cases[] = {
        // Tolerance: 4 pixels of 10 ms. 1030 lies 20 ms after the boundary at 1010.
        {50, 103, 500, 1010, 500, 1010, 1},
        // 1100 is no boundary and 1060 is beyond reach of 1010: no snap.
        {50, 106, 500, 1060, 500, 1060, 2},
        // Both ends near boundaries: 1490 and 1980 land on 1500 and 2000.
        {149, 198, 1500, 2000, 1500, 2000, 0},
    };
    for (const auto& c : cases) {
        track.cleared = 0;
        Advance(1000);  // no double-click
        Drag(20 + c.fromX, 20 + c.toX, 20 + c.toX);
        EXPECT_EQ(GetWaveForm(wave)->anchor, c.anchor) << c.fromX;
        EXPECT_EQ(GetWaveForm(wave)->cursor, c.cursor) << c.toX;
        EXPECT_DOUBLE_EQ(track.start, c.start);
        EXPECT_DOUBLE_EQ(track.end, c.end);
        EXPECT_EQ(track.cleared > 0, c.cleared > 0) << c.toX;
    }
}

TEST_F(WaveViews, ShortMirroredSelectionCollapses) {
    SetKeyTrackLink(&kFakeLink);
    LinkKeyTrack(wave, host);
    // One sample is 1 ms here; a wave of 4000 samples in 2000 ms makes one sample 0.5 ms.
    samples.assign(8000, 0);
    SetWaveData(wave, samples.data(), uint32_t(samples.size()), 16, 1);
    SetWaveSelection(wave, 1000, 1001, 0);
    ResnapWaveSelection(wave, 0);
    EXPECT_EQ(GetWaveForm(wave)->cursor, 1000);
    EXPECT_DOUBLE_EQ(track.start, 500);
    EXPECT_DOUBLE_EQ(track.end, 500);
    SetWaveSelection(wave, 1000, 1002, 0);  // 1 ms apart: kept
    ResnapWaveSelection(wave, 0);
    EXPECT_EQ(GetWaveForm(wave)->cursor, 1002);
}

TEST_F(WaveViews, DraggingBeyondAnEdgeAutoScrolls) {
    input::ButtonDown(input::Button::Left, 70, 60);
    Pump();
    input::MouseMove(260, 60);  // right of the view
    Pump();
    TakeTrace();
    Advance(49);
    EXPECT_TRUE(TakeTrace().empty());
    Advance(1);  // 50 ms
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"scroll 7"}));
    Advance(100);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"scroll 7"}));
    input::MouseMove(5, 60);  // left of it
    Pump();
    TakeTrace();
    Advance(50);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"scroll 6"}));
    EXPECT_EQ(GetWaveForm(wave)->cursor, 0);
    input::MouseMove(120, 60);  // back inside: the timer stops at its next tick
    Pump();
    Advance(100);
    TakeTrace();
    Advance(500);
    EXPECT_TRUE(TakeTrace().empty());
    input::ButtonUp(input::Button::Left, 120, 60);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"sel 1"}));
}

TEST_F(WaveViews, DoubleClickSelectsTheVisibleRange) {
    SetViewStart(wave, 400, 0);
    SetViewLength(wave, 1000, 1);
    input::Click(input::Button::Left, 70, 60);
    input::Click(input::Button::Left, 70, 60);
    Pump();
    const auto t = TakeTrace();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), "sel 2");
    EXPECT_EQ(GetWaveForm(wave)->anchor, 400);
    EXPECT_EQ(GetWaveForm(wave)->cursor, 1400);
}

TEST_F(WaveViews, DisabledOrEmptyViewsIgnoreTheMouseButPassTheRightButton) {
    SetWaveEnabled(wave, 0);
    Drag(70, 120, 170);
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(GetWaveForm(wave)->cursor, 0);
    SetWaveEnabled(wave, 1);
    SetWaveData(wave, nullptr, 0, 16, 1);
    Drag(70, 120, 170);
    EXPECT_TRUE(TakeTrace().empty());
    input::Click(input::Button::Right, 70, 60);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"right 50"}));
}

TEST_F(WaveViews, NewDataHoldsTheSelectionWithinTheSampleCount) {
    SetViewStart(wave, 1500, 0);
    SetViewLength(wave, 400, 0);
    SetWaveSelection(wave, 1200, 1900, 0);
    // 1000 samples in 2000 bytes: the ends stop at the sample count, not the byte count.
    SetWaveData(wave, samples.data(), 2000, 16, 0);
    const WaveFormRecord* r = GetWaveForm(wave);
    EXPECT_EQ(r->anchor, 1000);
    EXPECT_EQ(r->cursor, 1000);
    EXPECT_EQ(r->viewStart, 600);  // moved back to end at the last sample
    EXPECT_EQ(r->viewLength, 400);
    SetWaveData(wave, samples.data(), 600, 16, 0);  // shorter than the view: shows everything
    EXPECT_EQ(r->viewStart, 0);
    EXPECT_EQ(r->viewLength, 300);
    SelectWhole(wave, 0);
    EXPECT_EQ(r->anchor, 0);
    EXPECT_EQ(r->cursor, 300);
}

TEST_F(WaveViews, PaintShowsTheWaveColourOrTheDarkFill) {
    // A loud square wave fills whole columns; a point cursor marks column 0.
    for (size_t i = 0; i < samples.size(); i += 2) samples[i + 1] = (i / 2) % 2 ? 0x7F : 0x80;
    TakeTrace();
    logRedrawing = true;
    SetWaveColour(wave, kEditorWaveColour, 1);
    logRedrawing = false;
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"redrawing"}));
    MarkDirty(wave);
    Pump();
    PaintPendingNow();
    auto shot = ComposeWindow(host);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->at(20 + 100, 20 + 50) & 0xFFFFFF, 0x53A0EAu);  // ARGB of red 0x53, blue 0xEA
    MoveWindow(wave, 20, 20, 4, 100, TRUE);
    Pump();
    PaintPendingNow();
    shot = ComposeWindow(host);
    EXPECT_EQ(shot->at(22, 50) & 0xFFFFFF, 0x0F0F0Fu);
}

TEST_F(WaveViews, PlayCursorAloneMovesOnScreen) {
    SetPlaying(wave, 1);
    SetPlayPosition(wave, 500, 1);  // a full drawing with the cursor at column 50
    SetPlayPosition(wave, 1000, 0);
    InvalidateRect(wave, nullptr, FALSE);
    UpdateWindow(wave);  // only the cursor moves, to column 100
    PaintPendingNow();
    auto shot = ComposeWindow(host);
    ASSERT_TRUE(shot);
    // The dash starts at the bottom row: yellow on the background.
    EXPECT_EQ(shot->at(20 + 100, 20 + 99) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(shot->at(20 + 50, 20 + 99) & 0xFFFFFF, 0u);
    SetPlaying(wave, 0);
}

// The scroll bar: at screen x 20 .. 219, y 200 .. 209; 2000 samples, page 500.
class WaveScrollBar : public WaveViews {
protected:
    void SetUp() override {
        WaveViews::SetUp();
        SetScrollRange(bar, 0, 2000, 0);
        SetScrollPage(bar, 500, 0);
        SetScrollPosition(bar, 0, 1);
        SetNotifyFlags(bar, 3);
        Pump();
        TakeTrace();
    }
    const WaveScrollRecord& R() { return *GetWaveScroll(bar); }
};

TEST_F(WaveScrollBar, PagingRepeatsUntilTheThumbReachesThePointer) {
    ASSERT_EQ(R().thumbX, 0);
    ASSERT_EQ(R().thumbWidth, 50);
    input::ButtonDown(input::Button::Left, 20 + 120, 205);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"scroll 5 pos 500 page 500"}));
    Advance(499);
    EXPECT_TRUE(TakeTrace().empty());
    Advance(1);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"scroll 5 pos 1000 page 500"}));
    Advance(200);  // the thumb (100 .. 150) now lies under the pointer
    Advance(1000);
    EXPECT_TRUE(TakeTrace().empty());
    input::ButtonUp(input::Button::Left, 20 + 120, 205);
    Pump();
    EXPECT_EQ(R().dragZone, kZoneNone);
    EXPECT_EQ(R().position, 1000);
}

TEST_F(WaveScrollBar, MovingDuringAPagePressPagesAgain) {
    SetScrollPosition(bar, 1500, 1);  // thumb 150 .. 200
    input::ButtonDown(input::Button::Left, 20 + 40, 205);
    Pump();
    input::MouseMove(20 + 41, 205);
    Pump();
    input::MouseMove(20 + 41, 206);  // the same x: nothing more
    Pump();
    input::ButtonUp(input::Button::Left, 20 + 41, 205);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"scroll 1 pos 1000 page 500", "scroll 1 pos 500 page 500"}));
    // A press at x 0 lies in no zone: nothing moves.
    input::ButtonDown(input::Button::Left, 20, 205);
    Pump();
    input::MouseMove(20 + 100, 205);
    Pump();
    input::ButtonUp(input::Button::Left, 20 + 100, 205);
    Pump();
    Advance(1000);
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(R().position, 500);
}

TEST_F(WaveScrollBar, SizingPointerOverTheHandles) {
    SetScrollPosition(bar, 500, 1);  // thumb 50 .. 100, handles 8 pixels wide
    const struct {
        int x;
        const char* shape;
    } cases[] = {{30, "arrow"}, {50, "arrow"}, {53, "size-we"}, {75, "arrow"}, {95, "size-we"}, {120, "arrow"}};
    for (const auto& c : cases) {
        input::MouseMove(20 + c.x, 205);
        Pump();
        EXPECT_EQ(CursorName(GetCursor()), c.shape) << c.x;
    }
    SetScrollRange(bar, 0, 0, 1);  // nothing reacts without a range
    input::MouseMove(20 + 3, 205);
    Pump();
    EXPECT_EQ(CursorName(GetCursor()), "arrow");
}

TEST_F(WaveScrollBar, CommandsAndSteps) {
    const struct {
        const char* name;
        int32_t from;
        void (*act)(HWND);
        int32_t want;
        std::vector<std::string> trace;
    } cases[] = {
        {"page left from 300", 300, [](HWND b) { ScrollCommand(b, 1); }, 0, {"scroll 1 pos 0 page 500"}},
        {"page right", 300, [](HWND b) { ScrollCommand(b, 5); }, 800, {"scroll 5 pos 800 page 500"}},
        {"page right at the end", 1400, [](HWND b) { ScrollCommand(b, 5); }, 1500, {"scroll 5 pos 1500 page 500"}},
        {"home", 900, [](HWND b) { ScrollCommand(b, 6); }, 0, {"scroll 6 pos 0 page 500"}},
        {"end", 900, [](HWND b) { ScrollCommand(b, 7); }, 1500, {"scroll 7 pos 1500 page 500"}},
        {"step right: an eighth of the page", 900, StepRight, 962, {"scroll 3 pos 962 page 500"}},
        {"step left", 900, StepLeft, 838, {"scroll 3 pos 838 page 500"}},
        {"step left at the start: no report", 0, StepLeft, 0, {}},
        {"centre on 1000", 0, [](HWND b) { CenterOn(b, 1000); }, 750, {"scroll 3 pos 750 page 500"}},
        {"centre near the end", 0, [](HWND b) { CenterOn(b, 1900); }, 1500, {"scroll 3 pos 1500 page 500"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetScrollPosition(bar, c.from, 0);
        TakeTrace();
        c.act(bar);
        Pump();
        EXPECT_EQ(R().position, c.want);
        EXPECT_EQ(TakeTrace(), c.trace);
    }
    SetNotifyFlags(bar, 0);
    ScrollCommand(bar, 7);
    EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(WaveScrollBar, EdgeDragsZoomAndThumbDragsScroll) {
    SetScrollPosition(bar, 500, 1);  // thumb 50 .. 100, handles 8 pixels wide
    Pump();
    ASSERT_EQ(R().thumbX, 50);
    // The left edge dragged far right stops 8 pixels left of the right edge.
    Drag(20 + 52, 20 + 190, 20 + 190, 205);
    auto t = TakeTrace();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), "scroll 2 pos 920 page 80");
    EXPECT_EQ(R().thumbX, 92);
    EXPECT_EQ(R().thumbWidth, 8);
    // The right edge dragged out to the bar's end.
    SetScrollPage(bar, 500, 0);
    SetScrollPosition(bar, 500, 1);
    Drag(20 + 97, 20 + 300, 20 + 300, 205);
    t = TakeTrace();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), "scroll 4 pos 500 page 1500");  // at the right end: position = maximum - page
    // The thumb dragged to the far right keeps the position at maximum - page exactly.
    SetScrollRange(bar, 0, 2003, 0);
    SetScrollPage(bar, 500, 0);
    SetScrollPosition(bar, 0, 1);
    Drag(20 + 25, 20 + 250, 20 + 250, 205);
    t = TakeTrace();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), "scroll 3 pos 1503 page 500");
    // Edge drags go unreported without flag 2.
    SetNotifyFlags(bar, 1);
    SetScrollPosition(bar, 0, 1);
    Drag(20 + R().thumbRight - 2, 20 + 150, 20 + 150, 205);
    EXPECT_TRUE(TakeTrace().empty());
}

}  // namespace
