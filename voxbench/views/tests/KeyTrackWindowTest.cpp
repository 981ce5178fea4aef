// The key track as a window on the headless presenter with the virtual clock and
// simulated input: selections by click and drag, level drags and their reports to the
// parent, auto-scroll past an edge, the dark fill, and cut and paste over selections made
// with the mouse, which must equal the same edits on times given directly.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/win/Bmp.h"
#include "platform/win/Resources.h"
#include "platform/win/tests/WinTestSupport.h"
#include "voxbench/tests/EditorTestUtil.h"
#include "voxbench/views/KeyTrack.h"
#include "voxbench/views/KeyTrackRecord.h"
#include "voxbench/views/WaveFormView.h"

namespace voxbench::views {
namespace {

using namespace platform::win;
using namespace wintest;
using voxtest::Key;

// Logs WM_USER + 3 and WM_USER + 4 as the message in hex and then wParam, and logs right presses
// with their x. The traces the tests expect, such as "403 1" and "404 7", are these lines.
LRESULT TrackParentProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_USER + 3 || msg == WM_USER + 4) Log(Hex(msg) + " " + std::to_string(w));
    if (msg == WM_RBUTTONDOWN) Log("right " + std::to_string(GET_X_LPARAM(l)));
    return DefWindowProc(h, msg, w, l);
}

// Each test gets a popup parent holding a key track and a wave form below it, linked to each other
// in both directions.
class KeyTrackWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Time moves only when a test calls AdvanceClock, so timers and double-click spacing are
        // under the test's control.
        UseVirtualClock(1000);
        ASSERT_TRUE(RegisterKeyTrackClass());
        EnsureClass("KeyTrackParent", TrackParentProc);
        parent = CreateWindowEx(0, "KeyTrackParent", "host", WS_POPUP | WS_VISIBLE, 0, 0, 600, 300, nullptr, nullptr,
                                nullptr, nullptr);
        // The creation parameter 2 is the same value InitComponent passes when it makes the
        // editor's key view.
        track = CreateWindowEx(0, kKeyTrackClass, "Wave visual", WS_CHILD | WS_VISIBLE, 0, 0, 500, kKeyTrackHeight,
                               parent, nullptr, nullptr, reinterpret_cast<void*>(intptr_t(2)));
        ASSERT_TRUE(track);
        // A null module loads the editor's own pictures; the return value is 1 on success and 0 on
        // refusal.
        ASSERT_EQ(1, LoadExpressionPictures(track, nullptr, 104, 0xFFFFFF));
        // The wave form below it: 1000 ms at 8000 samples a second.
        ASSERT_TRUE(RegisterWaveFormClasses());
        wave = CreateWindowEx(0, kWaveFormClass, "Wave Form display", WS_CHILD | WS_VISIBLE, 0, 130, 500, 100, parent,
                              nullptr, nullptr, nullptr);
        ASSERT_TRUE(wave);
        // 8000 samples over the 1000 ms wave gives 8 samples a millisecond, which is why
        // WaveSelection divides by 8.
        samples = voxtest::Ramp(8000);
        // The length is given in bytes, two per 16-bit sample, for one channel.
        SetWaveData(wave, reinterpret_cast<const uint8_t*>(samples.data()), uint32_t(samples.size() * 2), 16, 1);
        // Both links are needed: a selection made in the track is mirrored to the wave form, and
        // the wave form re-snaps against the track.
        LinkKeyTrack(wave, track);
        LinkWaveForm(track, wave);
        Pump();
        // Discards the messages from creation, so each test's trace starts empty.
        TakeTrace();
    }
    void TearDown() override {
        // Destroying the parent also destroys both child windows; Pump then lets their last
        // messages run before the clock is restored.
        if (IsWindow(parent)) DestroyWindow(parent);
        Pump();
        TakeTrace();
        UseRealClock();
    }
    // 1000 ms over 500 columns: 2 ms a column.
    void Show(std::vector<VisualKey>& keys, double total = 1000) {
        // The track reads and edits the caller's vector in place, as the level-drag test shows, so
        // `keys` must outlive its use. With the whole wave in view, column x stands for 2x ms, so
        // column 103 is 206 ms.
        SetKeys(track, keys.data(), int(keys.size()), total, 0);
        SetTrackViewSpan(track, total, 0);
        SetTrackViewStart(track, 0, 1);
        Pump();
    }
    KeyTrackRecord& R() { return *KeyTrackOf(track); }
    void Click(int x, int y) {
        input::Click(input::Button::Left, x, y);
        Pump();
    }
    // Only one move is sent between press and release, and each step is pumped so the track
    // handles it before the next.
    void Drag(int x0, int y0, int x1, int y1) {
        input::ButtonDown(input::Button::Left, x0, y0);
        Pump();
        input::MouseMove(x1, y1);
        Pump();
        input::ButtonUp(input::Button::Left, x1, y1);
        Pump();
    }
    // The wave form's anchor and cursor in ms.
    std::pair<double, double> WaveSelection() {
        const WaveFormRecord* w = GetWaveForm(wave);
        // Anchor and cursor are sample positions; dividing by 8 converts them to milliseconds.
        return {w->anchor / 8.0, w->cursor / 8.0};
    }
    HWND parent = nullptr, track = nullptr, wave = nullptr;
    std::vector<int16_t> samples;
};

