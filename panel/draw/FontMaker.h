#pragma once
// Fonts of panels and their controls.
#include "platform/win/WinTypes.h"

namespace panel {

// A font of `size` tenths of a point-pixel (160 gives 16 pixels); style bit 0 bold, 1 italic,
// 2 underline, 3 strike-out. "MS Shell Dlg" (any case) or no face takes the character set
// of the ANSI code page. A nonzero `width` scales the average character width by
// |width| / |size|. Heights and widths stop at 2048 pixels. `dc` may be NULL (the screen).
platform::win::HFONT MakeFont(platform::win::HDC dc, const char* face, int size, int width, int style);

}  // namespace panel
