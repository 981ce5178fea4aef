#pragma once
// The key track's 256 colours. Entries 0 to 23 are the track's own colours, 32 on hold the
// expression pictures' colours, 64 to 127 tint entries 0 to 63 (a level arrow or the play
// cursor over them) and 128 to 255 lighten entries 0 to 127 (the selection over them).
#include <cstdint>

#include "voxbench/views/ViewPicture.h"

namespace voxbench::views {

// The five base colours (COLORREF values: the low byte is red).
struct KeyTrackColours {
    uint32_t red = 0x0000FF, orange = 0x0080FF, grey = 0xF4F6F6, blue = 0xEAA053, lightBlue = 0xEBDEB4;
};

// The palette as the track is created (entries 64 to 255 derived from 0 to 127).
ViewPalette BuildKeyTrackPalette(const KeyTrackColours& colours = {});
// Derives entries 64 to 255 again from the entries below them; the first `keep` entries
// from 32 on (the pictures' colours) stay as they are.
void DeriveLayerEntries(ViewPalette& palette, int keep);

}  // namespace voxbench::views
