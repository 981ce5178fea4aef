// The host's key and mouse rules: F1, Alt+F4, the system-menu double click at 350 and
// 351 ms, arrows to panel windows, accelerators only while the host is in front.
#include <gtest/gtest.h>

#include "mainapp/HostMessageFilter.h"
#include "platform/win/User.h"
#include "platform/win/WinKeys.h"
#include "platform/win/WinMessages.h"

using namespace mainapp;
namespace win = platform::win;

namespace {

// Fake host state that the hooks read, plus counters that the hooks bump, so each case can check
// exactly which effects fired.
struct World {
    bool page = true;
    bool front = true;
    bool hasTable = true;
    win::DWORD now = 5000;
    win::POINT cursor{10, 20};
    int help = 0, close = 0, exits = 0, translated = 0, sentToPanel = 0;

    FilterHooks Hooks() {
        FilterHooks h;
        h.hasCurrentPage = [this] { return page; };
        // Arbitrary non-null handle values, returned only while hasTable is set.
        h.acceleratorWindow = [this] { return hasTable ? reinterpret_cast<win::HWND>(uintptr_t(0x10)) : nullptr; };
        h.acceleratorTable = [this] { return hasTable ? reinterpret_cast<win::HACCEL>(uintptr_t(0x20)) : nullptr; };
        h.openHelp = [this] { ++help; };
        h.clickClose = [this] { ++close; };
        h.postExit = [this] { ++exits; };
        h.hostInFront = [this] { return front; };
        h.now = [this] { return now; };
        h.cursor = [this] { return cursor; };
        // Counts each translation and reports it as done (the comma operator yields 1).
        h.translate = [this](win::HWND, win::HACCEL, win::MSG*) { return ++translated, 1; };
        h.sendToPanel = [this](const win::MSG&) { ++sentToPanel; };
        return h;
    }
};

win::MSG Message(win::UINT message, win::WPARAM w = 0) {
    win::MSG m{};
    m.message = message;
    m.wParam = w;
    return m;
}

// After the note at time 5000, a left press at the same point within 350 ms posts exit: 5350
// passes and 5351 fails. Moving one pixel fails. A double click counts. A right press neither ends
// nor is checked for clearing the note.
TEST(HostFilter, SystemMenuDoubleClickWithin350Ms) {
    struct Case {
        win::DWORD after;
        win::POINT at;
        win::UINT message;
        bool ends;
    };
    const Case cases[] = {
        {0, {10, 20}, win::WM_LBUTTONDOWN, true},     {350, {10, 20}, win::WM_LBUTTONDOWN, true},
        {351, {10, 20}, win::WM_LBUTTONDOWN, false},  {200, {11, 20}, win::WM_LBUTTONDOWN, false},
        {200, {10, 20}, win::WM_LBUTTONDBLCLK, true}, {200, {10, 20}, win::WM_RBUTTONDOWN, false},
    };
    for (const Case& c : cases) {
        World w;
        HostMessageFilter f(w.Hooks());
        // Records the current fake time, before the case moves the clock forward by after.
        f.NoteSystemMenu();
        w.now += c.after;
        w.cursor = c.at;
        win::MSG m = Message(c.message);
        EXPECT_EQ(f.Filter(m), c.ends) << c.after;
        EXPECT_EQ(w.exits, c.ends ? 1 : 0) << c.after;
        if (c.message != win::WM_RBUTTONDOWN) {
            // Any left press or double click clears the note, whether or not it ended the program.
            EXPECT_EQ(f.systemMenuTime(), 0u) << "a press clears the note";
        }
    }
    // Without a note a click is the page's.
    World w;
    HostMessageFilter f(w.Hooks());
    win::MSG m = Message(win::WM_LBUTTONDOWN);
    EXPECT_FALSE(f.Filter(m));
    EXPECT_EQ(w.exits, 0);
}

// PreTranslate runs first, and Filter runs only when PreTranslate did not use the message. F1 acts
// on release in PreTranslate. Alt+F4 arrives as WM_SYSKEYDOWN and clicks close. Accelerators are
// translated only with a table and the host in front, including WM_SYSCHAR.
TEST(HostFilter, KeysWhileAPageIsCurrent) {
    struct Case {
        const char* what;
        bool page, front, hasTable;
        win::UINT message;
        win::WPARAM key;
        bool preUsed, filterUsed;
        int help, close, translated;
    };
    const Case cases[] = {
        {"F1 released", true, true, true, win::WM_KEYUP, win::VK_F1, true, false, 1, 0, 0},
        {"F1 without a page", false, true, true, win::WM_KEYUP, win::VK_F1, false, false, 0, 0, 0},
        {"Alt+F4", true, true, true, win::WM_SYSKEYDOWN, win::VK_F4, false, true, 0, 1, 0},
        {"Alt+F4 without a page", false, true, true, win::WM_SYSKEYDOWN, win::VK_F4, false, false, 0, 0, 0},
        {"accelerator in front", true, true, true, win::WM_KEYDOWN, 'S', false, true, 0, 0, 1},
        {"accelerator behind", true, false, true, win::WM_KEYDOWN, 'S', false, false, 0, 0, 0},
        {"no table", true, true, false, win::WM_CHAR, 's', false, false, 0, 0, 0},
        {"system character", true, true, true, win::WM_SYSCHAR, 's', false, true, 0, 0, 1},
        {"mouse move is nobody's", true, true, true, win::WM_MOUSEMOVE, 0, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        World w;
        // Comma-separated assignments set up this case's world.
        w.page = c.page, w.front = c.front, w.hasTable = c.hasTable;
        HostMessageFilter f(w.Hooks());
        win::MSG m = Message(c.message, c.key);
        const bool pre = f.PreTranslate(m);
        EXPECT_EQ(pre, c.preUsed) << c.what;
        if (!pre) {
            EXPECT_EQ(f.Filter(m), c.filterUsed) << c.what;
        }
        EXPECT_EQ(w.help, c.help) << c.what;
        EXPECT_EQ(w.close, c.close) << c.what;
        EXPECT_EQ(w.translated, c.translated) << c.what;
    }
}

// Arrow keys aimed at a CntWindow are forwarded to the panel. The same keys aimed at a window of
// another class are not.
TEST(HostFilter, ArrowsReachPanelWindowsOnly) {
    win::WNDCLASS wc;
    for (const char* name : {"CntWindow", "QvOtherWindow"}) {
        // Skips a class that is already registered, so the test can run more than once in one
        // process.
        if (win::GetClassInfo(nullptr, name, &wc)) continue;
        wc = win::WNDCLASS{};
        wc.lpfnWndProc = win::DefWindowProc;
        wc.lpszClassName = name;
        ASSERT_NE(win::RegisterClass(wc), 0);
    }
    win::HWND panel = win::CreateWindowEx(0, "CntWindow", "", win::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                          nullptr);
    win::HWND other = win::CreateWindowEx(0, "QvOtherWindow", "", win::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                          nullptr, nullptr);
    World w;
    HostMessageFilter f(w.Hooks());
    for (win::WPARAM key : {win::VK_LEFT, win::VK_UP, win::VK_RIGHT, win::VK_DOWN}) {
        win::MSG m = Message(win::WM_KEYDOWN, key);
        m.hwnd = panel;
        EXPECT_FALSE(f.PreTranslate(m));  // also goes on its ordinary way
        m.hwnd = other;
        f.PreTranslate(m);
    }
    // Four sends, one per arrow to the panel window, and none from the other window.
    EXPECT_EQ(w.sentToPanel, 4);
    win::DestroyWindow(panel);
    win::DestroyWindow(other);
}

}  // namespace
