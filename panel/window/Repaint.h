#pragma once
// Repainting child windows at once.
#include "platform/win/WinTypes.h"

namespace panel {

// Invalidates the window and paints it now (nothing for NULL).
void RepaintWindow(platform::win::HWND hwnd);
// Shows the window without activating it, then repaints it.
void ShowAndRepaint(platform::win::HWND hwnd);

}  // namespace panel
