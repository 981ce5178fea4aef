/*
 * Shows the no-sound hint on the thread that installs it. Install makes a hidden popup window
 * there and sets a notice callback that only posts kShowHint to that window, so the box comes up
 * on the window's thread whichever thread raised the notice. The caption and the window handle are
 * shared with the callback under gLock. Remove clears the callback before it detaches and destroys
 * the window.
 */
#include "platform/audio/window/SilentPlaybackHint.h"

#include <mutex>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"

namespace platform::audio {

namespace win = platform::win;

namespace {

constexpr const char* kHintClass = "QvSilentPlaybackHint";
constexpr win::UINT kShowHint = win::WM_APP + 1;  // the hidden window's own message

std::mutex gLock;
win::HWND gWindow = nullptr;
std::string gCaption;

win::LRESULT HintProcedure(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (msg == kShowHint) {
        std::string caption;
        {
            std::lock_guard<std::mutex> lock(gLock);
            // Copied under the lock so the lock is not held while the message box is up.
            caption = gCaption;
        }
        const win::HWND over = win::GetActiveWindow();
        // With no caption set, the box takes the title of the active window's root owner.
        if (caption.empty() && over) caption = win::GetWindowTextString(win::GetAncestor(over, win::GA_ROOTOWNER));
        win::MessageBox(over, kSilentPlaybackHintText.c_str(), caption.c_str(),
                        win::MB_OK | win::MB_ICONINFORMATION);
        return 0;
    }
    return win::DefWindowProc(h, msg, w, l);
}

}  // namespace

void InstallSilentPlaybackHint(const char* caption) {
    std::lock_guard<std::mutex> lock(gLock);
    // The caption is updated even when a window already exists.
    if (caption && *caption) gCaption = caption;
    if (gWindow) return;
    win::WNDCLASS wc;
    if (!win::GetClassInfo(nullptr, kHintClass, &wc)) {
        wc = win::WNDCLASS{};
        wc.lpfnWndProc = HintProcedure;
        wc.lpszClassName = kHintClass;
        if (!win::RegisterClass(wc)) return;
    }
    // Never shown: it only carries the notice onto this thread.
    gWindow = win::CreateWindowEx(0, kHintClass, "", win::WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!gWindow) return;
    SetSilentPlaybackNotice([](const std::string&) {
        std::lock_guard<std::mutex> lock(gLock);
        // Checked under the lock, so once Remove has cleared gWindow nothing more is posted.
        if (gWindow) win::PostMessage(gWindow, kShowHint, 0, 0);
    });
}

void RemoveSilentPlaybackHint() {
    SetSilentPlaybackNotice(nullptr);
    win::HWND window;
    {
        std::lock_guard<std::mutex> lock(gLock);
        window = gWindow;
        gWindow = nullptr;
    }
    if (window) win::DestroyWindow(window);
}

}  // namespace platform::audio
