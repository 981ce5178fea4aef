// The editor in a host window on the headless presenter: layout by width and style, the
// toolbar's states, the keys, the host window's subclass, zooming, the save-changes
// question, wait cursors, and a host that destroys its window first.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/audio/null/NullAudio.h"
#include "platform/win/Clock.h"
#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "platform/win/User.h"
#include "voxbench/tests/EditorTestUtil.h"
#include "voxbench/playback/WavePlayback.h"
#include "voxbench/views/WaveFormView.h"
#include "voxbench/window/BitmapButton.h"
#include "voxbench/window/EditorMessages.h"

namespace {

using namespace platform::win;
using namespace voxbench::window;
using voxtest::TestEditor;

struct HostLog {
    std::vector<WPARAM> topCommands;
    int hostFocus = 0, hostSizes = 0;
} g_log;

// Records each WM_COMMAND wParam, so the space-key test can check the exact command the editor
// sent to the top window.
LRESULT TopProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_COMMAND) g_log.topCommands.push_back(w);
    return DefWindowProc(h, msg, w, l);
}

// Counts WM_SETFOCUS and WM_SIZE, which shows whether the editor's subclass of the host still
// passes these on to the host's own procedure.
LRESULT HostProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_SETFOCUS) ++g_log.hostFocus;
    if (msg == WM_SIZE) ++g_log.hostSizes;
    return DefWindowProc(h, msg, w, l);
}

// Drains every queued message of the thread; tests call it after input, resizing or destroying
// windows so that the effects are visible before they assert.
void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

// SetUp runs for every test, so a class that already exists is not registered again; wc is zeroed
// after GetClassInfo may have filled it.
void Register(const char* name, WNDPROC proc) {
    WNDCLASS wc;
    if (GetClassInfo(nullptr, name, &wc)) return;
    wc = WNDCLASS{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClass(wc);
}

// A host of its own class that answers the save question and the edit request.
class Host : public TestEditor {
public:
    using CWaveEditor::LayoutComponent;
    int saves = 0;
    std::vector<std::string> cursorsSeen;
    // Always answers 1 and counts the calls, so a test can tell whether the editor asked to save.
    int RequireSave() override {
        ++saves;
        return 1;
    }
    // Records the current cursor's name at each status update; this is how the wait-cursor test
    // sees the cursor while Cut is running.
    void UpdateStatus(YKVISUALINFO*, int, int) override { cursorsSeen.push_back(CursorName(GetCursor())); }
    // Logged, and the play cursors moved as the library does.
    void WordPosition(unsigned long ms) override {
        // Logged first, then passed to the base class so the play cursors move as they do outside
        // the tests.
        TestEditor::WordPosition(ms);
        CWaveEditor::WordPosition(ms);
    }
    void SetStyleBits(int style) { style_ = style; }
    void SetViewRange(int64_t start, int64_t width) {
        viewStart_ = start;
        viewWidth_ = width;
    }
    Selection Sel() const { return selection_; }
    // The comma expression sets both fields.
    void SetPlaying(int on, int selection) { playing_ = on, playingSelection_ = selection; }
    using CWaveEditor::JoinWorker;
    // A worker of the test's own, started as the editor starts its jobs.
    void StartWorker(std::function<void()> job) {
        // Raised before the thread exists and lowered by the thread only after the job returns, so
        // the flag is never false while the job is running.
        workerRunning_ = true;
        worker_ = std::thread([this, job] {
            job();
            workerRunning_ = false;
        });
    }
    void UseAudioBackend(platform::audio::AudioBackend* backend) { playback_->SetAudioBackend(backend); }
    // New data for the views, as a load gives them.
    void RefreshViewsForTest() {
        // The view is reset before the key track is refreshed.
        ResetView();
        RefreshKeyTrack();
    }
};

class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The virtual clock is installed before any window is created, so every timer in the test
        // runs on it.
        UseVirtualClock();
        Register("EditorTestTop", &TopProc);
        Register("EditorTestHost", &HostProc);
        g_log = HostLog{};
        // A 900x400 top window holding a 900x320 host child; the layout tests' widths and heights
        // are based on these sizes.
        top_ = CreateWindowEx(0, "EditorTestTop", "top", WS_POPUP | WS_VISIBLE, 0, 0, 900, 400, nullptr, nullptr,
                              nullptr, nullptr);
        host_ = CreateWindowEx(0, "EditorTestHost", "host", WS_CHILD | WS_VISIBLE, 0, 0, 900, 320, top_, nullptr,
                               nullptr, nullptr);
        // A marker in the host's user-data slot, checked later to prove the editor leaves it
        // alone.
        SetWindowLongPtr(host_, GWLP_USERDATA, 0x5EED);
        editor_ = std::make_unique<Host>();
    }
    void TearDown() override {
        // The editor is destroyed before the windows, so it can undo its subclass while the host
        // still exists; IsWindow covers the test that destroys top_ itself.
        editor_.reset();
        if (IsWindow(top_)) DestroyWindow(top_);
        Pump();
        UseRealClock();
    }
    HWND Apply() {
        HWND w = editor_->ApplyWindow(host_);
        editor_->Show(1);
        Pump();
        return w;
    }
    // Converts the child's screen rectangle to its parent's client coordinates while keeping its
    // size.
    RECT ChildRect(HWND child) const {
        RECT r;
        GetWindowRect(child, &r);
        POINT p{r.left, r.top};
        ScreenToClient(GetParent(child), &p);
        return {p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
    }
    // Modifiers are pressed before the key and released after it in reverse order, then the
    // messages are pumped.
    void Key(UINT vk, bool ctrl = false, bool shift = false) {
        if (ctrl) input::KeyDown(VK_CONTROL);
        if (shift) input::KeyDown(VK_SHIFT);
        input::KeyPress(vk);
        if (shift) input::KeyUp(VK_SHIFT);
        if (ctrl) input::KeyUp(VK_CONTROL);
        Pump();
    }

    HWND top_ = nullptr, host_ = nullptr;
    // Lives for the whole fixture, so every message box shown during a test is answered and
    // recorded.
    voxtest::MessageBoxes boxes_;
    std::unique_ptr<Host> editor_;
};

