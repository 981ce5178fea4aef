#include "panel/window/HoverTracker.h"

#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

namespace {
// Only the user-interface thread touches it.
HWND g_hovered = nullptr;

HWND TrackedWindow() {
    TRACKMOUSEEVENT q{};
    q.dwFlags = TME_QUERY;
    TrackMouseEvent(&q);
    return q.dwFlags & TME_LEAVE ? q.hwndTrack : nullptr;
}
}  // namespace

void MakeHoveredWindow(HWND hwnd, bool inside) {
    if (g_hovered && g_hovered != hwnd && IsWindow(g_hovered) && TrackedWindow() == g_hovered) {
        // Still tracked: the layer has not sent its leave, so it is sent here instead.
        TRACKMOUSEEVENT cancel{};
        cancel.dwFlags = TME_LEAVE | TME_CANCEL;
        cancel.hwndTrack = g_hovered;
        TrackMouseEvent(&cancel);
        PostMessage(g_hovered, WM_MOUSELEAVE, 0, 0);
    }
    g_hovered = hwnd;
    if (inside && TrackedWindow() != hwnd) {
        TRACKMOUSEEVENT t{};
        t.dwFlags = TME_LEAVE;
        t.hwndTrack = hwnd;
        TrackMouseEvent(&t);
    }
}

void ForgetHoveredWindow(HWND hwnd) {
    if (g_hovered == hwnd) g_hovered = nullptr;
}

HWND HoveredWindow() { return g_hovered; }

}  // namespace panel
