#pragma once
// Room that a box keeps for the text drawn in it.
#include "platform/win/WinTypes.h"

namespace platform::win {

// The rows a box keeps clear above its first line of text in the DC's font: the accents of
// capitals ("Â", "É", "Å"), which rise above the ascent of many fonts, then stay inside the
// box with a clear row under its top edge. 0 when they stay below that row anyway.
int CapitalAccentRoom(HDC dc);

}  // namespace platform::win
