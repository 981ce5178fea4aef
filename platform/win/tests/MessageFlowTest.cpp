// Message flow of the window layer: order of sent and posted messages, queues across
// threads, removal by range, timers on the virtual clock, mouse tracking, capture, the
// modal caption-move loop with its filter, and accelerators.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win/Controls.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;

namespace {

// Logs the messages tests look at by name and answers sent user messages with msg + 1000.
LRESULT TraceProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH || msg == WM_SETTEXT || msg == WM_NCCREATE)
        return DefWindowProc(h, msg, w, l);
    char name[64] = {};
    GetWindowText(h, name, sizeof name);
    switch (msg) {
    case WM_USER + 1:
    case WM_USER + 2:
    case WM_USER + 3:
    case WM_USER + 5:
    case WM_USER + 10: Log(std::string(name) + " user+" + std::to_string(msg - WM_USER)); return msg + 1000;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        Log(std::string(name) + (msg == WM_MOUSEMOVE ? " move " : msg == WM_LBUTTONDOWN ? " down " : msg == WM_LBUTTONUP ? " up " : " dbl ") +
            std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l)));
        return 0;
    case WM_MOUSELEAVE: Log(std::string(name) + " leave"); return 0;
    case WM_CAPTURECHANGED: Log(std::string(name) + " capturechanged"); return 0;
    case WM_SETFOCUS: Log(std::string(name) + " setfocus"); return 0;
    case WM_KILLFOCUS: Log(std::string(name) + " killfocus"); return 0;
    case WM_TIMER: Log(std::string(name) + " timer " + std::to_string(w)); return 0;
    case WM_COMMAND: Log(std::string(name) + " command " + std::to_string(LOWORD(w)) + "/" + std::to_string(HIWORD(w))); return 0;
    case WM_DESTROY: Log(std::string(name) + " destroy"); return 0;
    case WM_NCDESTROY: Log(std::string(name) + " ncdestroy"); return 0;
    case WM_CHAR: Log(std::string(name) + " char " + std::string(1, char(w))); return 0;
    case WM_PAINT: {
        Log(std::string(name) + " paint");
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND: Log(std::string(name) + " erase"); return 1;
    }
    return DefWindowProc(h, msg, w, l);
}

// A panel that shows more of itself when one of its fields takes the focus, and drops the
// mouse input waiting as it shows (a click made during a load must not land on what appears).
LRESULT ClearingPanelProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_COMMAND && HIWORD(w) == EN_SETFOCUS) {
        MSG m;
        while (PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MBUTTONDBLCLK, PM_REMOVE)) {
        }
    }
    return DefWindowProc(h, msg, w, l);
}

class MessageFlow : public ::testing::Test {
protected:
    void SetUp() override {
        UseVirtualClock(1000);
        EnsureClass("TraceWnd", TraceProc, CS_DBLCLKS);
        EnsureClass("TraceWndNoDbl", TraceProc, 0);
        top = CreateWindowEx(0, "TraceWnd", "top", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
        ASSERT_TRUE(top);
        a = CreateWindowEx(0, "TraceWnd", "a", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, HMENU(1), nullptr, nullptr);
        b = CreateWindowEx(0, "TraceWnd", "b", WS_CHILD | WS_VISIBLE, 150, 10, 100, 100, top, HMENU(2), nullptr, nullptr);
        Pump();
        input::MouseMove(0, 0);
        Pump();
        TakeTrace();
    }
    void TearDown() override {
        ReleaseCapture();
        if (IsWindow(top)) DestroyWindow(top);
        Pump();
        TakeTrace();
    }
    HWND top = nullptr, a = nullptr, b = nullptr;
};

TEST_F(MessageFlow, SentMessagesRunBeforeQueuedOnes) {
    PostMessage(a, WM_USER + 1, 0, 0);
    EXPECT_EQ(SendMessage(a, WM_USER + 2, 0, 0), LRESULT(WM_USER + 2 + 1000));
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a user+2"}));
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a user+1"}));
    // Posted messages keep their order, also across windows.
    PostMessage(b, WM_USER + 3, 0, 0);
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b, WM_USER + 2, 0, 0);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"b user+3", "a user+1", "b user+2"}));
}