TEST_F(EditorWindowTest, ApplyWindowMakesTheEditorWindowAndItsParts) {
    HWND w = Apply();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetParent(w), host_);
    EXPECT_EQ(GetClassNameString(w), "YKWaveEditor");
    EXPECT_EQ(editor_->IsInit(), 1);
    RECT rc;
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.right, 900);
    EXPECT_EQ(rc.bottom, 320);
    // Toolbar ids 3 to 9 must each have a button window.
    for (int id = 3; id <= 9; ++id) EXPECT_NE(editor_->GetToolbarButton(id), nullptr) << id;
    EXPECT_EQ(GetParent(editor_->GetToolbarButton(kCmdSave)), editor_->GetToolbarBack());
    // Created: only the record button is enabled.
    EXPECT_TRUE(IsButtonEnabled(editor_->GetToolbarButton(kCmdRecord)));
    EXPECT_FALSE(IsButtonEnabled(editor_->GetToolbarButton(kCmdPlay)));
    // The host keeps its user-data slot.
    EXPECT_EQ(GetWindowLongPtr(host_, GWLP_USERDATA), 0x5EED);
}

TEST_F(EditorWindowTest, LayoutByWidthAndStyle) {
    struct Case {
        int width, style;
        int unzoomX;
        bool scroll, toolbar, play, stop, save;
    };
    // In this table, clearing 0x08 hides the scroll view and clearing 0x10 hides the toolbar. With
    // width 900, unzoom sits at 900-4-29 = 867, zoom-in 58 to its left and save 174 to its left.
    // Width 121 still follows width-33 = 88, while 120 gives 91.
    const Case cases[] = {
        {120, 0x9C, 91, true, true, false, false, false},
        {121, 0x9C, 88, true, true, false, false, false},
        {900, 0x9F, 900 - 4 - 29, true, true, true, false, true},
        {900, 0x94, 900 - 4 - 29, false, true, false, false, false},
        {900, 0x8C, 900 - 4 - 29, true, false, false, false, false},
    };
    Apply();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " 0x" << std::hex << c.style);
        editor_->SetStyle(c.style);
        // The host is resized and the messages are pumped first, so the editor window has the new
        // width before LayoutComponent runs.
        SetWindowPos(host_, nullptr, 0, 0, c.width, 320, SWP_NOZORDER | SWP_NOMOVE);
        Pump();
        editor_->LayoutComponent();
        RECT rc;
        GetClientRect(editor_->GetEditorWindow(), &rc);
        EXPECT_EQ(rc.right, c.width);
        const RECT unzoom = ChildRect(editor_->GetToolbarButton(kCmdUnzoom));
        EXPECT_EQ(unzoom.left, c.unzoomX);
        EXPECT_EQ(unzoom.right - unzoom.left, 29);
        EXPECT_EQ(ChildRect(editor_->GetToolbarButton(kCmdZoomIn)).left, c.unzoomX - 58);
        EXPECT_EQ(ChildRect(editor_->GetToolbarButton(kCmdSave)).left, c.unzoomX - 174);
        EXPECT_EQ(ChildRect(editor_->GetToolbarBack()).top, 320 - 24);
        EXPECT_EQ(IsWindowVisible(editor_->GetToolbarBack()) != 0, c.toolbar);
        EXPECT_EQ(IsWindowVisible(editor_->GetToolbarButton(kCmdRecord)) != 0, c.toolbar);
        EXPECT_EQ(IsWindowVisible(editor_->GetToolbarButton(kCmdPlay)) != 0, c.play);
        EXPECT_EQ(IsWindowVisible(editor_->GetToolbarButton(kCmdStop)) != 0, c.stop);
        EXPECT_EQ(IsWindowVisible(editor_->GetToolbarButton(kCmdSave)) != 0, c.save);
        // The scroll and wave views are checked only when they exist.
        if (HWND scroll = editor_->GetScrollView()) {
            EXPECT_EQ(IsWindowVisible(scroll) != 0, c.scroll);
        }
        if (HWND wave = editor_->GetWaveFormView()) {
            const RECT r = ChildRect(wave);
            EXPECT_EQ(r.top, c.scroll ? 10 : 0);
            // The wave view loses 24 pixels when style bit 16 is set and 122 when bit 4 is set;
            // for 0x9C that gives 320-24-122 = 174.
            const int toolbar = (c.style & 16) ? 24 : 0, keys = (c.style & 4) ? 122 : 0;
            EXPECT_EQ(r.bottom, 320 - toolbar - keys);
        }
    }
}

