/*
 * Screens host window messages before dispatch: a left click soon after the system menu, at the
 * same point, posts an exit; releasing F1 opens help; Alt+F4 clicks close; arrow keys for a
 * CntWindow also go to the panel; other key messages go to accelerator translation. Every action
 * goes through an optional hook, and a missing hook means a default (tick count, empty point) or
 * no action. Every rule but the click rule needs a current page, and NoteSystemMenu must run first
 * to arm the click rule.
 */
#include "mainapp/HostMessageFilter.h"

#include "platform/win/Clock.h"
#include "platform/win/User.h"
#include "platform/win/WinKeys.h"
#include "platform/win/WinMessages.h"

namespace mainapp {

namespace win = platform::win;

namespace {

bool IsArrow(win::WPARAM key) {
    return key == win::VK_LEFT || key == win::VK_UP || key == win::VK_RIGHT || key == win::VK_DOWN;
}

bool IsKeyMessage(win::UINT m) {
    return m == win::WM_KEYDOWN || m == win::WM_KEYUP || m == win::WM_CHAR || m == win::WM_SYSKEYDOWN ||
           m == win::WM_SYSKEYUP || m == win::WM_SYSCHAR;
}

}  // namespace

void HostMessageFilter::NoteSystemMenu() {
    menuTime_ = hooks_.now ? hooks_.now() : win::GetTickCount();
    if (menuTime_ == 0) menuTime_ = 1;  // 0 means "none noted"
    menuPoint_ = hooks_.cursor ? hooks_.cursor() : win::POINT{};
}

bool HostMessageFilter::PreTranslate(const win::MSG& msg) {
    if (!hooks_.hasCurrentPage || !hooks_.hasCurrentPage()) return false;
    // Arrow key presses are forwarded but never consumed, so normal dispatch still sees them.
    if (msg.message == win::WM_KEYDOWN && IsArrow(msg.wParam)) {
        if (hooks_.sendToPanel && win::GetClassNameString(msg.hwnd) == "CntWindow") hooks_.sendToPanel(msg);
        return false;
    }
    if (msg.message == win::WM_KEYUP && msg.wParam == win::VK_F1) {
        if (hooks_.openHelp) hooks_.openHelp();
        // A released F1 is consumed even when no help hook is set.
        return true;
    }
    return false;
}

bool HostMessageFilter::Filter(win::MSG& msg) {
    if (msg.message == win::WM_LBUTTONDOWN || msg.message == win::WM_LBUTTONDBLCLK) {
        if (menuTime_) {
            const win::DWORD now = hooks_.now ? hooks_.now() : win::GetTickCount();
            const win::POINT at = hooks_.cursor ? hooks_.cursor() : win::POINT{};
            // Unsigned DWORD subtraction keeps the difference right when the tick count wraps
            // between the two readings.
            const bool soon = now - menuTime_ <= kSystemMenuDoubleClickMs;
            const bool still = at.x == menuPoint_.x && at.y == menuPoint_.y;
            // The note is cleared on any click, so only the first click after the menu can trigger
            // the exit.
            menuTime_ = 0;
            if (soon && still) {
                if (hooks_.postExit) hooks_.postExit();
                return true;
            }
        }
        return false;
    }
    const bool page = hooks_.hasCurrentPage && hooks_.hasCurrentPage();
    if (!page) return false;
    // Alt+F4 is consumed whether or not a close hook exists.
    if (msg.message == win::WM_SYSKEYDOWN && msg.wParam == win::VK_F4) {
        if (hooks_.clickClose) hooks_.clickClose();
        return true;
    }
    if (IsKeyMessage(msg.message)) {
        const win::HWND window = hooks_.acceleratorWindow ? hooks_.acceleratorWindow() : nullptr;
        const win::HACCEL table = hooks_.acceleratorTable ? hooks_.acceleratorTable() : nullptr;
        if (!window || !table) return false;
        if (!hooks_.hostInFront || !hooks_.hostInFront()) return false;
        // A key message is consumed only when the translate hook returns nonzero; it passes
        // through when no accelerator window or table exists or the host is not in front.
        return hooks_.translate && hooks_.translate(window, table, &msg) != 0;
    }
    return false;
}

}  // namespace mainapp
