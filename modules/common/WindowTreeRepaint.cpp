/*
 * ForwardPaint takes the host's update rectangle before validating it, turns it into screen
 * coordinates and hands it to InvalidateWindowTree. That function maps it back into each window's
 * own client coordinates and invalidates it there without erasing. Screen coordinates are the
 * common frame that lets one rectangle serve windows at any depth.
 */
#include "modules/common/WindowTreeRepaint.h"

#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace modules {

namespace win = platform::win;

void InvalidateWindowTree(win::HWND window, const win::RECT* screenRect) {
    // The siblings are walked in a loop, the children recursively: a long row of
    // siblings does not deepen the stack.
    for (; window && window != win::GetDesktopWindow(); window = win::GetWindow(window, win::GW_HWNDNEXT)) {
        // The caller's screen rectangle is copied anew on each pass, because the conversion below
        // overwrites r for this window only.
        win::RECT r = *screenRect;
        win::POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        win::ScreenToClient(window, &corners[0]);
        win::ScreenToClient(window, &corners[1]);
        // Two corner points are converted rather than the rectangle itself, since ScreenToClient
        // works on points.
        r = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        win::InvalidateRect(window, &r, win::FALSE);
        InvalidateWindowTree(win::GetWindow(window, win::GW_CHILD), screenRect);
    }
}

void ForwardPaint(win::HWND host, win::HWND hosted) {
    win::RECT update{};
    // Read before BeginPaint, which validates the host and so empties its update region.
    const bool any = win::GetUpdateRect(host, &update, win::FALSE) != 0;
    win::PAINTSTRUCT ps{};
    // The paired calls validate the host even when nothing is forwarded; without them Windows
    // would keep sending WM_PAINT.
    win::BeginPaint(host, &ps);
    win::EndPaint(host, &ps);
    if (!any || !hosted) return;
    win::POINT corners[2] = {{update.left, update.top}, {update.right, update.bottom}};
    win::ClientToScreen(host, &corners[0]);
    win::ClientToScreen(host, &corners[1]);
    const win::RECT screen{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    InvalidateWindowTree(hosted, &screen);
}

}  // namespace modules