TEST_F(EditorWindowTest, ButtonStatesFollowTheViewWidth) {
    Apply();
    struct Case {
        int64_t samples, shown;
        bool zoomIn, zoomOut, unzoom, play;
    };
    // The cases show: with no data, only record is enabled; zoom-in is enabled while more than 256
    // samples are shown (257 yes, 200 no); zoom-out and unzoom are enabled only when less than the
    // whole wave is shown; play, stop and save are enabled whenever there is data.
    const Case cases[] = {
        {0, 0, false, false, false, false},
        {8000, 8000, true, false, false, true},
        {8000, 4000, true, true, true, true},
        {8000, 257, true, true, true, true},
        {8000, 200, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samples << " " << c.shown);
        if (c.samples) {
            editor_->SetWave(voxtest::Ramp(size_t(c.samples)), 8000);
        } else {
            editor_->NewFile(0);
        }
        editor_->SetViewRange(0, c.shown);
        // Sent rather than posted, so the states are recomputed before the checks.
        SendMessage(editor_->GetEditorWindow(), kMsgButtonStates, 0, 0);
        EXPECT_TRUE(IsButtonEnabled(editor_->GetToolbarButton(kCmdRecord)));
        EXPECT_EQ(IsButtonEnabled(editor_->GetToolbarButton(kCmdZoomIn)), c.zoomIn);
        EXPECT_EQ(IsButtonEnabled(editor_->GetToolbarButton(kCmdZoomOut)), c.zoomOut);
        EXPECT_EQ(IsButtonEnabled(editor_->GetToolbarButton(kCmdUnzoom)), c.unzoom);
        for (int id : {kCmdPlay, kCmdStop, kCmdSave}) EXPECT_EQ(IsButtonEnabled(editor_->GetToolbarButton(id)), c.play);
    }
}

TEST_F(EditorWindowTest, SpaceAsksTheTopWindowToPlayOrStop) {
    Apply();
    editor_->SetWave(voxtest::Ramp(8000), 8000);
    struct Case {
        int playing, playingSelection;
        bool selection;
        unsigned id;
    };
    // Each case pairs the playing state and whether the selection is a range (100..300) or a point
    // (100..100) with the command id expected in the low word, sent with 1 in the high word.
    const Case cases[] = {{0, 0, false, 507}, {0, 0, true, 511}, {1, 0, true, 508}, {1, 1, false, 523}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        editor_->SetSelection(100, c.selection ? 300 : 100);
        editor_->SetPlaying(c.playing, c.playingSelection);
        g_log.topCommands.clear();
        Key(VK_SPACE);
        ASSERT_EQ(g_log.topCommands.size(), 1u);
        EXPECT_EQ(g_log.topCommands[0], MAKEWPARAM(c.id, 1));
    }
    editor_->SetPlaying(0, 0);
    // Without wave data no key does anything.
    editor_->NewFile(0);
    g_log.topCommands.clear();
    Key(VK_SPACE);
    EXPECT_TRUE(g_log.topCommands.empty());
}