TEST_F(MessageFlow, PeekRemovesByRangeAndWindow) {
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b, WM_USER + 5, 0, 0);
    PostMessage(a, WM_USER + 10, 0, 0);
    MSG m;
    // Looking does not remove.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 4, WM_USER + 6, PM_NOREMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 5));
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 4, WM_USER + 6, PM_REMOVE));
    EXPECT_EQ(m.hwnd, b);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER + 4, WM_USER + 6, PM_REMOVE));
    // A window filter takes that window's messages (and its children's) only.
    EXPECT_FALSE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, top, WM_USER + 2, WM_USER + 20, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 10));
    ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 1));
    // A mouse range takes mouse input and leaves the rest (panels clear their input so).
    PostMessage(a, WM_USER + 3, 0, 0);
    input::MouseMove(120, 120);
    input::ButtonDown(input::Button::Left, 120, 120);
    while (PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MBUTTONDBLCLK, PM_REMOVE)) {
    }
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a user+3"}));
    input::ButtonUp(input::Button::Left, 120, 120);
    Pump();
    TakeTrace();
}

TEST_F(MessageFlow, QuitComesAfterPostedMessages) {
    PostMessage(a, WM_USER + 1, 0, 0);
    PostQuitMessage(7);
    MSG m;
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, UINT(WM_USER + 1));
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.wParam, 7u);
}

TEST_F(MessageFlow, SendMessageAcrossThreads) {
    // The worker sends to a window of this thread, which answers while it waits in GetMessage.
    std::atomic<LRESULT> got{0};
    std::thread worker([&] {
        got = SendMessage(a, WM_USER + 2, 0, 0);
        PostMessage(a, WM_USER + 1, 0, 0);
    });
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        DispatchMessage(&m);
        if (m.message == WM_USER + 1) break;
    }
    worker.join();
    EXPECT_EQ(got.load(), LRESULT(WM_USER + 2 + 1000));
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a user+2", "a user+1"}));
}

namespace {
HWND g_mainWindow = nullptr;
LRESULT WorkerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_USER + 7) {
        // Sends back to the main thread, which is itself waiting in SendMessage.
        return SendMessage(g_mainWindow, WM_USER + 3, 0, 0) + 1;
    }
    return DefWindowProc(h, msg, w, l);
}
}  // namespace

TEST_F(MessageFlow, NestedSendsBetweenTwoThreadsDoNotBlock) {
    EnsureClass("WorkerWnd", WorkerProc);
    g_mainWindow = a;
    std::atomic<HWND> workerWnd{nullptr};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        HWND w = CreateWindowEx(0, "WorkerWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        workerWnd = w;
        MSG m;
        while (!stop) {
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
            WaitMessage();
        }
        DestroyWindow(w);
    });
    while (!workerWnd) std::this_thread::yield();
    EXPECT_EQ(SendMessage(workerWnd, WM_USER + 7, 0, 0), LRESULT(WM_USER + 3 + 1000 + 1));
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a user+3"}));
    EXPECT_EQ(GetWindowThreadProcessId(workerWnd, nullptr) != GetCurrentThreadId(), true);
    stop = true;
    PostMessage(workerWnd, WM_NULL, 0, 0);
    worker.join();
    // A window whose thread ended is gone; a send to it answers 0.
    EXPECT_FALSE(IsWindow(workerWnd));
    EXPECT_EQ(SendMessage(workerWnd, WM_USER + 7, 0, 0), 0);
}

TEST_F(MessageFlow, PostFromManyThreadsWakesTheLoop) {
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; ++i)
        ts.emplace_back([&] {
            for (int k = 0; k < 50; ++k) PostMessage(a, WM_USER + 1, 0, 0);
        });
    int seen = 0;
    MSG m;
    while (seen < 200 && GetMessage(&m, nullptr, 0, 0) > 0) {
        if (m.message == WM_USER + 1) ++seen;
    }
    for (auto& t : ts) t.join();
    EXPECT_EQ(seen, 200);
}

