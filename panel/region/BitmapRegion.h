#pragma once
// Window regions from the opaque pixels of a bitmap.
#include <cstdint>

#include "platform/win/WinTypes.h"

namespace panel {

// The pixels of columns 0..width-1 whose colour differs from `transparent` (CLR_INVALID or
// -1: the pixel at (0, 0); width -1: the bitmap's width), as one-row runs, shifted by the
// offset of `hwnd`'s client area inside the window (none without a window). NULL when no
// pixel differs.
platform::win::HRGN BitmapToRegion(platform::win::HWND hwnd, platform::win::HBITMAP bitmap,
                                   platform::win::COLORREF transparent, int width);

// Offset of the client area's origin inside the window rectangle (none without a window):
// the shift BitmapToRegion gives its rectangles.
platform::win::POINT ClientOffset(platform::win::HWND hwnd);

// How many times a region was computed from pixels in this process (tests check that a
// cached region is taken without reading pixels).
uint64_t BitmapToRegionCount();

// Sizes the window so that its client area has the bitmap's size (the bottom border taken
// equal to the side border); position and z-order kept.
void SizeWindowToBitmap(platform::win::HWND hwnd, platform::win::HBITMAP bitmap);

}  // namespace panel
