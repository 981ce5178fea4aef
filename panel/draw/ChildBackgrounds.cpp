// Bitmaps of what lies under a child, for the controls placed in it.
#include <algorithm>

#include "panel/content/Content.h"
#include "panel/draw/CellTable.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

namespace {

// A new bitmap compatible with the panel window, `w` x `h`, holding the source's pixels at
// (sx, sy); parts outside the source stay black.
HBITMAP CopyArea(HWND panel, HBITMAP source, int sx, int sy, int w, int h) {
    if (!source) return nullptr;
    // Negative sizes count as zero, but the new bitmap is always at least 1 x 1 and is blacked out
    // first, so any part the source does not cover stays black.
    w = std::max(w, 0);
    h = std::max(h, 0);
    HDC screen = GetDC(panel);
    HBITMAP out = CreateCompatibleBitmap(screen, std::max(w, 1), std::max(h, 1));
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, out);
    PatBlt(dc, 0, 0, std::max(w, 1), std::max(h, 1), BLACKNESS);
    BITMAP bm{};
    GetObject(source, sizeof bm, &bm);
    int dx = 0, dy = 0;
    // A negative source origin shifts the destination by the same amount: with sx = -3 and w = 10,
    // source columns 0 to 6 land at destination x 3 to 9.
    if (sx < 0) dx = -sx, w += sx, sx = 0;
    if (sy < 0) dy = -sy, h += sy, sy = 0;
    // The width and height are cut to what the source holds beyond (sx, sy); if nothing remains,
    // the all-black bitmap is still returned.
    w = std::min(w, bm.bmWidth - sx);
    h = std::min(h, bm.bmHeight - sy);
    if (w > 0 && h > 0) {
        HDC src = CreateCompatibleDC(screen);
        HGDIOBJ oldSrc = SelectObject(src, source);
        BitBlt(dc, dx, dy, w, h, src, sx, sy, SRCCOPY);
        SelectObject(src, oldSrc);
        DeleteDC(src);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(panel, screen);
    return out;
}

// The origin of `cell` of a child in the face strip.
POINT CellOrigin(const CNTCHILD& c, int cell, int columns) {
    // Cells run left to right in rows of `columns`: with 4 columns, cell 5 is column 1 of row 1,
    // at (faceX + image.cx, faceY + image.cy). A negative cell, such as NormalCell's -1, reads as
    // cell 0.
    columns = std::max(columns, 1);
    cell = std::max(cell, 0);
    return POINT{c.faceX + (cell % columns) * c.image.cx, c.faceY + (cell / columns) * c.image.cy};
}

}  // namespace

HBITMAP CContent::GetRespBackground(int index, const RECT* part) {
    const CNTCHILD* c = GetChild(index);
    if (!c) return nullptr;
    // `part` is measured from the response rectangle's own corner; without it, the whole response
    // rectangle is copied from the background.
    RECT r{0, 0, c->resp.cx, c->resp.cy};
    if (part) r = *part;
    return CopyArea(m_hwnd, m_background, c->resp.x + r.left, c->resp.y + r.top, r.right - r.left,
                    r.bottom - r.top);
}

HBITMAP CContent::GetRespFace(int index, const RECT* part, int cell) {
    const CNTCHILD* c = GetChild(index);
    // A face is given only when image.y is above 0 and both image.x and faceX are not negative.
    // Without `part`, the `cell` argument is ignored and cell 0 is used.
    if (!c || !(c->image.y > 0) || c->image.x < 0 || c->faceX < 0) return nullptr;
    const POINT o = CellOrigin(*c, part ? cell : 0, m_columns);
    RECT r{0, 0, c->image.cx, c->image.cy};
    if (part) r = *part;
    return CopyArea(m_hwnd, m_face, o.x + r.left, o.y + r.top, r.right - r.left, r.bottom - r.top);
}

HBITMAP CContent::GetRespFaceCell(int index, const RECT* part, int cell) {
    const CNTCHILD* c = GetChild(index);
    if (!c || c->faceX < 0) return nullptr;
    const POINT o = CellOrigin(*c, cell, m_columns);
    // The response rectangle's offset from the image rectangle is added inside the cell, so the
    // copy is the cell's pixels under the response window rather than under the image window.
    const int shiftX = c->resp.x - c->image.x;
    const int shiftY = c->resp.y - c->image.y;
    RECT r{0, 0, c->resp.cx, c->resp.cy};
    if (part) r = *part;
    return CopyArea(m_hwnd, m_face, o.x + shiftX + r.left, o.y + shiftY + r.top, r.right - r.left,
                    r.bottom - r.top);
}

}  // namespace panel
