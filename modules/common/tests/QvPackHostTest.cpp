// The export control's wrapper and host window against the real export control library:
// a hidden host with the control in it, a cabinet packed through the wrapper, and an
// unregistered control that gives no wrapper.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "modules/common/CQvPackWnd.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/tests/ScopedEnv.h"
#include "platform/win/User.h"

using namespace modules;
namespace win = platform::win;

namespace {

// Window procedure for the test's parent popup: every message goes to the default handling, so the
// parent adds no behaviour of its own.
win::LRESULT PlainProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); }

// Each test gets a fresh private temp folder as its data root, its own registry folder inside it,
// and a visible 300x200 popup to host the control in.
class QvPackHostTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.Create("qv-packhost-"));
        // The platform data root points at this test's temp folder; TearDown sets it back to an
        // empty path.
        platform::io::SetDataRoot(root_.path());
        // A registry of this test's own: what a test registers reaches no other test.
        env_.Set("QV_REGISTRY_DIR", root_.file("registry"));
        win::WNDCLASS wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = "QvPackHostTestParent";
        // The result is not checked, so registering the same class again for a later test does not
        // stop setup; the window creation below is asserted instead.
        win::RegisterClass(wc);
        parent_ = win::CreateWindowEx(0, "QvPackHostTestParent", "page", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 300, 200,
                                      nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override {
        win::DestroyWindow(parent_);
        platform::io::SetDataRoot("");
    }
    platform::io::PrivateTempDir root_;
    testenv::Env env_;
    win::HWND parent_ = nullptr;
};

TEST_F(QvPackHostTest, ACabinetIsPackedThroughTheWrapper) {
    std::string error;
    // Registers the export control library found at QVPACK_PATH into this test's own registry, and
    // prints the error text if registration fails.
    ASSERT_TRUE(platform::dispatch::Succeeded(platform::dispatch::RegisterLibrary(QVPACK_PATH, false, &error))) << error;
    CQvPackWnd host;
    ASSERT_TRUE(host.Create(parent_, {0, 0, 10, 10}));
    EXPECT_EQ(win::GetDlgCtrlID(host.window()), CQvPackWnd::kHostId);
    // The host stays hidden even though its parent popup is visible.
    EXPECT_FALSE(win::IsWindowVisible(host.window()));
    CQvPack* pack = host.CreateControl(&error);
    ASSERT_NE(pack, nullptr) << error;
    EXPECT_EQ(win::GetDlgCtrlID(pack->Window()), CQvPackWnd::kControlId);
    const std::string page = root_.path() + "/card.mht";
    // The temporary stream is closed at the end of this statement, so the page is fully written
    // before PackCAB reads it.
    std::ofstream(page) << "MIME-Version: 1.0\r\n\r\nhello\r\n";
    const std::string cabinet = root_.path() + "/card.cab";
    // The missing-file check below reuses this wrapper, so one wrapper serves more than one
    // PackCAB call.
    ASSERT_TRUE(pack->PackCAB(page, "WimboCard.mht", cabinet));
    std::ifstream in(cabinet, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    // "MSCF" is the signature that opens every cabinet file, so a file starting with it was really
    // packed.
    EXPECT_EQ(std::string(magic, 4), "MSCF");
    // A source page that does not exist makes PackCAB return false.
    EXPECT_FALSE(pack->PackCAB(root_.path() + "/missing.mht", "x.mht", root_.path() + "/x.cab"));
    host.Destroy();
    // Destroy clears the host's window handle.
    EXPECT_EQ(host.window(), nullptr);
}

TEST_F(QvPackHostTest, WithoutTheControlThereIsNoWrapper) {
    CQvPackWnd host;
    std::string error;
    // Before Create there is no host window, so CreateControl gives null.
    EXPECT_EQ(host.CreateControl(&error), nullptr);  // no host window yet
    ASSERT_TRUE(host.Create(parent_, {0, 0, 10, 10}));
    // This test's registry is empty because the library registered in the other test went to that
    // test's folder. Creation fails here, and the error names the cause.
    EXPECT_EQ(host.CreateControl(&error), nullptr);
    EXPECT_NE(error.find("not registered"), std::string::npos) << error;
}

}  // namespace
