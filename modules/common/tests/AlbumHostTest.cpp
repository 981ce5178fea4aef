// The album wrapper and its host window against a stand-in album control registered under
// the album's class identifier: calls by identifier with their arguments, the events as
// the owner page sees them, repaints passed on to the control, and a missing control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/common/CAlbumWnd.h"
#include "modules/common/WindowTreeRepaint.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/tests/ScopedEnv.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

using namespace modules;
namespace win = platform::win;
using platform::dispatch::Variant;

namespace {

// Each call-back is recorded as one string, so the test compares their order and arguments with a
// single vector.
class Owner : public CInterface {
public:
    void SelectCategoryAlbum(const char* c) override { calls.push_back(std::string("category ") + c); }
    void GoToInternet() override { calls.push_back("internet"); }
    void DoubleClickAlbumItem(char* p) override { calls.push_back(std::string("double ") + p); }
    void AlbumMultiSelected(int multi) override { calls.push_back("multi " + std::to_string(multi)); }
    void AlbumNoSelected() override { calls.push_back("none"); }
    void Launch(int kind, char* p) override { calls.push_back("launch " + std::to_string(kind) + " " + p); }
    std::vector<std::string> calls;
};

// Default handling only; it serves the page window here and the extra child window in the repaint
// test.
win::LRESULT PlainProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); }

class AlbumHostTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.Create("qv-albumhost-"));
        // The data folders go under the temporary directory; TearDown clears the root again so
        // later tests start without it.
        platform::io::SetDataRoot(root_.path());
        // A registry of this test's own: what a test registers reaches no other test.
        env_.Set("QV_REGISTRY_DIR", root_.file("registry"));
        win::WNDCLASS wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = "AlbumHostTestParent";
        win::RegisterClass(wc);
        parent_ = win::CreateWindowEx(0, "AlbumHostTestParent", "page", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 400,
                                      300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override {
        win::DestroyWindow(parent_);
        platform::io::SetDataRoot("");
    }
    static void Register() {
        std::string error;
        ASSERT_TRUE(platform::dispatch::Succeeded(platform::dispatch::RegisterLibrary(FAKE_ALBUM_PATH, false, &error)))
            << error;
    }
    std::string Log(CAlbum& album) {
        Variant result;
        album.Control()->Invoke(99, platform::dispatch::InvokeKind::Method, {}, &result, nullptr);
        return result.stringValue();
    }
    void Fire(CAlbum& album, short id, const std::string& arg) {
        const Variant a[2] = {Variant::Short(id), Variant::String(arg)};
        album.Control()->Invoke(98, platform::dispatch::InvokeKind::Method, a, nullptr, nullptr);
    }

    platform::io::PrivateTempDir root_;
    testenv::Env env_;
    win::HWND parent_ = nullptr;
    Owner owner_;
};

TEST_F(AlbumHostTest, TheControlFillsItsHostAndIsCalledByIdentifier) {
    Register();
    CAlbumWnd host;
    std::string error;
    // The rectangle {10, 20, 210, 170} is 200 by 150, which is the client size the control is
    // checked to fill below.
    ASSERT_TRUE(host.Create(parent_, {10, 20, 210, 170}, CAlbumWnd::kCardAlbumId, &owner_, &error)) << error;
    EXPECT_EQ(win::GetDlgCtrlID(host.window()), 3997);
    EXPECT_EQ(win::GetWindowTextString(host.window()), "AlbumWnd");
    win::HWND control = host.album().Window();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(win::GetParent(control), host.window());
    EXPECT_EQ(win::GetWindowTextString(control), "AlbumOcx");
    EXPECT_EQ(win::GetDlgCtrlID(control), 3997);
    EXPECT_TRUE(win::IsWindowVisible(control));
    win::RECT r{};
    win::GetClientRect(control, &r);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 150);

    CAlbum& album = host.album();
    EXPECT_TRUE(album.SetAlbumContentPath("/content"));
    EXPECT_FALSE(album.SetAlbumContentFile("missing.cnt"));
    EXPECT_TRUE(album.SetAlbumContentImgExt(".bmp"));
    EXPECT_TRUE(album.SetAlbumToolbarContentFile("toolbar_l.cnt"));
    EXPECT_TRUE(album.SetAlbumToolbarContentImgExt(".bmp"));
    EXPECT_TRUE(album.SetAlbumToolbarContentPath("/content"));
    EXPECT_TRUE(album.SetCategoryINIFile("/albums/root.ini"));
    EXPECT_TRUE(album.SetCategoryBkImage("l.bmp"));
    EXPECT_TRUE(album.SetThumbnailBkImage("r.bmp"));
    album.SetPreSelectInfo("/albums/people", "anna.tjm");
    album.SetDisplayType(AlbumDisplay::Scripts);
    EXPECT_TRUE(album.ShowContent());
    EXPECT_EQ(album.GetSelectedItemPath(), "/albums/sel.tjm");
    EXPECT_EQ(album.GetCategoryPath(), "/albums/people");
    album.RefreshAlbum();
    // The entries follow the order of the calls above. The two-argument preselection becomes
    // "18,/albums/people,anna.tjm" and the Scripts display type becomes "2,1". The calls without
    // arguments, ShowContent, GetSelectedItemPath, GetCategoryPath and RefreshAlbum, appear as 1,
    // 10, 17 and 22.
    EXPECT_EQ(Log(album),
              "4,/content;5,missing.cnt;6,.bmp;8,toolbar_l.cnt;9,.bmp;7,/content;3,/albums/root.ini;11,l.bmp;12,r.bmp;"
              "18,/albums/people,anna.tjm;2,1;1;10;17;22;");
}

