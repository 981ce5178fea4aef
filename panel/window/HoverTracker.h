#pragma once
// The response window that last saw the cursor, shared by every panel of the process. The
// window layer's mouse tracking tells a window when the cursor leaves it; handing the hover
// to another window sends the old one the leave it is still owed, so every window gets
// exactly one WM_MOUSELEAVE per exit.
#include "platform/win/WinTypes.h"

namespace panel {

// Makes `hwnd` the hovered window. `inside`: the cursor is over it (it is then tracked; a
// window hovered from outside, such as a dragged thumb, is not).
void MakeHoveredWindow(platform::win::HWND hwnd, bool inside);
// The window got its WM_MOUSELEAVE or is going away.
void ForgetHoveredWindow(platform::win::HWND hwnd);
platform::win::HWND HoveredWindow();

}  // namespace panel
