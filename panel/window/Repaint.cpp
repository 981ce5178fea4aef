#include "panel/window/Repaint.h"

#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

void RepaintWindow(HWND hwnd) {
    if (!hwnd) return;
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

void ShowAndRepaint(HWND hwnd) {
    if (!hwnd) return;
    ShowWindow(hwnd, SW_SHOWNA);
    RepaintWindow(hwnd);
}

}  // namespace panel
