// The modules' HTML view: the page is drawn in the view with the head speaking in its box,
// the browser opens it (through the opener, a recording ".htm" handler here) only from the
// view's link, halt and resume reach the head, and Esc and F1 go to the main window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "framework/QVZOProcBase.h"
#include "modules/common/CHtmlBrowse.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/registry/Registry.h"

using namespace modules;
namespace win = platform::win;
namespace fs = std::filesystem;

namespace {

// QV_SOURCE_DIR overrides the source root. Without it, paths are taken three directories above the
// working directory.
std::string Source(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../../..") + "/" + relative;
}

// This list holds only the WM_COMMAND and WM_KEYUP messages that reach the main window, with their
// wParam. SetUp clears it, so each test sees only its own messages.
std::vector<std::pair<win::UINT, win::WPARAM>> g_mainMessages;

win::LRESULT MainProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    // All messages, recorded or not, still go on to default handling.
    if (m == win::WM_COMMAND || m == win::WM_KEYUP) g_mainMessages.push_back({m, w});
    return win::DefWindowProc(h, m, w, l);
}

// MainHost gives the page its main window through iGetMainHWND, and the key test expects Esc and
// F1 to arrive there.
class MainHost : public CQVZOProcInterface {
public:
    win::HWND iGetMainHWND() override { return main; }
    win::HWND main = nullptr;
};

// SetDefault writes the default value of a key under HKEY_CLASSES_ROOT; the size passed includes
// the terminating zero. The tests use it to map ".htm" to a test ProgID whose open command runs a
// shell script.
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
    // The data root is pointed at the private temp directory before any window or view is made, so
    // nothing writes outside it.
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
        // The page must know its host before a view is created on it, because every test passes
        // &page_ to Create.
        page_.m_pHost = &host_;
        g_mainMessages.clear();
    }
    void TearDown() override {
        win::DestroyWindow(host_.main);
        // Resetting the data root stops later tests from using a directory that is about to be
        // removed.
        platform::io::SetDataRoot("");
    }
    platform::io::PrivateTempDir root_;
    MainHost host_;
    CQVZOProcBase page_;
};

