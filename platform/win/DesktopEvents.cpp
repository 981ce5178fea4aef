// What the desktop's window manager did to a top-level window: the presenter posts it to the
// window's thread as a layer-internal message, and DispatchMessage brings the layer's state in
// line there (activation, position and size, minimised or not, a close request). While that
// runs, the layer does not hand the same change back to the presenter.
#include <algorithm>

#include "platform/win/Internal.h"
#include "platform/win/Presenter.h"

namespace platform::win {
using namespace detail;

namespace {

thread_local bool t_fromDesktop = false;

enum DesktopEvent : WPARAM { kActivated = 1, kGeometry, kIconified, kRestored, kClose, kDestroyed };

class FromDesktop {
public:
    FromDesktop() : was_(t_fromDesktop) { t_fromDesktop = true; }
    ~FromDesktop() { t_fromDesktop = was_; }
    FromDesktop(const FromDesktop&) = delete;
    FromDesktop& operator=(const FromDesktop&) = delete;

private:
    bool was_;
};

// Rectangles travel in the message's LPARAM as four 16-bit fields.
LPARAM PackRect(const RECT& r) {
    auto f = [](long v) { return uint64_t(uint16_t(int16_t(std::clamp(v, -32768L, 32767L)))); };
    return LPARAM(f(r.left) | f(r.top) << 16 | f(r.right - r.left) << 32 | f(r.bottom - r.top) << 48);
}

RECT UnpackRect(LPARAM l) {
    auto v = uint64_t(l);
    int x = int16_t(v & 0xFFFF), y = int16_t((v >> 16) & 0xFFFF);
    int w = int16_t((v >> 32) & 0xFFFF), h = int16_t((v >> 48) & 0xFFFF);
    return {x, y, x + w, y + h};
}

void Activate(HWND hwnd) {
    // A window a modal popup disabled hands the activation to that popup, as a click on it would.
    HWND target = IsWindowEnabled(hwnd) ? hwnd : GetLastActivePopup(hwnd);
    if (!target || !IsWindowEnabled(target)) return;
    if (GetActiveWindow() == target) return;
    if (target != hwnd) {
        SetActiveWindow(target);  // the presenter asks the desktop to focus the popup
        return;
    }
    FromDesktop scope;
    SetActiveWindow(target);
}

void Apply(HWND hwnd, WPARAM kind, LPARAM l) {
    switch (kind) {
    case kActivated: Activate(hwnd); break;
    case kGeometry: {
        if (IsIconic(hwnd)) break;
        RECT r = UnpackRect(l), now;
        GetWindowRect(hwnd, &now);
        if (r.left == now.left && r.top == now.top && r.right == now.right && r.bottom == now.bottom) break;
        FromDesktop scope;
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    }
    case kIconified:
        if (!IsIconic(hwnd) && IsWindowVisible(hwnd)) {
            FromDesktop scope;
            ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
        }
        break;
    case kRestored:
        if (IsIconic(hwnd)) {
            FromDesktop scope;
            ShowWindow(hwnd, SW_RESTORE);
        }
        break;
    case kClose:
        if (IsWindowEnabled(hwnd)) {
            PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (HWND popup = GetLastActivePopup(hwnd); popup && popup != hwnd) {
            SetActiveWindow(popup);  // a modal box is open: it has to be answered first
            FlashWindow(popup, TRUE);
        }
        break;
    case kDestroyed:
        // Nothing is left on the screen to ask a question on or to answer it: the window goes
        // as after a close that was agreed to, its owned windows with it. A modal box open over
        // it runs a loop whose caller goes on once the box ends: there the loops end first (the
        // quit passes through each), and the program's own end takes the window.
        if (IsWindowEnabled(hwnd)) DestroyWindow(hwnd);
        else PostQuitMessage(0);
        break;
    }
}

void Post(HWND hwnd, WPARAM kind, LPARAM l = 0) { PostMessage(hwnd, WM_QV_DESKTOP, kind, l); }

}  // namespace

namespace detail {
bool FromDesktopNow() { return t_fromDesktop; }

bool HandleDesktopMessage(const MSG& m) {
    if (m.message != WM_QV_DESKTOP) return false;
    if (m.hwnd && IsWindow(m.hwnd)) Apply(m.hwnd, m.wParam, m.lParam);
    return true;
}
}  // namespace detail

namespace desktop {
void Activated(HWND hwnd) { Post(hwnd, kActivated); }
void MovedOrResized(HWND hwnd, const RECT& r) { Post(hwnd, kGeometry, PackRect(r)); }
void Iconified(HWND hwnd, bool iconic) { Post(hwnd, iconic ? kIconified : kRestored); }
void CloseAsked(HWND hwnd) { Post(hwnd, kClose); }
void Destroyed(HWND hwnd) { Post(hwnd, kDestroyed); }
}  // namespace desktop

}  // namespace platform::win