// Expression 4 from 200 to 600 ms between neutral stretches, mouth keys between.
std::vector<VisualKey> RangeKeys() {
    return {Key(0, 0, 128, 1), Key(200, 4, 200, 1), Key(300, 4, 200, 0, 1), Key(500, 4, 200, 0, 1),
            Key(600, 0, 128, 1), Key(900, 0, 128, 0, 1)};
}

// Traced at 2 ms a column: case two, column 181 is 362 ms and the key at 300 ms sits at column
// 150; case three runs from 700 ms (column 350) to 410 ms (column 205); in case four, column 297
// is 594 ms, 3 columns from the boundary at column 300.
TEST_F(KeyTrackWindowTest, ClicksSelectBlocksAndPointsAndDragsExtend) {
    auto keys = RangeKeys();
    Show(keys);
    struct Case {
        int x0, y0, x1, y1;
        double low, high;
        std::vector<std::string> reports;
    } cases[] = {
        // A picture-band click near the boundary at 200 ms selects the block it opens.
        {103, 10, 103, 10, 200, 600, {"403 1", "403 1"}},
        // In the ruler 31 columns from the key at 300 ms: pressed on the key's time,
        // released at the pointer's.
        {181, 40, 181, 40, 300, 362, {"403 1", "403 1"}},
        // A drag in the ruler from 700 ms back to 410 ms.
        {350, 40, 205, 40, 410, 700, {"403 1", "403 2", "403 1"}},
        // A drag ending within four columns of a boundary lands on it.
        {350, 40, 297, 40, 600, 700, {"403 1", "403 2", "403 1"}},
    };
    for (const Case& c : cases) {
        // Spaces each case a second apart, so no click is read as the second half of a
        // double-click.
        AdvanceClock(1000);
        // The same start and end point means a plain click rather than a drag.
        if (c.x0 == c.x1 && c.y0 == c.y1)
            Click(c.x0, c.y0);
        else
            Drag(c.x0, c.y0, c.x1, c.y1);
        EXPECT_DOUBLE_EQ(R().SelectionLow(), c.low) << c.x0 << "->" << c.x1;
        EXPECT_DOUBLE_EQ(R().SelectionHigh(), c.high) << c.x0 << "->" << c.x1;
        EXPECT_EQ(TakeTrace(), c.reports) << c.x0 << "->" << c.x1;
        // The wave form may hold its anchor and cursor in either order, so they are compared
        // through min and max.
        const auto [anchor, cursor] = WaveSelection();
        EXPECT_DOUBLE_EQ(std::min(anchor, cursor), c.low) << "the wave form follows";
        EXPECT_DOUBLE_EQ(std::max(anchor, cursor), c.high) << "the wave form follows";
    }
    // Every case has released the button, so the track must not still hold the capture.
    EXPECT_EQ(GetCapture(), nullptr);
    // The only trace is the parent's log of a right press at x 40, so the track passes the press
    // on and changes no selection.
    input::Click(input::Button::Right, 40, 70);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"right 40"}));
}

