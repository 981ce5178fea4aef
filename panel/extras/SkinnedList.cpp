/*
 * Paints list popups either from a control skin's list pieces or in flat colours, and works out
 * the margins around the text area. PaintList decides whether the lines overflow, then stretches
 * the frame, background and text-area pieces out of the skin's background bitmap through a memory
 * DC. It adds the scroll column when the lines overflow, then draws the visible lines with the
 * selection highlight. ListFrameExtra and ListTextArea use the same margin arithmetic, so the size
 * reserved with one matches the area the lines are drawn in.
 */
#include "panel/extras/SkinnedList.h"

#include <algorithm>
#include <cmath>

#include "panel/dialogs/ControlSkin.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

namespace {

// Inverted rectangles also count as empty, so such skin pieces are skipped rather than drawn.
bool Empty(const RECT& r) { return r.width() <= 0 || r.height() <= 0; }

// A piece copied at its own size to (x, y).
void CopyPiece(HDC dst, int x, int y, HDC src, const RECT& piece) {
    if (!Empty(piece)) BitBlt(dst, x, y, piece.width(), piece.height(), src, piece.left, piece.top, SRCCOPY);
}

// Always at least one line, and a zero line height is read as 1 to avoid dividing by zero; a
// 70-pixel area with 18-pixel lines gives 3.
int VisibleLines(const RECT& area, int lineHeight) { return std::max(1, area.height() / std::max(1, lineHeight)); }

void FillFlat(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// The scroll bar in the column `col`: up and down buttons at its ends, the track between
// them and the thumb placed in proportion to the top line.
void PaintScroll(HDC dc, HDC src, const CControlPreload* skin, const RECT& col, const ListPaint& p, int visible) {
    const RECT sc = SkinRect(skin, kSkinListSc);
    StretchPiece(dc, col, src, sc, 1);
    const RECT up = SkinRect(skin, kSkinScrUp), down = SkinRect(skin, kSkinScrDn);
    const RECT track = SkinRect(skin, kSkinScroll), roll = SkinRect(skin, kSkinScrRoll);
    const RECT thumb = SkinRect(skin, kSkinScrBtn);
    // Pieces are placed by their offset from the scroll column piece: with a column at y 2..76, an
    // up button at 2..10 and a down button at 68..76, the track runs from 8 below the column's top
    // to 8 above its bottom.
    const int upBottom = Empty(up) ? col.top : col.top + (up.bottom - sc.top);
    const int downTop = Empty(down) ? col.bottom : col.bottom - (sc.bottom - down.top);
    CopyPiece(dc, col.left + (up.left - sc.left), col.top + (up.top - sc.top), src, up);
    CopyPiece(dc, col.left + (down.left - sc.left), downTop, src, down);
    if (Empty(track) || downTop <= upBottom) return;
    const RECT t{col.left + (track.left - sc.left), upBottom, col.left + (track.right - sc.left), downTop};
    StretchPiece(dc, t, src, track, 1);
    RECT r = t;
    // The thumb's rail keeps the roll piece's insets inside the track; without a roll piece the
    // whole track is the rail.
    if (!Empty(roll)) {
        r = {col.left + (roll.left - sc.left), t.top + (roll.top - track.top), col.left + (roll.right - sc.left),
             t.bottom - (track.bottom - roll.bottom)};
        StretchPiece(dc, r, src, roll, 1);
    }
    if (Empty(thumb) || r.height() <= 0) return;
    // The thumb moves over the rail's height minus its own, one step per possible top line: with 6
    // lines and 3 visible there are 3 steps, so top 3 puts it at the bottom; the clamp keeps any
    // top inside the rail.
    const int total = int(p.lines->size());
    const int range = std::max(0, int(r.height()) - int(thumb.height()));
    const int steps = std::max(1, total - visible);
    const int y = r.top + std::clamp(int(std::lround(double(range) * p.top / steps)), 0, range);
    const RECT at{col.left + (thumb.left - sc.left), y, col.left + (thumb.right - sc.left),
                  y + std::min<int>(thumb.height(), r.height())};
    StretchPiece(dc, at, src, thumb, 1);
}

}  // namespace

bool HasListLook(const CControlPreload* skin) {
    return skin && skin->preload && skin->preload->background && !Empty(SkinRect(skin, kSkinList)) &&
           !Empty(SkinRect(skin, kSkinListTx));
}

// Without the scroll bar the left margin is used twice; with it the skin's right margin is used
// instead. A 50-wide list round a text area at x 4..36 gives 8 or 4 + 14 = 18, and a 78-high list
// round a 70-high text area adds 8.
SIZE ListFrameExtra(const CControlPreload* skin, bool scroll) {
    if (!HasListLook(skin)) return {0, 0};
    const RECT list = SkinRect(skin, kSkinList), tx = SkinRect(skin, kSkinListTx);
    const int left = std::max<int>(0, tx.left - list.left);
    const int right = scroll ? std::max<int>(0, list.right - tx.right) : left;
    return {left + right, std::max<int>(0, list.height() - tx.height())};
}

int ListTextHeight(const CControlPreload* skin) { return HasListLook(skin) ? SkinRect(skin, kSkinListTx).height() : 0; }

RECT ListTextArea(const CControlPreload* skin, const RECT& client, bool scroll) {
    if (!HasListLook(skin)) return client;
    const RECT list = SkinRect(skin, kSkinList), tx = SkinRect(skin, kSkinListTx);
    const int left = std::max<int>(0, tx.left - list.left);
    const int right = scroll ? std::max<int>(0, list.right - tx.right) : left;
    return {client.left + left, client.top + std::max<int>(0, tx.top - list.top), client.right - right,
            client.bottom - std::max<int>(0, list.bottom - tx.bottom)};
}

void PaintList(HDC dc, const RECT& client, const CControlPreload* skin, const ListPaint& p) {
    static const std::vector<std::string> kNone;
    const std::vector<std::string>& lines = p.lines ? *p.lines : kNone;
    const bool skinned = HasListLook(skin);
    RECT area = client;
    bool scroll = false;
    HDC src = nullptr;
    HGDIOBJ oldSrc = nullptr;
    if (skinned) {
        // The scroll bar only narrows the text area, so the lines that fit without it are as many
        // as with it.
        scroll = int(lines.size()) > VisibleLines(ListTextArea(skin, client, false), p.lineHeight);
        area = ListTextArea(skin, client, scroll);
        src = CreateCompatibleDC(nullptr);
        oldSrc = SelectObject(src, skin->preload->background);
        const RECT list = SkinRect(skin, kSkinList), bk = SkinRect(skin, kSkinListBk), tx = SkinRect(skin, kSkinListTx);
        // Frame, then the list background inside it, then the text area.
        const int frame = Empty(bk) ? 1 : std::max<int>(1, bk.left - list.left);
        StretchPiece(dc, client, src, list, frame);
        if (!Empty(bk)) {
            const int right = scroll ? std::max<int>(0, list.right - bk.right) : frame;
            const RECT inner{client.left + frame, client.top + std::max<int>(0, bk.top - list.top), client.right - right,
                             client.bottom - std::max<int>(0, list.bottom - bk.bottom)};
            StretchPiece(dc, inner, src, bk, std::max<int>(1, tx.left - bk.left));
        }
        StretchPiece(dc, area, src, tx, 1);
        const RECT sc = SkinRect(skin, kSkinListSc);
        if (scroll && !Empty(sc)) {
            // The column keeps the skin's distances from the list's edges: a column at x 40..48 in
            // a 50-wide list sits 10 to 2 pixels in from the client's right.
            const RECT col{client.right - (list.right - sc.left), client.top + (sc.top - list.top),
                           client.right - (list.right - sc.right), client.bottom - (list.bottom - sc.bottom)};
            // PaintScroll counts lines through shown.lines, so it gets the resolved list, never a
            // null pointer.
            ListPaint shown = p;
            shown.lines = &lines;
            PaintScroll(dc, src, skin, col, shown, VisibleLines(area, p.lineHeight));
        }
    } else {
        FillFlat(dc, client, p.back);
    }
    HGDIOBJ oldFont = p.font ? SelectObject(dc, p.font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, p.text);
    // Inside a skinned text area the selection keeps off its outline.
    const int inset = skinned ? 1 : 0;
    // The loop starts at the top line, reading a negative top as 0, and stops when the lines run
    // out or a line would start below the area; the last line is clipped to the area.
    for (int line = std::max(0, p.top), y = area.top; line < int(lines.size()) && y < area.bottom;
         ++line, y += p.lineHeight) {
        RECT r{area.left, y, area.right, std::min<int>(y + p.lineHeight, area.bottom)};
        if (line == p.selected) FillFlat(dc, {r.left + inset, std::max<int>(r.top, area.top + inset), r.right - inset,
                                              std::min<int>(r.bottom, area.bottom - inset)}, p.selectedBack);
        // The padding is applied after the highlight, so the highlight spans the full width and
        // only the text is inset.
        r.left += p.padding;
        DrawText(dc, lines[line].c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (oldFont) SelectObject(dc, oldFont);
    if (src) {
        SelectObject(src, oldSrc);
        DeleteDC(src);
    }
}

}  // namespace panel
