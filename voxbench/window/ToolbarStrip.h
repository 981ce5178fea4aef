#pragma once
// The toolbar's back (class "YKWaveBack"): tiled with the first look of one image of the
// toolbar picture, it passes its buttons' WM_COMMAND on to its own parent.
#include "platform/win/WinTypes.h"

namespace voxbench::window {

inline constexpr const char* kStripClass = "YKWaveBack";

platform::win::LRESULT ToolbarStripProc(platform::win::HWND h, platform::win::UINT msg, platform::win::WPARAM w,
                                        platform::win::LPARAM l);

// The picture (not owned); the tile is look 0 of the image, at x = index x frame x 4.
void SetStripImage(platform::win::HWND strip, platform::win::HBITMAP picture, int imageIndex, int tileWidth,
                   int frameWidth);

}  // namespace voxbench::window
