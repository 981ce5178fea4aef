/*
 * Draws a placeholder page in a window of its own. Create registers the window class once, sizes
 * the window to the host's client area (640 by 480 without a host) and stores the panel pointer in
 * the window's user data so the static Procedure can reach it. Procedure paints a fill colour and
 * Text() centred on one line. Destroy clears that pointer before the window goes, and Create calls
 * Destroy first, so a second Create replaces the earlier window.
 */
#include "modules/placeholder/NotBuiltPanel.h"

#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace modules {

namespace win = platform::win;

namespace {
constexpr const char* kClass = "QvNotBuiltPage";
}

std::string NotBuiltPanel::Text() const {
    // A non-empty text_ wins. Otherwise the title is used, e.g. "File manager" gives "File
    // manager: this page is not available. Press Esc to go back."
    if (!text_.empty()) return text_;
    return title_ + ": this page is not available. Press Esc to go back.";
}

bool NotBuiltPanel::Create(win::HWND host) {
    Destroy();
    win::WNDCLASS wc;
    // Registers only on the first panel; later panels share the class, where a repeated
    // RegisterClass would fail.
    if (!win::GetClassInfo(nullptr, kClass, &wc)) {
        wc = win::WNDCLASS{};
        wc.lpfnWndProc = &NotBuiltPanel::Procedure;
        wc.lpszClassName = kClass;
        if (!win::RegisterClass(wc)) return false;
    }
    win::RECT r{0, 0, 640, 480};
    if (host) win::GetClientRect(host, &r);
    // No WS_VISIBLE, so the window stays hidden until Show.
    window_ = win::CreateWindowEx(0, kClass, title_.c_str(), host ? win::WS_CHILD : win::WS_POPUP, 0, 0,
                                  r.right - r.left, r.bottom - r.top, host, nullptr, nullptr, nullptr);
    if (!window_) return false;
    // Set after creation, so messages sent during CreateWindowEx find a null pointer and fall
    // through to DefWindowProc.
    win::SetWindowLongPtr(window_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
    return true;
}

void NotBuiltPanel::Show(bool on) {
    if (window_) win::ShowWindow(window_, on ? win::SW_SHOW : win::SW_HIDE);
}

void NotBuiltPanel::Destroy() {
    if (!window_) return;
    // Cleared first so messages sent while the window is destroyed no longer reach this object.
    win::SetWindowLongPtr(window_, win::GWLP_USERDATA, 0);
    // The window may already be gone, for instance destroyed with its parent.
    if (win::IsWindow(window_)) win::DestroyWindow(window_);
    window_ = nullptr;
}

win::LRESULT NotBuiltPanel::Procedure(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    auto* self = reinterpret_cast<NotBuiltPanel*>(win::GetWindowLongPtr(h, win::GWLP_USERDATA));
    if (msg == win::WM_PAINT && self) {
        win::PAINTSTRUCT ps;
        win::HDC dc = win::BeginPaint(h, &ps);
        win::RECT r{};
        win::GetClientRect(h, &r);
        // A new brush each paint, deleted right after FillRect so no GDI object is kept.
        win::HBRUSH brush = win::CreateSolidBrush(win::RGB(0x22, 0x40, 0x49));
        win::FillRect(dc, &r, brush);
        win::DeleteObject(brush);
        win::SetBkMode(dc, win::TRANSPARENT);
        win::SetTextColor(dc, win::RGB(0xef, 0xe4, 0xbd));
        const std::string text = self->Text();
        // DT_VCENTER only centres vertically together with DT_SINGLELINE.
        win::DrawText(dc, text.c_str(), int(text.size()), &r, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
        win::EndPaint(h, &ps);
        return 0;
    }
    return win::DefWindowProc(h, msg, w, l);
}

}  // namespace modules
