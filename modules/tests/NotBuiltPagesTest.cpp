// The module pages before their modules are built: each starts as a plain page in
// the host's window, says it is not built yet, and goes again when left.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "modules/filemanager/CAlbumMgrMainCnt.h"
#include "modules/messenger/CMsgMainCnt.h"
#include "platform/win/User.h"

namespace win = platform::win;

namespace {

// Minimal host whose only job is to hand the pages the test window through iGetMainHWND.
class Host final : public CQVZOProcInterface {
public:
    explicit Host(win::HWND window) : window_(window) {}
    win::HWND iGetMainHWND() override { return window_; }

private:
    win::HWND window_;
};

TEST(NotBuiltPages, StartShowAndGo) {
    win::WNDCLASS wc;
    // Registers the host class only if it is not registered yet, so the test can run more than
    // once in one process.
    if (!win::GetClassInfo(nullptr, "QvModuleHostTest", &wc)) {
        wc = win::WNDCLASS{};
        wc.lpfnWndProc = win::DefWindowProc;
        wc.lpszClassName = "QvModuleHostTest";
        ASSERT_NE(win::RegisterClass(wc), 0);
    }
    win::HWND window = win::CreateWindowEx(0, "QvModuleHostTest", "host", win::WS_POPUP, 0, 0, 300, 200, nullptr,
                                           nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    win::ShowWindow(window, win::SW_SHOW);
    Host host(window);
    // PageWindow is reached through the concrete type, so each case carries a cast back from the
    // CQVZOProcBase reference.
    struct Case {
        const char* title;
        std::function<std::unique_ptr<CQVZOProcBase>()> make;
        std::function<win::HWND(CQVZOProcBase&)> pageWindow;
    };
    const Case cases[] = {
        {"Send a messenger", [] { return std::make_unique<CMsgMainCnt>(); },
         [](CQVZOProcBase& p) { return static_cast<CMsgMainCnt&>(p).PageWindow(); }},
        {"File manager", [] { return std::make_unique<CAlbumMgrMainCnt>(); },
         [](CQVZOProcBase& p) { return static_cast<CAlbumMgrMainCnt&>(p).PageWindow(); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CQVZOProcBase> page = c.make();
        page->m_pHost = &host;
        EXPECT_EQ(page->InitProc(), 1) << c.title;
        // InitProc alone makes no window; it appears only with StartProc.
        EXPECT_EQ(c.pageWindow(*page), nullptr);
        ASSERT_EQ(page->StartProc(), 1) << c.title;
        const win::HWND shown = c.pageWindow(*page);
        ASSERT_NE(shown, nullptr);
        // The page must be a child of the host's window, not a popup of its own.
        EXPECT_EQ(win::GetParent(shown), window);
        page->ActiveProc();
        EXPECT_TRUE(win::IsWindowVisible(shown)) << c.title;
        char text[64] = {};
        win::GetWindowText(shown, text, sizeof text);
        // The page window's caption is the panel title, so it must equal the case title.
        EXPECT_STREQ(text, c.title);
        win::RECT r{};
        win::GetClientRect(shown, &r);
        // The host is a borderless popup created 300 by 200, so a page filling its client area
        // measures 300 by 200.
        EXPECT_EQ(r.right, 300);
        EXPECT_EQ(r.bottom, 200);
        EXPECT_EQ(page->LeaveProc(), 1);
        page->DeactiveProc();
        // Leaving and deactivating must destroy the page window, not just hide it.
        EXPECT_FALSE(win::IsWindow(shown)) << c.title;
        EXPECT_EQ(page->StartProc(), 1);  // a second visit makes it again
        EXPECT_EQ(page->DestroyProc(), 1);
        // After DestroyProc the page holds no window, even after the second StartProc.
        EXPECT_EQ(c.pageWindow(*page), nullptr);
    }
    // Without a host window the page still starts, as a window of its own.
    CMsgMainCnt orphan;
    EXPECT_EQ(orphan.StartProc(), 1);
    // The host window is destroyed here, after every page window made over it is gone.
    win::DestroyWindow(window);
}

}  // namespace
