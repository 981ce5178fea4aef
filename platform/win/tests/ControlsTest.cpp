// Basic controls: buttons, edit limits and selection, progress bars, scroll bars,
// tooltips on the virtual clock, and popup menus with their modal loop.
#include <gtest/gtest.h>

#include "platform/win/Controls.h"
#include "platform/win/Dialog.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;

namespace {

LRESULT ParentProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_COMMAND) Log("command " + std::to_string(LOWORD(w)) + " code " + Hex(HIWORD(w)));
    if (msg == WM_VSCROLL) Log("vscroll " + std::to_string(LOWORD(w)) + " " + std::to_string(HIWORD(w)));
    if (msg == WM_SYSCOMMAND) Log("syscommand " + Hex(unsigned(w)));
    return DefWindowProc(h, msg, w, l);
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        UseVirtualClock(1000);
        EnsureClass("CtlParent", ParentProc);
        parent = CreateWindowEx(0, "CtlParent", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
        Pump();
        TakeTrace();
    }
    void TearDown() override {
        if (IsWindow(parent)) DestroyWindow(parent);
        Pump();
        TakeTrace();
    }
    HWND Make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
        HWND c = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
        Pump();
        TakeTrace();
        return c;
    }
    HWND parent = nullptr;
};

TEST_F(Controls, ButtonsNotifyOnReleaseInside) {
    HWND b = Make("BUTTON", "Go", BS_PUSHBUTTON, 10, 10, 60, 20, 5);
    input::Click(input::Button::Left, 20, 20);
    // Pressed inside, released outside: no click.
    input::ButtonDown(input::Button::Left, 20, 20);
    input::MouseMove(200, 200);
    input::ButtonUp(input::Button::Left, 200, 200);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"command 5 code 0"}));
    HWND check = Make("BUTTON", "Loud", BS_AUTOCHECKBOX, 10, 40, 80, 20, 6);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), LRESULT(BST_UNCHECKED));
    input::Click(input::Button::Left, 15, 50);
    Pump();
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
    // Space on the focused button clicks it; a disabled button ignores BM_CLICK.
    SetFocus(b);
    input::KeyPress(VK_SPACE);
    Pump();
    EnableWindow(b, FALSE);
    SendMessage(b, BM_CLICK, 0, 0);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"command 6 code 0", "command 5 code 0"}));
}

TEST_F(Controls, EditLimitSelectionAndNotifications) {
    HWND e = Make("EDIT", "", WS_BORDER, 10, 10, 120, 20, 7);
    SendMessage(e, EM_LIMITTEXT, 5, 0);
    SetFocus(e);
    TakeTrace();
    for (char c : std::string("ABCDEFG")) input::KeyPress(UINT(c), char(std::tolower(c)));
    Pump();
    EXPECT_EQ(GetWindowTextString(e), "abcde");
    auto t = TakeTrace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "command 7 code 300"), 5);  // EN_CHANGE
    EXPECT_EQ(std::count(t.begin(), t.end(), "command 7 code 501"), 2);  // EN_MAXTEXT
    // Select "bcd" and replace it; the caret follows the new text.
    SendMessage(e, EM_SETSEL, 1, 4);
    DWORD a = 0, b = 0;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 4u);
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XY"));
    EXPECT_EQ(GetWindowTextString(e), "aXYe");
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 3u);
    // Shift+Home selects back to the start; Backspace deletes the selection.
    input::KeyDown(VK_SHIFT);
    input::KeyPress(VK_HOME);
    input::KeyUp(VK_SHIFT);
    input::KeyPress(VK_BACK);
    Pump();
    EXPECT_EQ(GetWindowTextString(e), "e");
    EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
    EXPECT_TRUE(SendMessage(e, EM_UNDO, 0, 0));
    EXPECT_EQ(GetWindowTextString(e), "aXYe");
    // Setting the text is not limited and clears the modified flag.
    SetWindowText(e, "longer than five");
    EXPECT_EQ(GetWindowTextString(e), "longer than five");
    EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
    // Multi-line: lines and their starts; numbers-only refuses letters.
    HWND m = Make("EDIT", "one\r\ntwo\r\nthree", ES_MULTILINE, 10, 40, 120, 60, 8);
    EXPECT_EQ(SendMessage(m, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(m, EM_LINEINDEX, 2, 0), 10);
    EXPECT_EQ(SendMessage(m, EM_LINEFROMCHAR, 6, 0), 1);
    EXPECT_EQ(SendMessage(m, EM_LINELENGTH, 10, 0), 5);
    HWND n = Make("EDIT", "", ES_NUMBER, 10, 110, 60, 20, 9);
    SetFocus(n);
    input::KeyPress('1');
    input::KeyPress('X', 'x');
    input::KeyPress('2');
    Pump();
    EXPECT_EQ(GetWindowTextString(n), "12");
    TakeTrace();
}

