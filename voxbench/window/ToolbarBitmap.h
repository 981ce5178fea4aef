#pragma once
// The toolbar picture (bitmap 106): images back, record, zoom in, unzoom, zoom out, play,
// stop and save, four looks each (disabled, normal, hover, pressed) in 30-pixel frames.
#include "platform/win/WinTypes.h"

namespace voxbench::window {

inline constexpr int kToolbarBitmapId = 106;

// A new bitmap the caller owns; null when the picture cannot be read.
platform::win::HBITMAP LoadToolbarBitmap();

}  // namespace voxbench::window