// Boundaries at 200 and 212 ms fall at columns 100 and 106, so a click at column 103 lies between
// them.
TEST_F(KeyTrackWindowTest, DoubleClicksZoomOntoASelectedRangeOrSelectTheView) {
    // Boundaries at 200 and 212 ms lie 6 columns apart: one range.
    std::vector<VisualKey> keys = {Key(0, 0, 128, 1), Key(200, 4, 200, 1), Key(212, 5, 200, 1),
                                   Key(300, 5, 200, 0, 1), Key(600, 0, 128, 1)};
    Show(keys);
    AdvanceClock(1000);
    Click(103, 10);
    EXPECT_DOUBLE_EQ(R().SelectionLow(), 200);
    EXPECT_DOUBLE_EQ(R().SelectionHigh(), 212);
    EXPECT_EQ(R().rangeSelected, 1);
    AdvanceClock(1000);
    // Drops the single click's reports, so only the double-click's reports are searched.
    TakeTrace();
    // The two clicks have no clock advance between them, so together they make a double-click.
    input::Click(input::Button::Left, 103, 10);
    input::Click(input::Button::Left, 103, 10);
    Pump();
    auto trace = TakeTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "403 3"), trace.end());
    // On a point: the visible range.
    AdvanceClock(1000);
    // Column 400 in the ruler is 800 ms, well inside the last block, and gives a point selection.
    Click(400, 40);
    ASSERT_TRUE(R().SelectionIsPoint());
    AdvanceClock(1000);
    TakeTrace();
    input::Click(input::Button::Left, 400, 40);
    input::Click(input::Button::Left, 400, 40);
    Pump();
    trace = TakeTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "403 2"), trace.end());
    EXPECT_EQ(std::find(trace.begin(), trace.end(), "403 3"), trace.end());
    EXPECT_DOUBLE_EQ(R().SelectionLow(), 0);
    EXPECT_DOUBLE_EQ(R().SelectionHigh(), 1000);
}

// The level is (122 - y) x 255 / 62 from the bottom: y 60 gives 62 x 255 / 62 = 255, and y 122
// gives 0.
TEST_F(KeyTrackWindowTest, LevelDragSavesUndoOnceThenReportsEachChange) {
    auto keys = RangeKeys();
    Show(keys);
    Click(103, 70);  // the level area at the boundary: its block 200 to 600 ms
    ASSERT_DOUBLE_EQ(R().SelectionLow(), 200);
    ASSERT_DOUBLE_EQ(R().SelectionHigh(), 600);
    TakeTrace();
    // Press inside the selection at y 60 (level 255), drag to the bottom (0) and beyond.
    input::ButtonDown(input::Button::Left, 200, 60);
    Pump();
    // "403 5" appears only on the press; every later change reports "403 4" and then a selection
    // code.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"403 5", "403 4", "403 1"}));
    // Keys 1 to 3, at 200, 300 and 500 ms, are the ones inside the selected block.
    for (int i : {1, 2, 3}) EXPECT_EQ(keys[size_t(i)].expressionLevel, 255) << i;
    input::MouseMove(200, kKeyTrackHeight);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"403 4", "403 2"}));
    for (int i : {1, 2, 3}) EXPECT_EQ(keys[size_t(i)].expressionLevel, 0) << i;
    input::MouseMove(200, 91);  // (122 - 91) x 255 / 62
    Pump();
    input::ButtonUp(input::Button::Left, 200, 91);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"403 4", "403 2", "403 4", "403 1"}));
    // 31 x 255 / 62 is 127.5, and the keys hold 127. Keys outside the block keep their 128.
    for (int i : {1, 2, 3}) EXPECT_EQ(keys[size_t(i)].expressionLevel, 127) << i;
    EXPECT_EQ(keys[0].expressionLevel, 128);
    EXPECT_EQ(keys[4].expressionLevel, 128);
}

