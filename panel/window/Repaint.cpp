/*
 * Wraps the Win32 calls that invalidate a window and paint it synchronously, show a window without
 * activating it, and read the visible bit of a response window's style.
 */
#include "panel/window/Repaint.h"

#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

void RepaintWindow(HWND hwnd) {
    if (!hwnd) return;
    // FALSE leaves the background unerased; UpdateWindow then sends WM_PAINT straight away instead
    // of waiting for the queue.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

bool HiddenByPage(HWND response) { return response && !(GetWindowLong(response, GWL_STYLE) & WS_VISIBLE); }

void ShowAndRepaint(HWND hwnd) {
    if (!hwnd) return;
    ShowWindow(hwnd, SW_SHOWNA);
    RepaintWindow(hwnd);
}

}  // namespace panel
