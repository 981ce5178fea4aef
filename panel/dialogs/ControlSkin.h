#pragma once
// Reading the pieces of a control skin: the skin child bound to a row of the control
// mapping table, and its response rectangle.
#include "panel/content/ControlMapping.h"
#include "panel/content/ControlPreload.h"
#include "platform/win/WinTypes.h"

namespace panel {

// The skin's child bound to `code`, or null when the skin has none.
const CNTCHILD* SkinPiece(const CControlPreload* skin, int code);
// Its response rectangle as left, top, right, bottom (empty when the piece is missing;
// negative sizes count as 0).
platform::win::RECT SkinRect(const CControlPreload* skin, int code);
// Tiles `piece` of `src` over `area` of `dst`, left to right and top to bottom, the last
// tile of each run cut.
void TilePiece(platform::win::HDC dst, const platform::win::RECT& area, platform::win::HDC src,
               const platform::win::RECT& piece);
// Fills `area` of `dst` with `piece` of `src` grown or shrunk to its size: the `edge`-pixel
// border kept (corners copied), the edges and the centre made of the piece's middle row and
// column repeated, so a framed piece stays one frame at any size.
void StretchPiece(platform::win::HDC dst, const platform::win::RECT& area, platform::win::HDC src,
                  const platform::win::RECT& piece, int edge);

}  // namespace panel