// The press at column 300 is 600 ms; the move to x 540 goes past the 500-column right edge.
TEST_F(KeyTrackWindowTest, DraggingPastTheEdgeScrollsEveryHundredMilliseconds) {
    auto keys = RangeKeys();
    Show(keys);
    input::ButtonDown(input::Button::Left, 300, 40);
    Pump();
    input::MouseMove(540, 40);
    Pump();
    TakeTrace();
    AdvanceClock(50);
    Pump();
    // Each scroll step shows as a single WM_USER + 4 report with code 7.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"404 7"}));
    AdvanceClock(100);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"404 7"}));
    input::ButtonUp(input::Button::Left, 540, 40);
    Pump();
    TakeTrace();
    AdvanceClock(200);
    Pump();
    EXPECT_TRUE(TakeTrace().empty()) << "no scrolling once released";
    // The drag past the edge leaves the selection's end at the wave's last millisecond.
    EXPECT_DOUBLE_EQ(R().SelectionHigh(), 1000);
}

// At 100 pixels high the whole track is the dark colour; at 101 pixels the band's top line shows
// at y 0.
TEST_F(KeyTrackWindowTest, ATrackTooLowShowsTheDarkFill) {
    auto keys = RangeKeys();
    Show(keys);
    MoveWindow(track, 0, 0, 500, 100, TRUE);
    // MoveWindow only queues a repaint; invalidating and calling UpdateWindow paints now, before
    // any pixel is read.
    InvalidateRect(track, nullptr, FALSE);
    UpdateWindow(track);
    HDC dc = GetDC(track);
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(15, 15, 15));
    EXPECT_EQ(GetPixel(dc, 250, 80), RGB(15, 15, 15));
    ReleaseDC(track, dc);
    MoveWindow(track, 0, 0, 500, 101, TRUE);
    UpdateWindow(track);
    dc = GetDC(track);
    EXPECT_EQ(GetPixel(dc, 250, 0), RGB(0xF6, 0xF6, 0xF4)) << "the band's top line, index 15";
    ReleaseDC(track, dc);
}

TEST_F(KeyTrackWindowTest, PicturesFromAModulesBitmapOrRefusedWithTheOldOnesKept) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("keytrack"));
    // Two 3 x 3 pictures of one colour, and a strip of 65 colours besides white.
    std::vector<uint8_t> two(6 * 3, 1), many(66, 0);
    for (int i = 1; i <= 65; ++i) many[size_t(i)] = uint8_t(i);
    std::vector<uint32_t> manyColours = {0xFFFFFF};
    // For i up to 65 the bytes are at most 65, 130 and 195, so no byte carries into the next and
    // all 65 colours differ.
    for (int i = 1; i <= 65; ++i) manyColours.push_back(uint32_t(i) * 0x030201);
    ASSERT_TRUE(platform::io::WriteFileAtomically(
        dir.file("two.bmp"), EncodeIndexedBmp(6, 3, two, std::vector<uint32_t>{0xFFFFFF, 0x336699})));
    ASSERT_TRUE(platform::io::WriteFileAtomically(dir.file("many.bmp"), EncodeIndexedBmp(66, 1, many, manyColours)));
    HINSTANCE module = RegisterBuiltinResources("[Bitmaps]\n104=two.bmp\n105=many.bmp\n", dir.path());
    ASSERT_TRUE(module);
    EXPECT_EQ(1, LoadExpressionPictures(track, module, 104, 0xFFFFFF));
    EXPECT_EQ(R().pictures.count(), 2);
    EXPECT_EQ(R().palette.get(32), RGB(0x33, 0x66, 0x99));
    // The refused strip returns 0 and leaves the earlier two pictures and their palette in place.
    EXPECT_EQ(0, LoadExpressionPictures(track, module, 105, 0xFFFFFF));
    EXPECT_EQ(R().pictures.count(), 2) << "the pictures loaded before stay";
    EXPECT_EQ(0, LoadExpressionPictures(track, module, 7, 0xFFFFFF)) << "neither the module nor the editor has it";
    EXPECT_EQ(1, LoadExpressionPictures(track, nullptr, 104, 0xFFFFFF));
    // The editor's own bitmap 104 holds 21 pictures.
    EXPECT_EQ(R().pictures.count(), 21);
}

