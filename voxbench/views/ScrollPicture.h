#pragma once
// Drawing the overview scroll bar into its 8-bit picture: a ramp of the bar colour, the
// background in index 7 and the thumb built from 4 x 4 tiles.
#include <cstdint>

#include "voxbench/views/ViewPicture.h"
#include "voxbench/views/WaveScrollRecord.h"

namespace voxbench::views {

// Ten tiles of palette indices, four rows of four pixels each, top row first. Tiles 8 and
// 9 are not used by the bar.
extern const uint8_t kThumbTiles[10][16];

inline constexpr uint8_t kScrollBackground = 7;
inline constexpr uint8_t kThumbInside = 9;

// Index k = colour x k / 8 (k = 0 .. 8), index 9 red 112, green 108, blue 61.
void BuildScrollPalette(ViewPalette& palette, platform::win::COLORREF barColour);

// Draws background and thumb (record.thumbX, thumbWidth) and stores the hit zones. Bars
// of 8 pixels or less: false, nothing drawn (the dark fill).
bool DrawScrollBar(ViewPicture& picture, WaveScrollRecord& record);

}  // namespace voxbench::views
