/*
 * Finds the skin child bound to a row of the control mapping table and copies its pixels between
 * device contexts. SkinPiece does the lookup with bounds checks, SkinRect turns the child into a
 * rectangle, and TilePiece and StretchPiece paint that rectangle into an area by repeating it or
 * by growing its middle.
 */
#include "panel/dialogs/ControlSkin.h"

#include <algorithm>

#include "platform/win/Gdi.h"

namespace panel {

using namespace platform::win;

const CNTCHILD* SkinPiece(const CControlPreload* skin, int code) {
    if (!skin || !skin->preload || !skin->mapping || code < 0 || code >= kControlSkinRows) return nullptr;
    const int index = skin->mapping[code].childIndex;
    // A negative or out-of-range child index means the row is bound to no child.
    if (index < 0 || index >= skin->preload->count) return nullptr;
    return &skin->preload->children[index];
}

RECT SkinRect(const CControlPreload* skin, int code) {
    const CNTCHILD* c = SkinPiece(skin, code);
    if (!c) return {};
    // A piece at (10, 5) sized 30 x -2 gives {10, 5, 40, 5}.
    return {c->resp.x, c->resp.y, c->resp.x + std::max<int>(c->resp.cx, 0), c->resp.y + std::max<int>(c->resp.cy, 0)};
}

void TilePiece(HDC dst, const RECT& area, HDC src, const RECT& piece) {
    const int pw = piece.width(), ph = piece.height();
    // An empty piece draws nothing, which also keeps the loops from stepping by 0 forever.
    if (pw <= 0 || ph <= 0) return;
    for (int y = area.top; y < area.bottom; y += ph) {
        // A 50-pixel area tiled with a 20-pixel piece gets tiles of 20, 20 and 10.
        const int h = std::min(ph, int(area.bottom - y));
        for (int x = area.left; x < area.right; x += pw) {
            const int w = std::min(pw, int(area.right - x));
            BitBlt(dst, x, y, w, h, src, piece.left, piece.top, SRCCOPY);
        }
    }
}

void StretchPiece(HDC dst, const RECT& area, HDC src, const RECT& piece, int edge) {
    const int pw = piece.width(), ph = piece.height(), aw = area.width(), ah = area.height();
    if (pw <= 0 || ph <= 0 || aw <= 0 || ah <= 0) return;
    // The border never takes more than half of the piece or of the area.
    const int ex = std::clamp(edge, 0, std::min((pw - 1) / 2, aw / 2));
    const int ey = std::clamp(edge, 0, std::min((ph - 1) / 2, ah / 2));
    const int mx = piece.left + pw / 2, my = piece.top + ph / 2;
    // Columns: source start and width for the left border, the middle and the right border.
    const int dx[3] = {area.left, area.left + ex, area.right - ex};
    const int dw[3] = {ex, aw - 2 * ex, ex};
    const int sx[3] = {piece.left, mx, piece.right - ex};
    const int sw[3] = {ex, 1, ex};
    const int dy[3] = {area.top, area.top + ey, area.bottom - ey};
    const int dh[3] = {ey, ah - 2 * ey, ey};
    const int sy[3] = {piece.top, my, piece.bottom - ey};
    const int sh[3] = {ey, 1, ey};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // An empty cell, like the middle when the area is exactly twice the border, is
            // skipped.
            if (dw[c] <= 0 || dh[r] <= 0) continue;
            // Cells the same size as their source, the corners, are copied; the rest are
            // stretched.
            if (dw[c] == sw[c] && dh[r] == sh[r])
                BitBlt(dst, dx[c], dy[r], dw[c], dh[r], src, sx[c], sy[r], SRCCOPY);
            else
                StretchBlt(dst, dx[c], dy[r], dw[c], dh[r], src, sx[c], sy[r], sw[c], sh[r], SRCCOPY);
        }
    }
}

}  // namespace panel