TEST_F(Controls, ProgressBar) {
    HWND p = Make(PROGRESS_CLASS, "", 0, 10, 10, 200, 16, 10);
    SendMessage(p, PBM_SETRANGE32, 0, 50);
    EXPECT_EQ(SendMessage(p, PBM_SETPOS, 20, 0), 0);
    EXPECT_EQ(SendMessage(p, PBM_DELTAPOS, 5, 0), 20);
    EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 25);
    SendMessage(p, PBM_SETPOS, 99, 0);  // clamped to the range
    EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 50);
    SendMessage(p, PBM_SETSTEP, 20, 0);
    SendMessage(p, PBM_STEPIT, 0, 0);  // past the end it wraps
    EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 20);
}

TEST_F(Controls, ScrollBarReportsToItsParent) {
    HWND s = Make("SCROLLBAR", "", SBS_VERT, 300, 0, 16, 200, 11);
    SetScrollRange(s, SB_CTL, 0, 10, FALSE);
    SetScrollPos(s, SB_CTL, 3, FALSE);
    EXPECT_EQ(GetScrollPos(s, SB_CTL), 3);
    input::Click(input::Button::Left, 308, 195);  // lower arrow
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"vscroll 1 0", "vscroll 8 0"}));
    EXPECT_EQ(GetScrollPos(s, SB_CTL), 3);  // the program moves it, not the control
    // Drag the thumb to the bottom.
    RECT rc;
    GetWindowRect(s, &rc);
    int thumbY = 16 + (200 - 32 - 16) * 3 / 10 + 4;
    input::ButtonDown(input::Button::Left, 308, thumbY);
    input::MouseMove(308, 199);
    input::ButtonUp(input::Button::Left, 308, 199);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"vscroll 5 10", "vscroll 4 10", "vscroll 8 0"}));
}

TEST_F(Controls, TooltipShowsAfterTheDelayAndPops) {
    HWND b = Make("BUTTON", "Tip", BS_PUSHBUTTON, 10, 10, 60, 20, 12);
    HWND tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                              0, nullptr, nullptr, nullptr, nullptr);
    TOOLINFO ti;
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = parent;
    ti.uId = reinterpret_cast<UINT_PTR>(b);
    ti.lpszText = "Press me";
    ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    auto relayPump = [&] {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
                SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
            DispatchMessage(&m);
        }
    };
    input::MouseMove(20, 20);
    relayPump();
    AdvanceClock(499);
    relayPump();
    EXPECT_FALSE(IsWindowVisible(tip));
    AdvanceClock(1);
    relayPump();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(GetWindowTextString(tip), "Press me");
    AdvanceClock(5000);  // the automatic pop
    relayPump();
    EXPECT_FALSE(IsWindowVisible(tip));
    // Leaving the tool before the delay shows nothing.
    input::MouseMove(200, 200);
    relayPump();
    input::MouseMove(21, 21);
    relayPump();
    input::MouseMove(200, 200);
    relayPump();
    AdvanceClock(1000);
    relayPump();
    EXPECT_FALSE(IsWindowVisible(tip));
    DestroyWindow(tip);
    TakeTrace();
}

int g_menuMessages = 0;
LRESULT MenuKeys(int code, WPARAM, LPARAM l) {
    int& n = g_menuMessages;
    const MSG* m = reinterpret_cast<const MSG*>(l);
    if (code == MSGF_MENU && m->message == WM_NULL && n++ == 0) {
        input::KeyPress(VK_DOWN);
        input::KeyPress(VK_DOWN);
        input::KeyPress(VK_RETURN);
    }
    return 0;
}

TEST_F(Controls, PopupMenuLoopAndSystemMenu) {
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 201, "&Open");
    AppendMenu(menu, MF_STRING | MF_GRAYED, 202, "&Save");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 203, "E&xit");
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    g_menuMessages = 0;
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, MenuKeys, nullptr, 0);
    SetFocus(parent);
    PostMessage(parent, WM_NULL, 0, 0);  // the first message the loop sees
    // Down skips the grayed item and the separator: Open, then Exit.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, parent, nullptr), 203);
    UnhookWindowsHookEx(hook);
    // A click outside cancels.
    static bool clicked;
    clicked = false;
    hook = SetWindowsHookEx(
        WH_MSGFILTER,
        [](int, WPARAM, LPARAM) -> LRESULT {
            if (!clicked) clicked = true, input::Click(input::Button::Left, 390, 290);
            return 0;
        },
        nullptr, 0);
    PostMessage(parent, WM_NULL, 0, 0);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, parent, nullptr), 0);
    UnhookWindowsHookEx(hook);
    DestroyMenu(menu);
    // The system menu's Close reaches the window as WM_SYSCOMMAND.
    HMENU sys = GetSystemMenu(parent, FALSE);
    EXPECT_EQ(GetMenuItemID(sys, 3), SC_CLOSE);
    static bool sent;
    sent = false;
    hook = SetWindowsHookEx(
        WH_MSGFILTER,
        [](int, WPARAM, LPARAM) -> LRESULT {
            if (!sent) sent = true, input::KeyPress('C', 'c');
            return 0;
        },
        nullptr, 0);
    PostMessage(parent, WM_NULL, 0, 0);
    TakeTrace();
    EXPECT_TRUE(TrackPopupMenu(sys, 0, 10, 10, 0, parent, nullptr));
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"syscommand F060"}));
    EXPECT_FALSE(IsWindow(parent));
}

}  // namespace
