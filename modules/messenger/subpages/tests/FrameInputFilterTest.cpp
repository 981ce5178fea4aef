// The messenger's filter between the frame player's window and its placement editor: which
// presses, moves, releases and keys reach the player, in which mode and with which cursor;
// and the same through a real player's window on the sample frame "f1".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "modules/messenger/subpages/CMsgStillPlayer.h"
#include "modules/messenger/subpages/FrameInputFilter.h"
#include "platform/win/Cursor.h"
#include "platform/win/User.h"
#include "platform/win/WinKeys.h"

namespace messenger::subpages {
namespace {

namespace win = platform::win;

// Records every call the filter passes on as one text log, so each case can check the order and
// arguments of the whole call sequence against a single string.
class Recorder final : public FrameInputTarget {
public:
    void ShowEditCursor(int mode) override { Add("cursor " + std::to_string(mode)); }
    void ShowArrowCursor() override { Add("arrow"); }
    void MouseDown(int mode, int x, int y) override { Add("down " + std::to_string(mode) + " " + At(x, y)); }
    void MouseMove(int x, int y) override { Add("move " + At(x, y)); }
    void MouseUp(int x, int y) override { Add("up " + At(x, y)); }
    void KeyDown(int mode, int key) override { Add("key " + std::to_string(mode) + " " + std::to_string(key)); }
    // An empty log means the filter passed nothing on, since nothing is written for a call that
    // never comes.
    std::string log;

private:
    static std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    // The separator goes in only before the second and later entries, so a single call logs as,
    // e.g., "arrow" with no leading "; ".
    void Add(const std::string& s) { log += (log.empty() ? "" : "; ") + s; }
};

// One input event: 'd' down, 'm' move, 'u' up (with the mouse flags), 'k' key.
struct Event {
    char kind;
    // For 'k' events the key code travels in x, and flags and y are not used; see the dispatch
    // loop below.
    unsigned flags;
    int x, y;
};

// These are the left and right button bits of the flags argument. In the shift case the extra 0x4
// bit rides along with L and leaves the outcome unchanged.
constexpr unsigned L = 0x1, R = 0x2;

TEST(FrameInputFilter, OnlyALeftButtonDragReachesThePlayer) {
    // `expected` is the whole recorder log. For a zoom drag pressed at (5,6), the filter first
    // shows edit cursor 3 and then passes the press. The move goes through. On release it restores
    // the arrow before passing the up, so the log reads "cursor 3; down 3 5,6; move 7,9; arrow; up
    // 8,10".
    struct Case {
        const char* what;
        int mode;
        std::vector<Event> events;
        const char* expected;
    } const cases[] = {
        {"a zoom drag", 3, {{'d', L, 5, 6}, {'m', L, 7, 9}, {'u', 0, 8, 10}},
         "cursor 3; down 3 5,6; move 7,9; arrow; up 8,10"},
        {"a rotate drag", 1, {{'d', L, 1, 1}, {'m', L, 30, 1}, {'u', 0, 30, 1}},
         "cursor 1; down 1 1,1; move 30,1; arrow; up 30,1"},
        {"a move drag with the shift key held", 2, {{'d', L | 0x4, 2, 2}, {'m', L | 0x4, 3, 3}, {'u', 0x4, 3, 3}},
         "cursor 2; down 2 2,2; move 3,3; arrow; up 3,3"},
        {"home mode keeps the cursor but presses", 0, {{'d', L, 4, 4}, {'u', 0, 4, 4}}, "down 0 4,4; arrow; up 4,4"},
        {"a right-button drag", 2, {{'d', R, 5, 5}, {'m', R, 9, 9}, {'u', 0, 9, 9}}, ""},
        {"a release without a press", 3, {{'u', 0, 9, 9}}, ""},
        {"a move with the left button held but no press here", 3, {{'m', L, 9, 9}}, ""},
        {"moves without the left button are dropped mid-drag", 2,
         {{'d', L, 1, 1}, {'m', 0, 2, 2}, {'m', R, 3, 3}, {'m', L, 4, 4}, {'u', 0, 4, 4}},
         "cursor 2; down 2 1,1; move 4,4; arrow; up 4,4"},
        {"a second release goes nowhere", 3, {{'d', L, 1, 1}, {'u', 0, 1, 1}, {'u', 0, 1, 1}, {'m', L, 2, 2}},
         "cursor 3; down 3 1,1; arrow; up 1,1"},
        {"keys go on in every mode", 1, {{'k', 0, int(win::VK_LEFT), 0}}, "key 1 37"},
        {"keys go on mid-drag", 2, {{'d', L, 1, 1}, {'k', 0, int(win::VK_UP), 0}, {'u', 0, 1, 1}},
         "cursor 2; down 2 1,1; key 2 38; arrow; up 1,1"},
    };
    // Each case gets a fresh recorder and filter, so no drag state or log carries over from an
    // earlier case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder target;
        FrameInputFilter filter(target);
        // The mode is set before any event, so a press logs with it. In mode 0 the press still
        // goes through but no cursor entry comes before it.
        filter.setEditMode(c.mode);
        for (const Event& e : c.events) {
            switch (e.kind) {
                case 'd': filter.OnMouseDown(e.flags, e.x, e.y); break;
                case 'm': filter.OnMouseMove(e.flags, e.x, e.y); break;
                case 'u': filter.OnMouseUp(e.flags, e.x, e.y); break;
                // Any kind other than 'd', 'm' or 'u' is a key, with the key code taken from x.
                default: filter.OnKeyDown(e.x); break;
            }
        }
        EXPECT_EQ(target.log, c.expected);
        // Every case must end with no drag in progress, including the right drag and the lone
        // release that never started one.
        EXPECT_FALSE(filter.dragging());
    }
}

// A new filter starts in mode 3 and not dragging. The player test below checks the same starting
// mode through CMsgStillPlayer.
TEST(FrameInputFilter, ZoomIsTheModeAtCreation) {
    Recorder target;
    FrameInputFilter filter(target);
    EXPECT_EQ(filter.editMode(), 3);
    EXPECT_FALSE(filter.dragging());
}

// Joins the QV_FRAME_DATA root with "/classic/" and the name. When the variable is unset, the path
// is just "/classic/<name>".
std::string FrameFile(const std::string& name) {
    const char* root = std::getenv("QV_FRAME_DATA");
    return std::string(root ? root : "") + "/classic/" + name;
}

// Through the player's window on the sample frame: a left drag in move mode moves the head
// with the move cursor while held; a right drag and a lone release change nothing.
TEST(MsgStillPlayer, DragsInItsWindowEditTheHeadInThePagesMode) {
    frameplayer::STILLPLAYERINFO info;
    info.content = FrameFile("f1.cnt");
    info.region = FrameFile("f1.rgn");
    info.mask = FrameFile("f1_m.jpg");
    info.fontName = "DejaVu Sans";
    CMsgStillPlayer player(&info, nullptr);
    // Create must answer 1 before the window exists. Its LastError text is printed when it
    // doesn't.
    ASSERT_EQ(player.Create(nullptr, 0), 1) << player.LastError();
    EXPECT_EQ(player.editMode(), 3);
    // Messages go straight to the player's window, so they pass through the window's own input
    // handling rather than calling the filter directly.
    const win::HWND w = player.Window();
    // Reads a fresh copy of the edit info on each call, so each check sees the head after the
    // messages sent above it.
    auto edit = [&] {
        frameplayer::FRAMEEDITINFO v;
        player.GetEditInfo(&v);
        return v;
    };
    // The arrow is set first, so the cursor check after the right drag shows that nothing changed
    // it.
    win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW));
    // Neither the right drag nor the lone left release that follows it reaches the player. The
    // head therefore stays at translation 0,0.
    win::SendMessage(w, win::WM_RBUTTONDOWN, win::MK_RBUTTON, win::MAKELPARAM(100, 100));
    win::SendMessage(w, win::WM_MOUSEMOVE, win::MK_RBUTTON, win::MAKELPARAM(140, 120));
    win::SendMessage(w, win::WM_RBUTTONUP, 0, win::MAKELPARAM(140, 120));
    win::SendMessage(w, win::WM_LBUTTONUP, 0, win::MAKELPARAM(150, 150));
    EXPECT_EQ(edit().translateX, 0);
    EXPECT_EQ(edit().translateY, 0);
    EXPECT_EQ(win::GetCursor(), win::LoadCursor(nullptr, win::IDC_ARROW));

    // Mode 2 is the move mode, whose held cursor is the size-all cursor.
    player.setEditMode(2);
    win::SendMessage(w, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(100, 100));
    EXPECT_TRUE(player.dragging());
    EXPECT_EQ(win::GetCursor(), win::LoadCursor(nullptr, win::IDC_SIZEALL));
    // Going from (100,100) to (112,91) is +12 in x and −9 in y. The checks below expect the
    // translation to follow these window pixels one to one, within 1e-4.
    win::SendMessage(w, win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(112, 91));
    win::SendMessage(w, win::WM_LBUTTONUP, 0, win::MAKELPARAM(112, 91));
    EXPECT_FALSE(player.dragging());
    EXPECT_EQ(win::GetCursor(), win::LoadCursor(nullptr, win::IDC_ARROW));
    EXPECT_NEAR(edit().translateX, 12, 1e-4);
    EXPECT_NEAR(edit().translateY, -9, 1e-4);

    // Keys step in the page's mode.
    win::SendMessage(w, win::WM_KEYDOWN, win::VK_RIGHT, 0);
    // Only the direction of the key's step is checked: translateX must grow past the 12 left by
    // the drag.
    EXPECT_GT(edit().translateX, 12);
}

}  // namespace
}  // namespace messenger::subpages