TEST_F(EditorWindowTest, KeysMoveTheCursorAndTheView) {
    Apply();
    editor_->SetWave(voxtest::Ramp(8000), 8000);  // 1000 ms
    // Set twice: the second call needs room for more keys than the first one asked for.
    editor_->SetKeys({VisualKey{}, VisualKey{}});
    std::vector<VisualKey> keys(3);
    keys[0].time = 0, keys[1].time = 400, keys[2].time = 1000;
    editor_->SetKeys(keys);

    Key(VK_HOME);
    EXPECT_EQ(editor_->Sel().waveCursor, 0);
    // From sample 0, Left leaves the time cursor at 1 ms rather than 0.
    Key(VK_LEFT);  // at sample 0 the time stays at 1 ms
    EXPECT_DOUBLE_EQ(editor_->Sel().timeCursor, 1.0);
    Key(VK_RIGHT, true);  // to the next key
    EXPECT_DOUBLE_EQ(editor_->Sel().timeCursor, 400.0);
    EXPECT_DOUBLE_EQ(editor_->Sel().timeAnchor, 400.0);
    Key(VK_RIGHT, true, true);  // extending to the next key
    EXPECT_DOUBLE_EQ(editor_->Sel().timeAnchor, 400.0);
    EXPECT_DOUBLE_EQ(editor_->Sel().timeCursor, 1000.0);
    Key(VK_RIGHT, true);  // on the last key: stays
    EXPECT_DOUBLE_EQ(editor_->Sel().timeCursor, 1000.0);
    Key(VK_END);
    // End places both ends of the wave selection on the last sample, 7999 of 8000.
    EXPECT_EQ(editor_->Sel().waveCursor, 7999);
    EXPECT_EQ(editor_->Sel().waveAnchor, 7999);

    // Page Up moves the view toward the end, Page Down back, Ctrl+Home and Ctrl+End to the ends.
    editor_->SetViewRange(1000, 2000);
    // With a width of 2000, Page Up moves the start from 1000 to 3000 and Page Down moves it back;
    // Ctrl+End gives 8000-2000 = 6000.
    Key(VK_PRIOR);
    EXPECT_EQ(editor_->GetViewStart(), 3000);
    Key(VK_NEXT);
    EXPECT_EQ(editor_->GetViewStart(), 1000);
    Key(VK_END, true);
    EXPECT_EQ(editor_->GetViewStart(), 6000);
    Key(VK_HOME, true);
    EXPECT_EQ(editor_->GetViewStart(), 0);
    // Ctrl+numpad+ zooms in, Ctrl+0 shows everything again.
    Key(VK_ADD, true);
    EXPECT_EQ(editor_->GetViewWidth(), 1500);
    Key('0', true);
    EXPECT_EQ(editor_->GetViewWidth(), 8000);
    Key('A', true);
    EXPECT_EQ(editor_->Sel().waveAnchor, 0);
    EXPECT_EQ(editor_->Sel().waveCursor, 8000);
}

TEST_F(EditorWindowTest, DeleteAndInsertNeedASelection) {
    Apply();
    editor_->SetWave(voxtest::Ramp(8000), 8000);
    std::vector<VisualKey> keys(2);
    keys[1].time = 1000;
    editor_->SetKeys(keys);
    // 200..400 ms of a 1000 ms wave, so a plain Delete leaves 800 ms.
    editor_->SetSelection(200, 400);
    Key(VK_DELETE, true);  // with Ctrl: nothing
    EXPECT_EQ(editor_->GetTotalTime(), 1000);
    Key(VK_DELETE);
    EXPECT_EQ(editor_->GetTotalTime(), 800);
    editor_->SetSelection(100, 100);
    Key(VK_INSERT);  // without a selection: no edit request
    EXPECT_TRUE(std::find(editor_->events.begin(), editor_->events.end(), "RequireEdit") == editor_->events.end());
    editor_->SetSelection(100, 300);
    Key(VK_INSERT);
    EXPECT_FALSE(std::find(editor_->events.begin(), editor_->events.end(), "RequireEdit") == editor_->events.end());
}

