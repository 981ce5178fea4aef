#pragma once
// Repainting child windows at once.
#include "platform/win/WinTypes.h"

namespace panel {

// Invalidates the window and paints it now (nothing for NULL).
void RepaintWindow(platform::win::HWND hwnd);
// Shows the window without activating it, then repaints it.
void ShowAndRepaint(platform::win::HWND hwnd);
// True when a child's page hid it: its response window is hidden itself (an image window that
// has nothing to show hides on its own, its response window never does). A change of state
// then only marks the child; its windows stay hidden until the page shows them again.
bool HiddenByPage(platform::win::HWND response);

}  // namespace panel
