/*
 * Gives every host one window class, links each host window to its object through the window's
 * user data, and answers painting by forwarding it to the hosted control. Before CreateHost,
 * ClientArea gives an empty rectangle. Destroy or the destructor unlinks the window and then
 * destroys it.
 */
#include "modules/common/ControlHostWindow.h"

#include "modules/common/WindowTreeRepaint.h"
#include "platform/win/User.h"

namespace modules {

namespace win = platform::win;

namespace {

constexpr const char* kClassName = "QvModuleControlHost";

// Registers the class once per process; a later call finds the class by name, and the procedure
// registered first stays in use.
bool RegisterOnce(win::WNDPROC procedure) {
    win::WNDCLASS existing{};
    if (win::GetClassInfo(nullptr, kClassName, &existing)) return true;
    win::WNDCLASS wc{};
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = kClassName;
    return win::RegisterClass(wc) != 0;
}

}  // namespace

ControlHostWindow::~ControlHostWindow() {
    // A derived host releases its control in its own destructor; the window goes here.
    if (window_) {
        // The window is unlinked before it is destroyed, so messages sent while it dies find no
        // object; the derived part of the object is already gone by now.
        win::SetWindowLongPtr(window_, win::GWLP_USERDATA, 0);
        win::DestroyWindow(window_);
        window_ = nullptr;
    }
}

bool ControlHostWindow::CreateHost(const char* name, win::DWORD style, const win::RECT& rect, win::HWND parent,
                                   int id) {
    if (window_ || !RegisterOnce(&ControlHostWindow::Procedure)) return false;
    window_ = win::CreateWindowEx(0, kClassName, name, style, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, parent, win::HMENU(uintptr_t(id)), nullptr, nullptr);
    if (!window_) return false;
    // Messages sent during creation arrive before this link, so the procedure finds no object and
    // leaves them to default handling.
    win::SetWindowLongPtr(window_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
    return true;
}

void ControlHostWindow::Destroy() {
    ReleaseControl();
    if (window_) {
        win::SetWindowLongPtr(window_, win::GWLP_USERDATA, 0);
        win::DestroyWindow(window_);
        window_ = nullptr;
    }
}

win::RECT ControlHostWindow::ClientArea() const {
    win::RECT r{};
    if (window_) win::GetClientRect(window_, &r);
    return r;
}

win::LRESULT ControlHostWindow::Procedure(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    auto* self = reinterpret_cast<ControlHostWindow*>(win::GetWindowLongPtr(h, win::GWLP_USERDATA));
    if (msg == win::WM_PAINT && self) {
        ForwardPaint(h, self->HostedWindow());
        return 0;
    }
    // Reporting the background as erased keeps the host from drawing over its control.
    if (msg == win::WM_ERASEBKGND) return 1;
    return win::DefWindowProc(h, msg, w, l);
}

}  // namespace modules
