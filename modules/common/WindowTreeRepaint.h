#pragma once
// Repainting a hosted control over a panel: the host window draws nothing itself; the area
// it was asked to paint is marked invalid (without erasing) in the hosted window, in the
// windows that follow it among its siblings and in all their children, so each draws
// itself over the panel's background.
#include "platform/win/WinTypes.h"

namespace modules {

// Marks screenRect (screen coordinates) invalid in window, its following siblings and
// all their children, recursively. Nothing for a null window or the desktop window.
void InvalidateWindowTree(platform::win::HWND window, const platform::win::RECT* screenRect);

// The WM_PAINT of a host window: takes the update rectangle, ends painting without
// drawing and passes the area on to `hosted` (see above).
void ForwardPaint(platform::win::HWND host, platform::win::HWND hosted);

}  // namespace modules