TEST_F(EditorWindowTest, HostWindowSizeAndFocusReachTheEditor) {
    HWND w = Apply();
    SetWindowPos(host_, nullptr, 0, 0, 640, 300, SWP_NOZORDER | SWP_NOMOVE);
    Pump();
    RECT rc;
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.right, 640);
    EXPECT_EQ(rc.bottom, 300);
    EXPECT_GT(g_log.hostSizes, 0);  // the host's own procedure still sees its size
    // After the resize, unzoom follows the new width: 640-4-29 = 607.
    EXPECT_EQ(ChildRect(editor_->GetToolbarButton(kCmdUnzoom)).left, 640 - 4 - 29);

    // While the editor is shown, focus given to the host moves on to the editor window, and the
    // host's procedure never sees WM_SETFOCUS; once the editor is hidden, the host keeps the focus
    // and sees it once.
    g_log.hostFocus = 0;
    SetFocus(host_);
    Pump();
    EXPECT_EQ(GetFocus(), w);
    EXPECT_EQ(g_log.hostFocus, 0);
    editor_->Show(0);
    SetFocus(host_);
    Pump();
    EXPECT_EQ(GetFocus(), host_);
    EXPECT_EQ(g_log.hostFocus, 1);

    // The editor's end gives the host its own procedure back.
    editor_.reset();
    g_log.hostFocus = 0;
    // Focus is cleared first so that SetFocus(host_) is a real change and sends WM_SETFOCUS to the
    // host's restored procedure.
    SetFocus(nullptr);
    SetFocus(host_);
    EXPECT_EQ(g_log.hostFocus, 1);
    EXPECT_EQ(GetWindowLongPtr(host_, GWLP_USERDATA), 0x5EED);
}

TEST_F(EditorWindowTest, ZoomKeepsTheViewInsideTheWave) {
    Apply();
    editor_->SetWave(voxtest::Ramp(8000), 8000);
    struct Case {
        const char* op;
        int64_t start, width, anchor, cursor;
        int64_t wantStart, wantWidth;
    };
    // Expected results: zoom-in does not go below 256 samples, keeps the view inside the wave (a
    // 1500-sample view ending at 8000 starts at 6500), zoom-out takes 4000 to 5000 with the start
    // held at 0, and unzoom shows all 8000.
    const Case cases[] = {
        {"in", 0, 300, 100, 100, 0, 256},
        {"in", 0, 256, 100, 100, 0, 256},          // 256 shown: nothing
        {"in", 6000, 2000, 7990, 7990, 6500, 1500},  // near the end
        {"out", 0, 8000, 0, 0, 0, 8000},           // everything shown: nothing
        {"out", 100, 4000, 0, 0, 0, 5000},
        {"unzoom", 100, 400, 0, 0, 0, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << " " << c.start << "+" << c.width);
        editor_->SetViewRange(c.start, c.width);
        // The selection is given as times, converted from sample positions.
        editor_->SetSelection(editor_->DataToTime(int(c.anchor)), editor_->DataToTime(int(c.cursor)));
        if (std::string(c.op) == "in") editor_->ZoomIn();
        if (std::string(c.op) == "out") editor_->ZoomOut();
        if (std::string(c.op) == "unzoom") editor_->UnZoom();
        EXPECT_EQ(editor_->GetViewStart(), c.wantStart);
        EXPECT_EQ(editor_->GetViewWidth(), c.wantWidth);
    }
}

TEST_F(EditorWindowTest, SaveChangesQuestionAndWaitCursor) {
    Apply();
    editor_->SetWave(voxtest::Ramp(8000), 8000);
    std::vector<VisualKey> keys(2);
    keys[1].time = 1000;
    editor_->SetKeys(keys);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    editor_->SetSelection(200, 400);
    editor_->cursorsSeen.clear();
    // The arrow cursor was set before the cut; during the cut the status shows the wait cursor,
    // and afterwards the arrow is back.
    ASSERT_EQ(editor_->Cut(), 1);
    ASSERT_FALSE(editor_->cursorsSeen.empty());
    EXPECT_EQ(editor_->cursorsSeen.back(), "wait");
    EXPECT_EQ(CursorName(GetCursor()), "arrow");
    // Changed content and a window: New asks first; Yes saves.
    ASSERT_EQ(editor_->IsChanged(), 1);
    // The box is a Yes/No kind, so the responder answers Yes: RequireSave runs once, then the
    // content is cleared.
    EXPECT_EQ(editor_->NewFile(1), 1);
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_EQ(editor_->saves, 1);
    EXPECT_EQ(editor_->IsWaveData(), 0);
}

