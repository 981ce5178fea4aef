// The modules' HTML view: the page goes to the browser through the opener (a recording
// ".htm" handler here), the view shows the model's first frame, the player object inside
// the page is out of reach, and Esc and F1 go to the main window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "framework/QVZOProcBase.h"
#include "modules/common/CHtmlBrowse.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/registry/Registry.h"

using namespace modules;
namespace win = platform::win;
namespace fs = std::filesystem;

namespace {

std::string Source(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../../..") + "/" + relative;
}

std::vector<std::pair<win::UINT, win::WPARAM>> g_mainMessages;

win::LRESULT MainProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    if (m == win::WM_COMMAND || m == win::WM_KEYUP) g_mainMessages.push_back({m, w});
    return win::DefWindowProc(h, m, w, l);
}

class MainHost : public CQVZOProcInterface {
public:
    win::HWND iGetMainHWND() override { return main; }
    win::HWND main = nullptr;
};

void SetDefault(const std::string& key, const std::string& value) {
    win::HKEY k = nullptr;
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, win::KEY_WRITE, nullptr, &k,
                                  nullptr),
              win::ERROR_SUCCESS);
    win::RegSetValueEx(k, "", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(value.c_str()),
                       win::DWORD(value.size() + 1));
    win::RegCloseKey(k);
}

class HtmlBrowseTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.Create("qv-htmlview-"));
        platform::io::SetDataRoot(root_.path());
        win::WNDCLASS wc{};
        wc.lpfnWndProc = &MainProc;
        wc.lpszClassName = "HtmlBrowseTestMain";
        win::RegisterClass(wc);
        host_.main = win::CreateWindowEx(0, "HtmlBrowseTestMain", "main", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 400,
                                         300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(host_.main, nullptr);
        page_.m_pHost = &host_;
        g_mainMessages.clear();
    }
    void TearDown() override {
        win::DestroyWindow(host_.main);
        platform::io::SetDataRoot("");
    }
    platform::io::PrivateTempDir root_;
    MainHost host_;
    CQVZOProcBase page_;
};

TEST_F(HtmlBrowseTest, NavigateOpensThePageInTheBrowser) {
    const std::string log = root_.path() + "/opened.txt";
    const std::string script = root_.path() + "/browser.sh";
    std::ofstream(script) << "printf '%s\\n' \"$1\" >> '" << log << "'\n";
    SetDefault(".htm", "QvTest.Page");
    SetDefault("QvTest.Page\\shell\\open\\command", "/bin/sh " + script + " %1");

    CHtmlBrowse view;
    ASSERT_TRUE(view.Create(&page_, host_.main, {10, 10, 210, 160}, win::WS_CHILD | win::WS_VISIBLE));
    EXPECT_EQ(win::GetDlgCtrlID(view.Window()), CHtmlBrowse::kViewId);
    const std::string page = root_.path() + "/temp.htm";
    std::ofstream(page) << "<html></html>";
    std::string error;
    ASSERT_TRUE(view.Navigate(page, &error)) << error;
    view.Refresh();
    std::string seen;
    for (int i = 0; i < 100 && seen.size() < 2 * (page.size() + 1); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(log);
        seen.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(seen, page + "\n" + page + "\n");
    EXPECT_EQ(view.page(), page);
}

TEST_F(HtmlBrowseTest, TheViewShowsTheModelAndThePagesPlayerIsOutOfReach) {
    CHtmlBrowse view;
    ASSERT_TRUE(view.Create(&page_, host_.main, {0, 0, 160, 120}, win::WS_CHILD | win::WS_VISIBLE));
    EXPECT_FALSE(view.ShowsModel());
    EXPECT_FALSE(view.ShowModel(root_.path() + "/missing.tjm"));
    EXPECT_FALSE(view.ShowsModel());
    EXPECT_TRUE(view.ShowModel(Source("data/models/synthetic.tjm")));
    EXPECT_TRUE(view.ShowsModel());
    win::UpdateWindow(view.Window());
    EXPECT_EQ(view.AccessPlayerObject(IHtmlView::kHalt), 0);
    EXPECT_EQ(view.AccessPlayerObject(IHtmlView::kResume), 0);
}

TEST_F(HtmlBrowseTest, EscAndF1GoToTheMainWindow) {
    CHtmlBrowse view;
    ASSERT_TRUE(view.Create(&page_, host_.main, {0, 0, 100, 100}, win::WS_CHILD | win::WS_VISIBLE));
    struct Case {
        win::UINT message;
        win::WPARAM key;
        bool consumed;
    };
    const Case cases[] = {
        {win::WM_KEYDOWN, win::VK_ESCAPE, true}, {win::WM_KEYUP, win::VK_ESCAPE, true},
        {win::WM_KEYDOWN, win::VK_F1, true},     {win::WM_KEYUP, win::VK_F1, true},
        {win::WM_KEYDOWN, 'A', false},           {win::WM_CHAR, win::VK_ESCAPE, false},
    };
    for (const Case& c : cases) {
        win::MSG m{};
        m.hwnd = view.Window();
        m.message = c.message;
        m.wParam = c.key;
        EXPECT_EQ(view.PreTranslateMessage(&m), c.consumed) << c.message << " " << c.key;
    }
    // One stroke acts once: on the key going down.
    EXPECT_EQ(g_mainMessages, (std::vector<std::pair<win::UINT, win::WPARAM>>{
                                  {win::WM_COMMAND, win::WPARAM(win::IDCANCEL)}, {win::WM_KEYUP, win::VK_F1}}));
    EXPECT_EQ(win::GetFocus(), host_.main);
}

}  // namespace
