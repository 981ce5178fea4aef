// Files dropped on windows: which window receives WM_DROPFILES, the drop point, and reading
// the names back through the handle.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/Drop.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;

namespace {

// Tests of dropping files on windows. input::DropFiles simulates a drop at a screen point and
// reports whether a WM_DROPFILES was posted; Pump delivers it, and DropProc stores the handle and
// the receiving window in lastDrop and lastDropWindow. The fixture builds windows that accept
// files, through WS_EX_ACCEPTFILES or DragAcceptFiles, next to ones that do not. Tests check which
// window gets the drop, where the point falls in its client area, and what DragQueryFile returns.
// Each handle that arrives is released with DragFinish, and afterwards the tests expect every
// query on it to fail.
HDROP lastDrop = nullptr;
HWND lastDropWindow = nullptr;

// The procedure does not call DragFinish, so the handle stays alive for the test to query.
LRESULT DropProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_DROPFILES) {
        lastDrop = reinterpret_cast<HDROP>(w);
        lastDropWindow = h;
        return 0;
    }
    return DefWindowProc(h, msg, w, l);
}

class Drop : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureClass("DropWnd", DropProc);
        // top (accepts) at 100,100 300x200 holding `inner` (does not accept) at 10,10 and
        // `own` (accepts itself) at 150,10; `other` at 500,100 accepts nothing.
        top = CreateWindowEx(WS_EX_ACCEPTFILES, "DropWnd", "top", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
        inner = CreateWindowEx(0, "DropWnd", "inner", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, HMENU(1), nullptr,
                               nullptr);
        own = CreateWindowEx(0, "DropWnd", "own", WS_CHILD | WS_VISIBLE, 150, 10, 100, 100, top, HMENU(2), nullptr,
                             nullptr);
        DragAcceptFiles(own, TRUE);
        other = CreateWindowEx(0, "DropWnd", "other", WS_POPUP | WS_VISIBLE, 500, 100, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
        Pump();
        lastDrop = nullptr;
        lastDropWindow = nullptr;
    }
    void TearDown() override {
        // Releases a handle left over when an assertion stopped a test before its own DragFinish.
        if (lastDrop) DragFinish(lastDrop);
        DestroyWindow(top);
        DestroyWindow(other);
        Pump();
    }
    HWND top = nullptr, inner = nullptr, own = nullptr, other = nullptr;
};

TEST_F(Drop, GoesToTheNearestWindowThatAcceptsFiles) {
    struct Case {
        const char* what;
        int x, y;
        HWND expected;  // NULL: no window gets it
        POINT client;
    };
    // x and y are screen points, while client is relative to the window that receives the drop.
    // (130,130) lies on inner, which covers screen 110..210, but inner does not accept files, so
    // top receives it at (130-100, 130-100) = (30,30). (260,120) lies on own, whose client area
    // starts at screen (250,110), which gives (10,10).
    const Case cases[] = {
        {"on the accepting window", 120, 250, top, {20, 150}},
        {"on a child that does not accept: its parent", 130, 130, top, {30, 30}},
        {"on a child that accepts", 260, 120, own, {10, 10}},
        {"on a window that accepts nothing", 520, 120, nullptr, {}},
        {"on no window", 900, 700, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset on every pass so a drop from an earlier case cannot satisfy this one.
        lastDrop = nullptr;
        lastDropWindow = nullptr;
        BOOL posted = input::DropFiles(c.x, c.y, {"/tmp/a.tps"});
        Pump();
        if (!c.expected) {
            EXPECT_FALSE(posted);
            EXPECT_EQ(lastDrop, nullptr);
            continue;
        }
        EXPECT_TRUE(posted);
        ASSERT_NE(lastDrop, nullptr);
        EXPECT_EQ(lastDropWindow, c.expected);
        POINT p;
        EXPECT_TRUE(DragQueryPoint(lastDrop, &p));
        EXPECT_EQ(p, c.client);
        // Released at once, so the next case starts with no live handle and TearDown does not free
        // this one a second time.
        DragFinish(lastDrop);
        lastDrop = nullptr;
    }
}

TEST_F(Drop, AcceptingCanBeTurnedOff) {
    // Once own stops accepting, the same point goes to its accepting parent, top.
    DragAcceptFiles(own, FALSE);
    EXPECT_TRUE(input::DropFiles(260, 120, {"x"}));
    Pump();
    EXPECT_EQ(lastDropWindow, top);
    // With top off as well, no window under the point accepts files, so nothing is posted.
    DragAcceptFiles(top, FALSE);
    EXPECT_FALSE(input::DropFiles(260, 120, {"x"}));
}

TEST_F(Drop, AnEmptyListIsNoDrop) {
    // An empty list of names posts nothing, even over a window that accepts files.
    EXPECT_FALSE(input::DropFiles(120, 250, {}));
    Pump();
    EXPECT_EQ(lastDrop, nullptr);
}

TEST_F(Drop, NamesAreReadBackByIndex) {
    ASSERT_TRUE(input::DropFiles(120, 250, {"/home/u/One File.tps", "b.wav"}));
    Pump();
    ASSERT_NE(lastDrop, nullptr);
    char buf[64];
    struct Case {
        UINT index;
        bool withBuffer;
        UINT size;
        UINT answer;
        const char* text;
    };
    // Index 0xFFFFFFFF asks for the count. A null buffer asks for the length, which is 20 for the
    // first name. Size 6 keeps 5 characters plus the NUL, size 0 copies nothing, and index 2 is
    // past the two files.
    const Case cases[] = {
        {0xFFFFFFFFu, false, 0, 2, nullptr},      // the count
        {0, false, 0, 20, nullptr},               // length without the NUL
        {0, true, sizeof buf, 20, "/home/u/One File.tps"},
        {1, true, sizeof buf, 5, "b.wav"},
        {0, true, 6, 5, "/home"},                 // cut to the buffer, still NUL-ended
        {0, true, 0, 0, nullptr},                 // no room at all
        {2, true, sizeof buf, 0, nullptr},        // past the last file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // The buffer is filled with 'x' first, so a missing terminating NUL would show up in the
        // string compare.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(DragQueryFile(lastDrop, c.index, c.withBuffer ? buf : nullptr, c.size), c.answer);
        if (c.text) {
            EXPECT_STREQ(buf, c.text);
        }
    }
    DragFinish(lastDrop);
    // After DragFinish the handle is dead: the count, the names and the point are all refused.
    EXPECT_EQ(DragQueryFile(lastDrop, 0xFFFFFFFFu, nullptr, 0), 0u);
    EXPECT_EQ(DragQueryFile(lastDrop, 0, buf, sizeof buf), 0u);
    POINT p;
    EXPECT_FALSE(DragQueryPoint(lastDrop, &p));
    lastDrop = nullptr;
}

}  // namespace