TEST_F(EditorWindowTest, HostDestroyingItsWindowFirstLeavesAWindowlessEditor) {
    Apply();
    editor_->SetWave(voxtest::Ramp(8000), 8000);
    std::vector<VisualKey> keys(2);
    keys[1].time = 1000;
    editor_->SetKeys(keys);
    // Destroying the top window also destroys the host child and, with it, the editor window.
    DestroyWindow(top_);
    Pump();
    EXPECT_EQ(editor_->GetEditorWindow(), nullptr);
    EXPECT_EQ(editor_->IsInit(), 1);
    // Without a window the editor still edits: cutting 100..300 ms leaves 800 ms. By the time
    // PlayAll returns, the events run from AudioStart to AudioStop.
    editor_->SetSelection(100, 300);
    EXPECT_EQ(editor_->Cut(), 1);
    EXPECT_EQ(editor_->GetTotalTime(), 800);
    editor_->events.clear();
    EXPECT_EQ(editor_->PlayAll(0), 1);
    EXPECT_EQ(editor_->events.front(), "AudioStart");
    EXPECT_EQ(editor_->events.back(), "AudioStop");
}

}  // namespace

namespace {

// Selections made with the mouse in the wave form and in the key track drive the same
// edits as the core's selections: the content after cut, paste and undo equals that of a
// windowless editor given the same times.
TEST_F(EditorWindowTest, EditsThroughMouseSelectionsEqualTheCoresModel) {
    Apply();
    // A windowless editor used as the model; every step is done on both editors and their contents
    // are then compared.
    Host model;
    model.ApplyWindow(nullptr);
    std::vector<VisualKey> keys(4);
    keys[0].time = 0, keys[1].time = 300, keys[2].time = 700, keys[3].time = 1000;
    for (auto* e : {static_cast<Host*>(editor_.get()), &model}) {
        e->SetWave(voxtest::Ramp(8000, 13), 8000);
        e->SetKeys(keys);
    }
    editor_->RefreshViewsForTest();
    HWND wave = editor_->GetWaveFormView();
    ASSERT_NE(wave, nullptr);
    // Presses at y 40 in the wave view's client area, then moves through the midpoint before
    // releasing, so the view sees a drag and not a click.
    auto drag = [&](int x0, int x1) {
        POINT a{x0, 40}, b{x1, 40};
        ClientToScreen(wave, &a);
        ClientToScreen(wave, &b);
        input::MouseMove(a.x, a.y);
        input::ButtonDown(input::Button::Left, a.x, a.y);
        input::MouseMove((a.x + b.x) / 2, b.y);
        input::MouseMove(b.x, b.y);
        input::ButtonUp(input::Button::Left, b.x, b.y);
        Pump();
    };
    auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(editor_->GetTotalTime(), model.GetTotalTime());
        EXPECT_TRUE(editor_->Samples() == model.Samples());
        ASSERT_EQ(editor_->GetKeyCount(), model.GetKeyCount());
        for (int i = 0; i < model.GetKeyCount(); ++i) EXPECT_EQ(editor_->GetKeys()[i].time, model.GetKeys()[i].time) << i;
    };
    // Copies the mouse-made selection's times to the model, so both editors edit the same range.
    auto follow = [&] { model.SetSelection(editor_->SelectionStart(), editor_->SelectionEnd()); };

    drag(100, 400);  // 889 to 3556 samples of 8000 over 900 pixels
    // x=100 of 900 pixels over 8000 samples is about 889 samples, or 111.1 ms at 8000 Hz; x=400
    // gives about 444.4 ms.
    EXPECT_NEAR(editor_->SelectionStart(), 111.1, 0.2);
    EXPECT_NEAR(editor_->SelectionEnd(), 444.4, 0.2);
    EXPECT_EQ(editor_->IsWaveSelection(), 1);
    follow();
    ASSERT_EQ(editor_->Cut(), 1);
    ASSERT_EQ(model.Cut(), 1);
    same("cut");

    drag(500, 500);  // a point: paste there
    follow();
    editor_->Paste();
    model.Paste();
    same("paste");

    // Both editors get the same sequence of Undo calls, so their contents must match after each
    // call.
    editor_->Undo();
    model.Undo();
    same("undo");
    editor_->Undo();
    model.Undo();
    same("redo");
}

}  // namespace

