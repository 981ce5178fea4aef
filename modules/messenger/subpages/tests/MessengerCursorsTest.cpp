// The messenger's cursors: its own pictures of the hand and the edit modes' cursors, taken
// when the resource library lacks one; and the cursor each edit mode shows in the frame
// player's window while the head is held (the library's where it has one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "modules/common/ModuleCursors.h"
#include "modules/messenger/subpages/CMsgStillPlayer.h"
#include "modules/messenger/subpages/MessengerCursors.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/win/Cursor.h"
#include "platform/win/CursorFile.h"
#include "platform/win/Resources.h"
#include "platform/win/User.h"

namespace messenger::subpages {
namespace {

namespace win = platform::win;
namespace fs = std::filesystem;

TEST(MessengerCursors, OwnPicturesOfTheHandAndTheEditModes) {
    modules::ModuleCursors cursors(nullptr, OwnCursorPicture, "messenger");
    for (unsigned id : {kMoveCursor, kRotateCursor, kZoomCursor, kHandCursor}) {
        SCOPED_TRACE(id);
        const win::HCURSOR cursor = cursors.Get(id);
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(win::CursorName(cursor), "messenger cursor " + std::to_string(id));
        const auto shape = win::GetCursorShape(cursor);
        ASSERT_TRUE(shape);
        ASSERT_EQ(shape->image.frames.size(), 1u);
        EXPECT_EQ(shape->image.frames[0].image->width(), 32);
        EXPECT_TRUE(shape->image.isCursor);
    }
    EXPECT_EQ(cursors.Get(5995), nullptr);
}

std::string FrameFile(const std::string& name) {
    const char* root = std::getenv("QV_FRAME_DATA");
    return std::string(root ? root : "") + "/classic/" + name;
}

TEST(MsgStillPlayer, EachEditModeShowsItsCursorWhileTheHeadIsHeld) {
    // A library with its own move cursor only.
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-msgcursors-"));
    const fs::path bundle = fs::path(dir.path()) / "qvzoresource";
    fs::create_directories(bundle);
    std::ofstream(bundle / "resources.txt") << "[Cursors]\n5992=lib-move.cur\n";
    ASSERT_TRUE(platform::io::WriteFileAtomically((bundle / "lib-move.cur").string(),
                                                  win::EncodeCursorFile(win::Surface(4, 4, 0xFF000000u), {2, 2})));
    const win::HINSTANCE library = win::LoadResourceLibrary(bundle.string());
    ASSERT_NE(library, nullptr);
    modules::ModuleCursors cursors(library, OwnCursorPicture, "messenger");

    frameplayer::STILLPLAYERINFO info;
    info.content = FrameFile("f1.cnt");
    info.region = FrameFile("f1.rgn");
    info.mask = FrameFile("f1_m.jpg");
    info.fontName = "DejaVu Sans";
    CMsgStillPlayer player(&info, nullptr, &cursors);
    ASSERT_EQ(player.Create(nullptr, 0), 1) << player.LastError();
    const win::HWND w = player.Window();

    struct Case {
        int mode;
        const char* held;  // the cursor while the button is down
    } const cases[] = {
        {1, "messenger cursor 5993"},  // rotate: the module's own
        {2, "lib-move.cur"},           // move: the library's
        {3, "messenger cursor 5994"},  // zoom: the module's own
        {0, "cross"},                  // home keeps the cursor there was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        player.setEditMode(c.mode);
        win::SetCursor(win::LoadCursor(nullptr, win::IDC_CROSS));
        win::SendMessage(w, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(100, 100));
        EXPECT_EQ(win::CursorName(win::GetCursor()), c.held);
        win::SendMessage(w, win::WM_LBUTTONUP, 0, win::MAKELPARAM(100, 100));
        EXPECT_EQ(win::CursorName(win::GetCursor()), "arrow");
    }
    EXPECT_EQ(EditModeCursor(4), 0u);
    EXPECT_EQ(EditModeCursor(-1), 0u);
    win::FreeResourceLibrary(library);
}

}  // namespace
}  // namespace messenger::subpages