// Clicks the view at a point of its client area.
void ClickAt(win::HWND view, int x, int y) {
    // MAKELPARAM puts x in the low word and y in the high word, the layout the mouse messages
    // expect.
    const win::LPARAM at = win::MAKELPARAM(unsigned(x), unsigned(y));
    win::SendMessage(view, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    win::SendMessage(view, win::WM_LBUTTONUP, 0, at);
}

TEST_F(HtmlBrowseTest, ThePageIsShownInTheViewAndInTheBrowserOnlyOnRequest) {
    const std::string log = root_.path() + "/opened.txt";
    const std::string script = root_.path() + "/browser.sh";
    // The script appends its first argument to opened.txt, one line per launch, so the log shows
    // how many times the browser was opened and with which file.
    std::ofstream(script) << "printf '%s\\n' \"$1\" >> '" << log << "'\n";
    SetDefault(".htm", "QvTest.Page");
    // The "%1" in the command is the place where the opened file's path goes.
    SetDefault("QvTest.Page\\shell\\open\\command", "/bin/sh " + script + " %1");

    CHtmlBrowse view;
    ASSERT_TRUE(view.Create(&page_, host_.main, {10, 10, 310, 260}, win::WS_CHILD | win::WS_VISIBLE));
    EXPECT_EQ(win::GetDlgCtrlID(view.Window()), CHtmlBrowse::kViewId);
    const std::string page = root_.path() + "/temp.htm";
    std::ofstream(page) << "<html><body><p>Hello there</p></body></html>";
    std::string error;
    // On failure, Navigate returns false and puts the reason in error.
    ASSERT_TRUE(view.Navigate(page, &error)) << error;
    view.Refresh();
    EXPECT_EQ(view.page(), page);
    EXPECT_EQ(view.look().paragraphs, std::vector<std::string>{"Hello there"});
    win::UpdateWindow(view.Window());
    // Only the link opens the browser, once per click.
    const win::RECT link = view.LinkRect();
    ASSERT_GT(link.right, link.left);
    // The click lands at the centre of the link's rectangle.
    ClickAt(view.Window(), (link.left + link.right) / 2, (link.top + link.bottom) / 2);
    std::string seen;
    // The browser runs as a separate process, so the log is polled every 50 ms for up to 200 tries
    // (10 seconds), stopping as soon as it holds any text.
    for (int i = 0; i < 200 && seen.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(log);
        seen.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Exactly one line holding the page path means one launch for the click, and none from
    // Navigate or Refresh.
    EXPECT_EQ(seen, page + "\n");
    // A page that cannot be read says so in the view.
    EXPECT_FALSE(view.Navigate(root_.path() + "/missing.htm", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(HtmlBrowseTest, TheHeadSpeaksInItsBoxAndAnswersHaltAndResume) {
    std::string error;
    // The player library is registered here (false) and unregistered at the end (true), because
    // the view needs the head control.
    ASSERT_TRUE(platform::dispatch::Succeeded(platform::dispatch::RegisterLibrary(QVPHOTOPLAYER_PATH, false, &error)))
        << error;
    const std::string page = root_.path() + "/card.htm";
    std::ofstream(page) << "<style>#card { width: 200px; height: 150px; }"
                           " #qvhead { position: absolute; left: 10px; top: 12px; width: 80px; height: 100px; }</style>"
                           "<div id=\"card\"><div id=\"qvhead\"></div>"
                           "<div id=\"buttons\" style=\"left: 100px; top: 120px\">"
                           "<img id=\"stop\" src=\"none.jpg\" style=\"width: 20px; height: 20px\"></div></div>";
    // Each case gives the model and script passed to SetHead, and whether the head should then be
    // shown and playing.
    struct Case {
        const char* what;
        std::string model, script;
        bool headShown, playing;
    } cases[] = {
        {"no model chosen", "", "", false, false},
        {"a model that cannot be read", root_.path() + "/missing.tjm", Source("data/samples/greeting.tps"), false,
         false},
        {"model and script", Source("data/models/synthetic.tjm"), Source("data/samples/greeting.tps"), true, true},
        {"the same again (the page made anew)", Source("data/models/synthetic.tjm"),
         Source("data/samples/greeting.tps"), true, true},
    };
    CHtmlBrowse view;
    ASSERT_TRUE(view.Create(&page_, host_.main, {0, 0, 240, 200}, win::WS_CHILD | win::WS_VISIBLE));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.SetHead(c.model, c.script);
        ASSERT_TRUE(view.Navigate(page));
        // The box comes from the page's style: left 10 and top 12, plus width 80 and height 100,
        // give right 90 and bottom 112. The box is the same whether or not the head is shown.
        const win::RECT box = view.HeadRect();
        EXPECT_EQ(box.left, 10);
        EXPECT_EQ(box.top, 12);
        EXPECT_EQ(box.right, 90);
        EXPECT_EQ(box.bottom, 112);
        const bool shown = view.HeadWindow() && win::IsWindowVisible(view.HeadWindow());
        EXPECT_EQ(shown, c.headShown);
        // headError is empty exactly when the head is shown.
        EXPECT_EQ(view.headError().empty(), c.headShown);
        EXPECT_EQ(view.HeadPlaying(), c.playing);
        win::UpdateWindow(view.Window());
        if (!c.headShown) {
            // With no head, a halt request answers 0.
            EXPECT_EQ(view.AccessPlayerObject(IHtmlView::kHalt), 0);
            continue;
        }
        win::RECT placed{};
        win::GetWindowRect(view.HeadWindow(), &placed);
        win::POINT origin{0, 0};
        win::ClientToScreen(view.Window(), &origin);
        // The head window's screen position, measured from the view's client origin, matches the
        // box's left of 10 and width of 80.
        EXPECT_EQ(placed.left - origin.x, 10);
        EXPECT_EQ(placed.right - placed.left, 80);
        EXPECT_EQ(view.AccessPlayerObject(IHtmlView::kHalt), 1);
        EXPECT_FALSE(view.HeadPlaying());
        EXPECT_EQ(view.AccessPlayerObject(IHtmlView::kResume), 1);
        EXPECT_TRUE(view.HeadPlaying());
        // The page's stop picture stops the head.
        ClickAt(view.Window(), 105, 125);
        EXPECT_FALSE(view.HeadPlaying());
    }
    platform::dispatch::RegisterLibrary(QVPHOTOPLAYER_PATH, true, &error);
}

TEST_F(HtmlBrowseTest, EscAndF1GoToTheMainWindow) {
    CHtmlBrowse view;
    ASSERT_TRUE(view.Create(&page_, host_.main, {0, 0, 100, 100}, win::WS_CHILD | win::WS_VISIBLE));
    struct Case {
        win::UINT message;
        win::WPARAM key;
        bool consumed;
    };
    // Esc and F1 are consumed both going down and going up. The letter key and a WM_CHAR carrying
    // the Escape code pass through.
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
    // Focus ends on the main window.
    EXPECT_EQ(win::GetFocus(), host_.main);
}

}  // namespace