// At 2 ms a column, play time 350 ms is column 175 and 450 ms is column 225; pixels are read on
// row 1 of the band.
TEST_F(KeyTrackWindowTest, WhilePlayingOnlyThePlayCursorMoves) {
    auto keys = RangeKeys();
    Show(keys);
    const COLORREF band = RGB(212, 208, 200), cursor = RGB(233, 231, 100);  // index 13, and with bit 64
    auto pixel = [&](int x) {
        HDC dc = GetDC(track);
        const COLORREF c = GetPixel(dc, x, 1);
        ReleaseDC(track, dc);
        return c;
    };
    SetTrackPlaying(track, 1);
    EXPECT_EQ(IsTrackPlaying(track), 1);
    SetPlayTime(track, 350, 1);
    EXPECT_EQ(pixel(175), cursor);
    EXPECT_EQ(R().dirty, 0) << "no full drawing while playing";
    SetPlayTime(track, 450, 1);
    EXPECT_EQ(pixel(175), band);
    EXPECT_EQ(pixel(225), cursor);
    SetTrackPlaying(track, 0);
    // Stopping and setting the time to -1 removes the cursor, so column 225 shows the plain band
    // again.
    SetPlayTime(track, -1, 1);
    EXPECT_EQ(pixel(225), band);
}

// Two editors start from the same wave and keys; one takes its selection from mouse clicks and the
// other from times given directly, and every cut and paste must leave both with equal samples and
// keys.
TEST_F(KeyTrackWindowTest, CutAndPasteOverMouseSelectionsEqualTheModel) {
    voxtest::TestEditor byMouse, byTimes;
    for (voxtest::TestEditor* e : {&byMouse, &byTimes}) {
        e->ApplyWindow(nullptr);
        e->SetWave(voxtest::Ramp(8000), 8000);
        e->SetKeys(RangeKeys());
    }
    auto keys = byMouse.Keys();
    Show(keys);
    Click(103, 10);  // the expression range 200 to 600 ms
    byMouse.SetSelection(R().SelectionLow(), R().SelectionHigh());
    byTimes.SetSelection(200, 600);
    ASSERT_EQ(1, byMouse.Cut());
    ASSERT_EQ(1, byTimes.Cut());
    EXPECT_EQ(byMouse.Samples(), byTimes.Samples());
    auto times = [](const std::vector<VisualKey>& ks) {
        std::vector<std::pair<int, int>> out;
        for (const VisualKey& k : ks) out.push_back({k.time, k.expressionIndex});
        return out;
    };
    EXPECT_EQ(times(byMouse.Keys()), times(byTimes.Keys()));

    // Paste at a point picked in the ruler away from every key.
    keys = byMouse.Keys();
    Show(keys, byMouse.TotalTime());
    // The cut removes 400 of the 1000 ms, leaving 600.
    ASSERT_DOUBLE_EQ(byMouse.TotalTime(), 600);
    AdvanceClock(1000);
    // The view now shows 600 ms over 500 columns, 1.2 ms a column, so column 375 is 375 x 1.2 =
    // 450 ms.
    Click(375, 40);  // 450 ms, 42 columns from the nearest key
    ASSERT_DOUBLE_EQ(R().SelectionLow(), 450);
    ASSERT_DOUBLE_EQ(R().SelectionHigh(), 450);
    byMouse.SetSelection(R().SelectionLow(), R().SelectionHigh());
    byTimes.SetSelection(450, 450);
    byMouse.Paste();
    byTimes.Paste();
    EXPECT_EQ(byMouse.Samples(), byTimes.Samples());
    EXPECT_EQ(times(byMouse.Keys()), times(byTimes.Keys()));
    // Pasting the 400 ms back brings the total to 1000 ms again.
    EXPECT_EQ(byMouse.GetTotalTime(), 1000);
}

}  // namespace
}  // namespace voxbench::views
