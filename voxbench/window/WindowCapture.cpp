/*
 * Saves a window's on-screen area as a PNG. It composes the whole screen over black, clips the
 * window rectangle to the screen bounds, copies those rows into a new surface and writes that
 * surface. A missing window or one fully off screen sets `error` when given and returns false.
 */
#include "voxbench/window/WindowCapture.h"

#include <algorithm>

#include "platform/win/Gdi.h"
#include "platform/win/Png.h"
#include "platform/win/User.h"

namespace voxbench::window {

using namespace platform::win;

bool CaptureWindow(HWND window, const std::string& path, std::string* error) {
    RECT r;
    if (!window || !IsWindow(window) || !GetWindowRect(window, &r)) {
        if (error) *error = "no window to capture";
        return false;
    }
    const auto screen = ComposeScreen(RGB(0, 0, 0));
    const int left = std::max<int>(0, r.left), top = std::max<int>(0, r.top);
    const int right = std::min<int>(screen->width(), r.right), bottom = std::min<int>(screen->height(), r.bottom);
    if (right <= left || bottom <= top) {
        if (error) *error = "the window lies off the screen";
        return false;
    }
    Surface out(right - left, bottom - top);
    // Rows are copied with the offset of the clipped rectangle, so row `top` of the screen becomes
    // row 0 of the output.
    for (int y = top; y < bottom; ++y) std::copy_n(screen->row(y) + left, right - left, out.row(y - top));
    return WritePng(path, out, true, error);
}

}  // namespace voxbench::window
