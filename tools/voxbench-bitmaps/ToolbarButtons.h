#pragma once
// Bitmap 106: the voice editor's toolbar pictures. Eight images (the toolbar back, record,
// zoom in, unzoom, zoom out, play, stop, save), each in four looks side by side (disabled,
// normal, hover, pressed), in 30-pixel frames of which the buttons show 29; 960 x 24.
#include "tools/voxbench-bitmaps/IndexedPicture.h"

namespace voxbench_bitmaps {

IndexedPicture DrawToolbarStrip();

}  // namespace voxbench_bitmaps