namespace {

// A wave that becomes the content gets boundary keys at 0 and at its end, with or without
// lip-sync and with or without a window, so that it always plays.
TEST_F(EditorWindowTest, ImportedWaveGetsEndKeysInAWindow) {
    voxtest::DataRoot root;
    // 4000 samples at 8000 Hz make 500 ms, so the end key is expected at 500 with tensionFlag set.
    const std::string wav = voxtest::WriteWav(root.file("tone.wav"), platform::wave::MakePcmFormat(8000, 16, 1),
                                              voxtest::Bytes(voxtest::Ramp(4000)));
    Host headless;
    headless.ApplyWindow(nullptr);
    ASSERT_EQ(headless.ImportWave(wav.c_str(), nullptr, 0), 0);
    EXPECT_EQ(headless.GetKeyCount(), 2);

    Apply();
    ASSERT_EQ(editor_->ImportWave(wav.c_str(), nullptr, 0), 0);
    ASSERT_EQ(editor_->GetKeyCount(), 2);
    EXPECT_EQ(editor_->GetKeys()[0].time, 0);
    EXPECT_EQ(editor_->GetKeys()[1].time, 500);
    EXPECT_EQ(editor_->GetKeys()[1].tensionFlag, 1);
}

}  // namespace

namespace {

// Playback from the editor window on the null device, the device and the window layer on
// one virtual clock.
class EditorTransportTest : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        // The style is set before Apply; the layout table shows that 0x9F has the play button
        // visible.
        editor_->SetStyle(0x9F);
        Apply();
        editor_->UseAudioBackend(&backend_);
        editor_->SetWave(voxtest::Ramp(8000), 8000);  // 1000 ms
        std::vector<VisualKey> keys(3);
        keys[0].time = 0, keys[1].time = 500, keys[2].time = 1000;
        editor_->SetKeys(keys);
        editor_->events.clear();
    }
    // Steps 1 ms at a time, advancing the window layer's clock and the audio test clock together
    // and pumping after each step, so timers and buffer completions interleave as if on one clock.
    void Advance(int ms) {
        for (int i = 0; i < ms; ++i) {
            AdvanceClock(1);
            clock_->Advance(1);
            Pump();
        }
    }
    bool Shown(int id) const { return IsWindowVisible(editor_->GetToolbarButton(id)) != 0; }

    // Declared before backend_ because members are initialized in declaration order and backend_
    // is built from clock_.
    std::shared_ptr<platform::audio::TestClock> clock_ = std::make_shared<platform::audio::TestClock>();
    platform::audio::NullAudioBackend backend_{clock_};
};

TEST_F(EditorTransportTest, PlayAllRunsToTheEndAndTheStopButtonSwapsBack) {
    ASSERT_EQ(editor_->PlayAll(0), 1);
    EXPECT_EQ(editor_->IsPlayAll(), 1);
    EXPECT_TRUE(Shown(kCmdStop));
    EXPECT_FALSE(Shown(kCmdPlay));
    // 1200 ms passes the 1000 ms wave, so the run has ended and the buttons are swapped back.
    Advance(1200);
    EXPECT_EQ(editor_->IsPlayAll(), 0);
    EXPECT_TRUE(Shown(kCmdPlay));
    EXPECT_FALSE(Shown(kCmdStop));
    const std::vector<std::string> visuals = [&] {
        std::vector<std::string> v;
        for (const auto& e : editor_->events)
            if (e.rfind("Visual", 0) == 0) v.push_back(e);
        return v;
    }();
    // The first buffer's key is not announced; each later one as its buffer starts.
    EXPECT_EQ(visuals, (std::vector<std::string>{"Visual 500"}));
    EXPECT_EQ(editor_->events.front(), "AudioStart");
    EXPECT_EQ(editor_->events.back(), "AudioStop");
}

TEST_F(EditorTransportTest, StopSwapsTheButtonsBackAndEndsTheRun) {
    ASSERT_EQ(editor_->PlayAll(0), 1);
    // Stopped 100 ms into the run; Stop returns 0 and AudioStop is the last event at once, before
    // the outstanding buffers come back.
    Advance(100);
    EXPECT_EQ(editor_->Stop(), 0);
    EXPECT_EQ(editor_->IsPlayAll(), 0);
    EXPECT_TRUE(Shown(kCmdPlay));
    EXPECT_FALSE(Shown(kCmdStop));
    EXPECT_EQ(editor_->events.back(), "AudioStop");
    editor_->events.clear();
    Advance(1200);  // the buffers come back: no key is announced and the buttons stay
    EXPECT_EQ(std::count_if(editor_->events.begin(), editor_->events.end(),
                            [](const std::string& e) { return e.rfind("Visual", 0) == 0; }),
              0);
    EXPECT_EQ(editor_->IsPlayAll(), 0);
    EXPECT_TRUE(Shown(kCmdPlay));
}

