/*
 * Subclasses an existing window so the player can use its message queue. The constructor stores
 * the object in a window property and swaps in Procedure. Procedure takes out wave done messages
 * and the run-posted message, and passes every other message to the previous procedure. Post
 * queues work under a mutex and wakes the window with a message; RunPosted drains that queue on
 * the window's thread. Idle timer ticks reach the player through TimerTick, and Present copies the
 * renderer's 32-bit buffer onto a device context.
 */
#include "kernel/player/WinPlayerWindow.h"

#include "kernel/player/HeadPlayer.h"
#include "kernel/player/WavePlayer.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "render/RKContext.h"

namespace kernel {

namespace win = platform::win;

namespace {
constexpr const char* kProperty = "QvHeadPlayerWindow";
}

WinPlayerWindow::WinPlayerWindow(win::HWND window, CHeadPlayer& player)
    : window_(window), player_(player), notify_(window) {
    thread_ = win::GetWindowThreadProcessId(window_, nullptr);
    // Procedure and TimerTick find this object only through the property, so it is set before
    // Procedure is swapped in.
    win::SetProp(window_, kProperty, reinterpret_cast<win::HANDLE>(this));
    previous_ = reinterpret_cast<win::WNDPROC>(
        win::SetWindowLongPtr(window_, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&Procedure)));
}

WinPlayerWindow::~WinPlayerWindow() {
    // Without a live window there is no timer to kill, and Unsubclass then only clears previous_.
    if (win::IsWindow(window_)) win::KillTimer(window_, kIdleTimerId);
    Unsubclass();
    std::lock_guard lock(m_);
    posted_.clear();
}

void WinPlayerWindow::Unsubclass() {
    if (!previous_) return;
    // previous_ is cleared even when the window is gone, so a second call returns at once.
    if (win::IsWindow(window_)) {
        win::SetWindowLongPtr(window_, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(previous_));
        win::RemoveProp(window_, kProperty);
    }
    previous_ = nullptr;
}

WinPlayerWindow* WinPlayerWindow::Of(win::HWND h) {
    return reinterpret_cast<WinPlayerWindow*>(win::GetProp(h, kProperty));
}

win::LRESULT WinPlayerWindow::Procedure(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    WinPlayerWindow* self = Of(h);
    if (!self) return win::DefWindowProc(h, msg, w, l);
    // Done messages never reach the previous procedure; with no wave player the notice is dropped.
    if (msg == platform::audio::kWaveOutDoneMessage) {
        if (CWavePlayer* wave = self->player_.WavePlayer())
            wave->OnBufferDone(platform::audio::WaveBufferOfMessage(msg, l));
        return 0;
    }
    if (msg == kRunPostedMessage) {
        self->RunPosted();
        return 0;
    }
    // Read before Unsubclass clears previous_, so WM_NCDESTROY still reaches the original
    // procedure after the subclass is taken off.
    const win::WNDPROC previous = self->previous_;
    if (msg == win::WM_NCDESTROY) {
        win::KillTimer(h, kIdleTimerId);
        self->Unsubclass();
    }
    return previous ? win::CallWindowProc(previous, h, msg, w, l) : win::DefWindowProc(h, msg, w, l);
}

void WinPlayerWindow::TimerTick(win::HWND h, win::UINT, win::UINT_PTR, win::DWORD) {
    if (WinPlayerWindow* self = Of(h)) self->player_.OnIdleTick();
}

bool WinPlayerWindow::ClientSize(int& width, int& height) const {
    win::RECT r{};
    if (!win::GetClientRect(window_, &r)) return false;
    width = r.right - r.left, height = r.bottom - r.top;
    return true;
}

void WinPlayerWindow::Present(const RKContext& frame, void* dc) {
    if (!frame.colorBuffer || frame.width <= 0 || frame.height <= 0) return;
    win::BITMAPINFO info{};
    info.bmiHeader.biWidth = frame.width;
    info.bmiHeader.biHeight = -frame.height;  // top row first, as the renderer keeps it
    info.bmiHeader.biBitCount = 32;
    win::HDC target = static_cast<win::HDC>(dc);
    // A null dc means painting the window itself: a device context is borrowed here and released
    // after the copy.
    const bool own = target == nullptr;
    if (own) target = win::GetDC(window_);
    if (!target) return;
    win::SetDIBitsToDevice(target, 0, 0, win::DWORD(frame.width), win::DWORD(frame.height), 0, 0, 0,
                           win::UINT(frame.height), frame.colorBuffer, &info, win::DIB_RGB_COLORS);
    if (own) win::ReleaseDC(window_, target);
}

void WinPlayerWindow::SetIdleTimer(bool on) {
    // Ticks every 100 ms, each delivered to TimerTick and from there to the player.
    if (on) win::SetTimer(window_, kIdleTimerId, 100, &TimerTick);
    else win::KillTimer(window_, kIdleTimerId);
}

bool WinPlayerWindow::OnWindowThread() const { return win::GetCurrentThreadId() == thread_; }

// The lock guards only the queue; the task runs later on the window's thread, when the posted
// message is dispatched. One drain can run several tasks, and messages that come after it find an
// empty queue.
void WinPlayerWindow::Post(std::function<void()> task) {
    {
        std::lock_guard lock(m_);
        posted_.push_back(std::move(task));
    }
    win::PostMessage(window_, kRunPostedMessage, 0, 0);
}

void WinPlayerWindow::RunPosted() {
    // Each task is taken out under the lock and run with the lock released, so a task may Post
    // more work, which this same loop then runs.
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_);
            if (posted_.empty()) return;
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        task();
    }
}

std::unique_ptr<PlayerWindow> MakeWinPlayerWindow(win::HWND window, CHeadPlayer& player) {
    // A handle that is not a window yields null and no subclass is attempted.
    if (!win::IsWindow(window)) return nullptr;
    return std::make_unique<WinPlayerWindow>(window, player);
}

}  // namespace kernel