std::vector<std::string> g_timerProcCalls;
void TimerCallback(HWND, UINT msg, UINT_PTR id, DWORD) { g_timerProcCalls.push_back(std::to_string(msg) + ":" + std::to_string(id)); }

TEST_F(MessageFlow, TimersFollowTheVirtualClock) {
    ASSERT_TRUE(SetTimer(a, 5, 100, nullptr));
    AdvanceClock(99);
    Pump();
    EXPECT_TRUE(TakeTrace().empty());
    AdvanceClock(1);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a timer 5"}));
    // A late timer fires once, not once for every period it missed.
    AdvanceClock(350);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a timer 5"}));
    // Setting the same identifier again restarts it with the new period.
    SetTimer(a, 5, 40, nullptr);
    AdvanceClock(40);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a timer 5"}));
    EXPECT_TRUE(KillTimer(a, 5));
    EXPECT_FALSE(KillTimer(a, 5));
    AdvanceClock(1000);
    Pump();
    EXPECT_TRUE(TakeTrace().empty());
    // A timer procedure runs through DispatchMessage; destroying the window ends its timers.
    g_timerProcCalls.clear();
    SetTimer(b, 9, 10, TimerCallback);
    AdvanceClock(10);
    Pump();
    EXPECT_EQ(g_timerProcCalls, (std::vector<std::string>{std::to_string(WM_TIMER) + ":9"}));
    DestroyWindow(b);
    AdvanceClock(10);
    Pump();
    EXPECT_EQ(g_timerProcCalls.size(), 1u);
}

TEST_F(MessageFlow, ExactlyOneMouseLeave) {
    // Screen: top at (100,100); a at client (10,10)-(110,110); b at (150,10)-(250,110).
    input::MouseMove(120, 120);
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = a;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    input::MouseMove(125, 125);
    input::MouseMove(130, 130);
    input::MouseMove(260, 120);  // over b
    input::MouseMove(265, 120);
    input::MouseMove(700, 700);  // outside every window
    Pump();
    auto t = TakeTrace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "a leave"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "b leave"), 0);
    // The leave follows a's last move and precedes b's first.
    auto leave = std::find(t.begin(), t.end(), "a leave");
    auto bMove = std::find(t.begin(), t.end(), "b move 10,10");
    EXPECT_LT(leave, bMove);
    // Tracking a window the cursor is not over reports the leave at once.
    tme.hwndTrack = b;
    TrackMouseEvent(&tme);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"b leave"}));
}

TEST_F(MessageFlow, CaptureTakesMouseMessagesUntilReleased) {
    SetCapture(a);
    input::MouseMove(260, 120);  // over b: goes to a, in a's client coordinates
    input::ButtonDown(input::Button::Left, 260, 120);
    Pump();
    ReleaseCapture();
    input::ButtonUp(input::Button::Left, 260, 120);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a move 150,10", "a down 150,10", "a capturechanged", "b up 10,10"}));
    // Capture moving to another window tells the first.
    SetCapture(a);
    SetCapture(b);
    EXPECT_EQ(GetCapture(), b);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a capturechanged"}));
}

// Input becomes messages when the loop takes it: a capture set after the events were
// queued but before they are taken still decides where they go.
TEST_F(MessageFlow, InputIsRoutedWhenTaken) {
    input::MouseMove(260, 120);
    SetCapture(a);
    Pump();
    ReleaseCapture();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a move 150,10", "a capturechanged"}));
}

TEST_F(MessageFlow, DoubleClicksNeedTheClassStyle) {
    input::Click(input::Button::Left, 120, 120);
    AdvanceClock(100);
    input::Click(input::Button::Left, 121, 120);
    AdvanceClock(100);
    input::Click(input::Button::Left, 121, 120);  // a third click is a plain click again
    AdvanceClock(600);
    input::Click(input::Button::Left, 121, 120);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a down 10,10", "a up 10,10", "a dbl 11,10", "a up 11,10",
                                                     "a down 11,10", "a up 11,10", "a down 11,10", "a up 11,10"}));
    CreateWindowEx(0, "TraceWndNoDbl", "plain", WS_CHILD | WS_VISIBLE, 10, 150, 50, 30, top, nullptr,
                                nullptr, nullptr);
    Pump();
    TakeTrace();
    input::Click(input::Button::Left, 115, 255);
    input::Click(input::Button::Left, 115, 255);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"plain down 5,5", "plain up 5,5", "plain down 5,5", "plain up 5,5"}));
}