TEST_F(AlbumHostTest, EventsReachTheOwnerAsItsCallBacks) {
    Register();
    CAlbumWnd host;
    ASSERT_TRUE(host.Create(parent_, {0, 0, 100, 100}, CAlbumWnd::kCardAlbumId, &owner_));
    const std::pair<short, const char*> events[] = {
        {1, ""}, {1, "/albums/a.tjm"}, {2, ""}, {3, ""}, {4, ""}, {6, "/albums/b.tjm"},
        {7, ""}, {8, "/albums/people"}, {5, ""}, {9, "x"},
    };
    for (const auto& [id, arg] : events) Fire(host.album(), id, arg);
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{
                                "none", "multi 0", "launch 1 /albums/sel.tjm", "launch 0 /albums/sel.tjm",
                                "launch 2 /albums/sel.tjm", "double /albums/b.tjm", "internet",
                                "category /albums/people"}));
}

TEST_F(AlbumHostTest, AnUnregisteredAlbumIsAClearFailure) {
    CAlbumWnd host;
    std::string error;
    // Register is not called here, so creating the album must fail with a reason that names the
    // missing registration.
    EXPECT_FALSE(host.Create(parent_, {0, 0, 100, 100}, CAlbumWnd::kCardAlbumId, &owner_, &error));
    EXPECT_NE(error.find("not registered"), std::string::npos) << error;
    // Even after the failed creation, the wrapper's calls answer with empty text and false.
    EXPECT_FALSE(host.album().IsCreated());
    EXPECT_EQ(host.album().GetSelectedItemPath(), "");
    EXPECT_FALSE(host.album().ShowContent());
}

TEST_F(AlbumHostTest, ARepaintOfTheHostInvalidatesTheControlAndItsChildren) {
    Register();
    CAlbumWnd host;
    ASSERT_TRUE(host.Create(parent_, {50, 50, 250, 250}, CAlbumWnd::kCardAlbumId, &owner_));
    win::HWND control = host.album().Window();
    win::HWND child = win::CreateWindowEx(0, "AlbumHostTestParent", "list", win::WS_CHILD | win::WS_VISIBLE, 10, 10,
                                          50, 50, control, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    // Pending updates are cleared first, so only the area forwarded by the host's paint can show
    // up afterwards.
    win::ValidateRect(control, nullptr);
    win::ValidateRect(child, nullptr);
    win::ValidateRect(host.window(), nullptr);
    // A sub-page moved away from over the host: its area is repainted.
    const win::RECT moved{0, 0, 40, 40};
    win::InvalidateRect(host.window(), &moved, win::TRUE);
    // WM_PAINT is sent directly, so the host's paint handling runs at once instead of waiting for
    // the message queue.
    win::SendMessage(host.window(), win::WM_PAINT, 0, 0);
    win::RECT r{};
    EXPECT_FALSE(win::GetUpdateRect(host.window(), &r, win::FALSE));
    ASSERT_TRUE(win::GetUpdateRect(control, &r, win::FALSE));
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 40);
    // The child sits at (10, 10) in the control, so the control's (0, 0, 40, 40) becomes (-10,
    // -10, 30, 30) for the child. Clipped to the child's client area, that gives left 0 and right
    // 30.
    ASSERT_TRUE(win::GetUpdateRect(child, &r, win::FALSE));  // in the child's own terms
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 30);
    // The desktop is never invalidated, and a null window is nothing.
    const win::RECT screen{0, 0, 10, 10};
    // Both calls are only required to return; no update is checked.
    InvalidateWindowTree(win::GetDesktopWindow(), &screen);
    InvalidateWindowTree(nullptr, &screen);
}

}  // namespace
