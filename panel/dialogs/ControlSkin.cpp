#include "panel/dialogs/ControlSkin.h"

#include <algorithm>

#include "platform/win/Gdi.h"

namespace panel {

using namespace platform::win;

const CNTCHILD* SkinPiece(const CControlPreload* skin, int code) {
    if (!skin || !skin->preload || !skin->mapping || code < 0 || code >= kControlSkinRows) return nullptr;
    const int index = skin->mapping[code].childIndex;
    if (index < 0 || index >= skin->preload->count) return nullptr;
    return &skin->preload->children[index];
}

RECT SkinRect(const CControlPreload* skin, int code) {
    const CNTCHILD* c = SkinPiece(skin, code);
    if (!c) return {};
    return {c->resp.x, c->resp.y, c->resp.x + std::max<int>(c->resp.cx, 0), c->resp.y + std::max<int>(c->resp.cy, 0)};
}

void TilePiece(HDC dst, const RECT& area, HDC src, const RECT& piece) {
    const int pw = piece.width(), ph = piece.height();
    if (pw <= 0 || ph <= 0) return;
    for (int y = area.top; y < area.bottom; y += ph) {
        const int h = std::min(ph, int(area.bottom - y));
        for (int x = area.left; x < area.right; x += pw) {
            const int w = std::min(pw, int(area.right - x));
            BitBlt(dst, x, y, w, h, src, piece.left, piece.top, SRCCOPY);
        }
    }
}

}  // namespace panel
