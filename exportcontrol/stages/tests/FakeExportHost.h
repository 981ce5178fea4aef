/*
 * The window class is registered once per process, and the window is made on the constructing
 * thread, which is recorded as the UI thread. A message box from any other thread is still shown
 * but counted in boxesOffUiThread. The error code and the counter are atomic because export
 * workers and the UI thread both reach them.
 */
#pragma once
// An export host for tests: the save-dialog fake plus model and script paths, a last-error
// code, a window whose procedure runs the functions workers hand to the UI thread, and a
// record of the thread every message box ran on.
#include <atomic>

#include "exportcontrol/savedialog/tests/FakeSaveDialogHost.h"
#include "exportcontrol/stages/ExportHost.h"
#include "platform/win/User.h"

namespace exportcontrol::test {

class FakeExportHost : public FakeSaveDialogHostOf<ExportHost> {
public:
    FakeExportHost() {
        platform::win::WNDCLASS wc;
        // GetClassInfo finds the class when an earlier host already registered it, and registering
        // is then skipped.
        if (!platform::win::GetClassInfo(nullptr, "QvPackTestWnd", &wc)) {
            wc = platform::win::WNDCLASS{};
            wc.lpfnWndProc = &Proc;
            wc.lpszClassName = "QvPackTestWnd";
            platform::win::RegisterClass(wc);
        }
        window = platform::win::CreateWindow("QvPackTestWnd", "QvPackWnd", 0, 0, 0, 100, 100, nullptr, nullptr,
                                             nullptr, nullptr);
        // The thread that builds the host counts as the UI thread, so the host has to be made on
        // the thread that pumps the window's messages.
        m_uiThread = platform::win::GetCurrentThreadId();
    }
    ~FakeExportHost() override { platform::win::DestroyWindow(window); }

    std::string TjmName() const override { return tjm; }
    std::string TpsName() const override { return tps; }
    short GetLastErrorCode() const override { return m_code.load(); }
    void SetLastErrorCode(short code) override { m_code.store(code); }
    // The code is stored before the box is shown, so it can be read while the box is up.
    void ShowExportError(short code, platform::win::HWND owner) override {
        m_code.store(code);
        Box(owner, "error " + std::to_string(code), ResourceString(61707), 0);
    }
    int MessageBox(platform::win::HWND owner, const std::string& text, const std::string& caption,
                   platform::win::UINT type) override {
        // Counted before delegating, so a box from a worker thread still gets its scripted answer.
        if (platform::win::GetCurrentThreadId() != m_uiThread) boxesOffUiThread.fetch_add(1);
        return FakeSaveDialogHostOf<ExportHost>::MessageBox(owner, text, caption, type);
    }

    std::string tjm, tps;
    std::atomic<int> boxesOffUiThread{0};

private:
    static platform::win::LRESULT Proc(platform::win::HWND h, platform::win::UINT m, platform::win::WPARAM w,
                                       platform::win::LPARAM l) {
        // HandleUiCall takes the messages it recognises and runs them here, on the window's
        // thread. Every other message goes to the default procedure.
        if (HandleUiCall(m, w, l)) return 0;
        return platform::win::DefWindowProc(h, m, w, l);
    }
    std::atomic<short> m_code{0};
    platform::win::DWORD m_uiThread = 0;
};

}  // namespace exportcontrol::test