LRESULT TransparentProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_NCHITTEST) return HTTRANSPARENT;
    return TraceProc(h, msg, w, l);
}

TEST_F(MessageFlow, HitTestingHonoursRegionsTransparencyAndDisabledWindows) {
    EnsureClass("ClearWnd", TransparentProc);
    // A region: only the left half of a is part of it.
    SetWindowRgn(a, CreateRectRgn(0, 0, 50, 100), FALSE);
    input::Click(input::Button::Left, 180, 150);  // right half of a: falls to top
    input::Click(input::Button::Left, 115, 150);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"top down 80,50", "top up 80,50", "a down 5,40", "a up 5,40"}));
    // A window that answers HTTRANSPARENT passes the click to what lies beneath.
    HWND clear = CreateWindowEx(0, "ClearWnd", "clear", WS_CHILD | WS_VISIBLE, 150, 10, 100, 100, top, nullptr,
                                nullptr, nullptr);
    SetWindowPos(clear, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Pump();
    TakeTrace();
    input::Click(input::Button::Left, 260, 120);
    Pump();
    AdvanceClock(1000);
    // A disabled child gives its clicks to its parent.
    EnableWindow(b, FALSE);
    input::Click(input::Button::Left, 260, 120);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"b down 10,10", "b up 10,10", "top down 160,20", "top up 160,20"}));
    // Hidden windows are never hit.
    ShowWindow(a, SW_HIDE);
    EXPECT_EQ(WindowFromPoint({115, 150}), top);
}

// Taps (press and release queued together, as a touchpad gives them) from one field into
// another of that panel: the release goes with the input dropped while the press is handled,
// and no capture taken for the press outlives it, so that the next tap and the keys reach the
// field tapped.
TEST_F(MessageFlow, ATapWhoseReleaseIsDroppedWhileItIsHandledLeavesNoCapture) {
    EnsureClass("ClearingPanel", ClearingPanelProc);
    HWND panel = CreateWindowEx(0, "ClearingPanel", "panel", WS_POPUP | WS_VISIBLE, 500, 400, 300, 100, nullptr, nullptr,
                                nullptr, nullptr);
    HWND fields[2];
    for (int i = 0; i < 2; ++i)
        fields[i] = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10 + 140 * i, 10, 100, 20, panel,
                                   HMENU(uintptr_t(1 + i)), nullptr, nullptr);
    Pump();
    for (int round = 0; round < 4; ++round) {
        const int i = round % 2;
        input::Click(input::Button::Left, 500 + 20 + 140 * i, 415);
        Pump();
        EXPECT_EQ(GetFocus(), fields[i]) << round;
        EXPECT_EQ(GetCapture(), nullptr) << round;
        input::KeyDown('A', 'a');
        input::KeyUp('A');
        Pump();
    }
    EXPECT_EQ(GetWindowTextString(fields[0]), "aa");
    EXPECT_EQ(GetWindowTextString(fields[1]), "aa");
    DestroyWindow(panel);
    Pump();
    TakeTrace();
}

TEST_F(MessageFlow, FocusChangesComeInPairs) {
    SetFocus(a);
    TakeTrace();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a killfocus", "b setfocus"}));
    EXPECT_EQ(GetFocus(), b);
    // Disabling the focus window takes the focus away.
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"b killfocus"}));
    EnableWindow(b, TRUE);
}