TEST_F(EditorTransportTest, PlaySectionFromTheVeryEndEndsAtOnce) {
    editor_->SetSelection(1000, 1000);
    editor_->events.clear();
    // A point at 1000 ms is the very end: PlaySection returns 0, no play is running, and the only
    // event is AudioStop.
    EXPECT_EQ(editor_->PlaySection(), 0);
    EXPECT_EQ(editor_->IsPlaySelection(), 0);
    EXPECT_EQ(editor_->events, (std::vector<std::string>{"AudioStop"}));
}

TEST_F(EditorTransportTest, PlaySectionFromAPointPlaysToTheEnd) {
    editor_->SetSelection(400, 400);
    editor_->events.clear();
    EXPECT_EQ(editor_->PlaySection(), 0);
    EXPECT_EQ(editor_->IsPlaySelection(), 1);
    EXPECT_FALSE(Shown(kCmdStop)) << "a selection's play leaves the buttons";
    // 800 ms covers the 600 ms from 400 ms to the end, passing the key at 500.
    Advance(800);
    EXPECT_EQ(editor_->IsPlaySelection(), 0);
    EXPECT_NE(std::find(editor_->events.begin(), editor_->events.end(), "Visual 500"), editor_->events.end());
    EXPECT_EQ(editor_->events.back(), "AudioStop");
}

TEST_F(EditorTransportTest, PlayCursorFollowsUnlessMuted) {
    const auto* wave = voxbench::views::GetWaveForm(editor_->GetWaveFormView());
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(editor_->PlayAll(0), 1);
    Advance(600);
    // 500 ms at 8000 Hz is sample 4000. The further 700 ms lets the run finish before the muted
    // play starts.
    EXPECT_EQ(wave->playPosition, 4000) << "at the key of 500 ms";
    Advance(700);
    ASSERT_EQ(editor_->PlayAll(1), 1);
    const int32_t before = wave->playPosition;
    Advance(600);
    EXPECT_EQ(wave->playPosition, before) << "a muted play leaves the cursors";
    Advance(700);
}

}  // namespace

namespace {

// What the views report to the editor window: a level about to change saves the undo
// state, a changed level marks the content changed, a drag beyond an edge steps the view
// by an eighth of its width.
TEST_F(EditorWindowTest, ViewReportsReachTheEditor) {
    HWND w = Apply();
    editor_->SetWave(voxtest::Ramp(8000), 8000);
    std::vector<VisualKey> keys(2);
    keys[1].time = 1000;
    editor_->SetKeys(keys);
    ASSERT_EQ(editor_->CouldUndo(), 0);
    // The view event is sent synchronously: a level about to change makes undo possible, and a
    // changed level marks the content changed.
    SendMessage(w, kMsgViewEvent, kEventLevelAboutToChange, 0);
    EXPECT_EQ(editor_->CouldUndo(), 1);
    ASSERT_EQ(editor_->IsChanged(), 0);
    SendMessage(w, kMsgViewEvent, kEventLevelChanged, 0);
    EXPECT_EQ(editor_->IsChanged(), 1);

    // With a width of 1600, each scroll step is an eighth, 200 samples: 1600 to 1800, then two
    // steps back to 1400. From 0, a step back stays at 0.
    editor_->SetViewRange(1600, 1600);
    SendMessage(w, kMsgScroll, 7, 0);
    EXPECT_EQ(editor_->GetViewStart(), 1800);
    SendMessage(w, kMsgScroll, 6, 0);
    SendMessage(w, kMsgScroll, 6, 0);
    EXPECT_EQ(editor_->GetViewStart(), 1400);
    editor_->SetViewRange(0, 1600);
    SendMessage(w, kMsgScroll, 6, 0);
    EXPECT_EQ(editor_->GetViewStart(), 0) << "held at the start";
}

}  // namespace

namespace {

// The window's thread waiting for a worker still answers what the worker sends it.
TEST_F(EditorWindowTest, WaitingForAWorkerAnswersItsSentMessages) {
    HWND w = Apply();
    std::atomic<bool> answered{false};
    // The worker sends to the window with a 3000 ms timeout; unless the thread waiting in
    // JoinWorker handles sent messages, the send times out and answered stays false.
    editor_->StartWorker([w, &answered] {
        LRESULT result = 0;
        answered = SendMessageTimeout(w, kMsgButtonStates, 0, 0, 3000, &result) != 0;
    });
    editor_->JoinWorker();
    EXPECT_TRUE(answered);
}

}  // namespace