TEST_F(MessageFlow, KeysReachTheFocusWindowAndAccelerators) {
    SetFocus(a);
    TakeTrace();
    ACCEL accel[] = {{FVIRTKEY | FCONTROL, 'S', 301}, {FVIRTKEY, VK_F5, 302}};
    HACCEL table = CreateAcceleratorTable(accel, 2);
    auto run = [&] {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (TranslateAccelerator(top, table, &m)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    };
    input::KeyPress('S');
    run();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a char s"}));
    input::KeyDown(VK_CONTROL);
    input::KeyPress('S');
    input::KeyUp(VK_CONTROL);
    input::KeyPress(VK_F5);
    run();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"top command 301/1", "top command 302/1"}));
    // Shift+F5 is not in the table.
    input::KeyDown(VK_SHIFT);
    input::KeyPress(VK_F5);
    input::KeyUp(VK_SHIFT);
    run();
    EXPECT_TRUE(TakeTrace().empty());
    DestroyAcceleratorTable(table);
}

std::vector<std::string> g_filtered;
LRESULT RecordingFilter(int code, WPARAM, LPARAM l) {
    const MSG* m = reinterpret_cast<const MSG*>(l);
    g_filtered.push_back(std::to_string(code) + ":" + Hex(m->message));
    if (g_filtered.size() == 1) {
        // Drag the caption while the loop runs: 30 to the right, 20 down, then let go.
        input::MouseMove(235, 125);
        input::ButtonUp(input::Button::Left, 235, 125);
    }
    return m->message == WM_USER + 1;  // consumes these
}

LRESULT CaptionProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_USER + 1) Log("captioned user+1 reached the window");
    if (msg == WM_ENTERSIZEMOVE) PostMessage(h, WM_USER + 1, 0, 0);  // the first message the loop sees
    return DefWindowProc(h, msg, w, l);
}

TEST_F(MessageFlow, CaptionMoveLoopRunsTheMessageFilter) {
    EnsureClass("CaptionWnd", CaptionProc);
    HWND w = CreateWindowEx(0, "CaptionWnd", "captioned", WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 100, 200, 100,
                            nullptr, nullptr, nullptr, nullptr);
    Pump();
    g_filtered.clear();
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, RecordingFilter, nullptr, GetCurrentThreadId());
    input::MouseMove(205, 105);
    input::ButtonDown(input::Button::Left, 205, 105);  // on the caption
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    UnhookWindowsHookEx(hook);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 230);
    EXPECT_EQ(r.top, 120);
    ASSERT_GE(g_filtered.size(), 2u);
    for (const auto& f : g_filtered) EXPECT_EQ(f.substr(0, 2), "3:");  // MSGF_MOVE
    auto t = TakeTrace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "captioned user+1 reached the window"), 0);  // the filter took it
    DestroyWindow(w);
}

LRESULT ValidatingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_PAINT) {
        Log("validating paint");
        ValidateRect(h, nullptr);
        return 0;
    }
    if (msg == WM_NCPAINT) Log("validating ncpaint");
    return DefWindowProc(h, msg, w, l);
}

TEST_F(MessageFlow, ValidatingWithoutBeginPaintEndsThePaint) {
    EnsureClass("ValidatingWnd", ValidatingProc);
    HWND v = CreateWindowEx(0, "ValidatingWnd", "v", WS_CHILD, 5, 5, 20, 20, top, HMENU(9), nullptr, nullptr);
    ShowWindow(v, SW_SHOWNA);
    MSG m;
    for (int i = 0; i < 50 && PeekMessage(&m, v, 0, 0, PM_REMOVE); ++i) DispatchMessage(&m);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"validating paint", "validating ncpaint"}));
    DestroyWindow(v);
}

TEST_F(MessageFlow, DestroyOrderAndPaint) {
    InvalidateRect(a, nullptr, TRUE);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"a paint", "a erase"}));
    Pump();
    EXPECT_TRUE(TakeTrace().empty());
    // Invalidating the parent reaches children unless it clips them.
    InvalidateRect(top, nullptr, FALSE);
    Pump();
    auto t = TakeTrace();
    EXPECT_EQ(t, (std::vector<std::string>{"top paint", "a paint", "b paint"}));
    DestroyWindow(top);
    // The focus leaves first (the window is hidden), then parents before children, and the
    // final message children first.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"top killfocus", "top destroy", "a destroy", "b destroy", "a ncdestroy",
                                                     "b ncdestroy", "top ncdestroy"}));
    EXPECT_FALSE(IsWindow(a));
}

}  // namespace
