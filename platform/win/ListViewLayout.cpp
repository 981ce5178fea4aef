// List view geometry (cells of the icon views, rows of the list and report views) and
// drawing, with the custom-draw stages told to the parent.
#include <algorithm>
#include <cstring>

#include "platform/win/Internal.h"
#include "platform/win/ListViewState.h"

namespace platform::win::detail {

// Reads the style bits from the window on every call, so a style change made with SetWindowLongPtr
// takes effect at the next layout or paint.
DWORD ListViewStyle(HWND h) { return DWORD(GetWindowLongPtr(h, GWL_STYLE)); }

// Builds the layout from the client size, font line height, image size and item count. Example,
// icon view with 32x32 images and 13 px lines: cellW = max(48, 75) = 75 and cellH = 32 + 26 + 12 =
// 70. A 300 px wide client then holds 4 cells per row.
ListViewGeometry MeasureListView(HWND h, const ListViewState* st) {
    ListViewGeometry g;
    g.view = int(ListViewView(h));
    RECT rc;
    GetClientRect(h, &rc);
    // The scroll bar's column is taken out of the width, so cells and rows never extend under the
    // bar.
    g.width = rc.right - (BarShown(st->bar) ? kScrollBarWidth : 0);
    g.height = rc.bottom;
    g.fontH = MeasureDc(st->font).LineHeight();
    // The icon view sizes its cells from the normal image list and every other view from the small
    // list; with no list the image size stays zero.
    HIMAGELIST images = g.view == LVS_ICON ? st->normal : st->small;
    if (images) ImageList_GetIconSize(images, &g.imageW, &g.imageH);
    int count = int(st->items.size());
    switch (g.view) {
    case LVS_ICON:
        // A positive icon spacing set through LVM_SETICONSPACING overrides the computed cell size.
        g.cellW = st->spacing.cx > 0 ? st->spacing.cx : std::max(g.imageW + 16, 75);
        g.cellH = st->spacing.cy > 0 ? st->spacing.cy : g.imageH + 2 * g.fontH + 12;
        g.perRow = std::max(1, g.width / std::max(1, g.cellW));
        break;
    case LVS_SMALLICON:
        g.cellH = std::max(g.fontH + 4, g.imageH + 2);
        // With 16 px images the width is max(120, 120) = 120, capped at the client width; an 80 px
        // client gets 80 px cells, one per row.
        g.cellW = std::min(std::max(1, g.width), std::max(120, g.imageW + 104));
        g.perRow = std::max(1, g.width / std::max(1, g.cellW));
        break;
    default:  // report and list: one item per row
        // The header band is fontH + 6 pixels, and only the report view without LVS_NOCOLUMNHEADER
        // has one.
        g.header = g.view == LVS_REPORT && !(ListViewStyle(h) & LVS_NOCOLUMNHEADER) ? g.fontH + 6 : 0;
        g.cellH = std::max(g.fontH + 4, g.imageH + 2);
        g.cellW = g.width;
        g.perRow = 1;
        break;
    }
    // Rounds up: 10 items at 4 per row need 3 rows.
    g.rows = (count + g.perRow - 1) / g.perRow;
    // page counts only whole rows below the header, and is at least 1 even in a tiny window.
    g.page = std::max(1, (g.height - g.header) / std::max(1, g.cellH));
    return g;
}

// Sums the widths of the columns before the given one. A column past the end is clamped, so
// passing the column count gives the total width; with widths 100 and 80, column 2 starts at 180.
int ListViewColumnLeft(const ListViewState* st, int column) {
    int x = 0;
    for (int k = 0; k < column && k < int(st->columns.size()); ++k) x += st->columns[size_t(k)].width;
    return x;
}

// Item index maps to row and column by perRow; st->top is the first visible row, so rows scrolled
// above it get negative tops. Example: with 4 cells per row, item 5 is row 1, column 1.
RECT ListViewItemRect(HWND h, const ListViewState* st, const ListViewGeometry& g, int item, int code, int sub) {
    int row = item / g.perRow, col = item % g.perRow;
    int top = g.header + (row - st->top) * g.cellH;
    bool fullRow = st->exStyle & LVS_EX_FULLROWSELECT;
    if (g.view == LVS_ICON) {
        RECT cell{col * g.cellW, top, (col + 1) * g.cellW, top + g.cellH};
        int ix = cell.left + (g.cellW - g.imageW) / 2;
        RECT icon{ix, top + 2, ix + g.imageW, top + 2 + g.imageH};
        // The label sits under the icon, is inset 2 px and is limited to two text lines, never
        // past the cell bottom.
        RECT label{cell.left + 2, icon.bottom + 2, cell.right - 2, std::min(cell.bottom, icon.bottom + 2 + 2 * g.fontH + 2)};
        if (code == LVIR_ICON) return icon;
        if (code == LVIR_LABEL) return label;
        if (code == LVIR_SELECTBOUNDS) return {cell.left + 2, icon.top, cell.right - 2, label.bottom};
        return cell;
    }
    // A report row starts at 0 and ends at the last column's right edge, or at the client width
    // when there are no columns; the list and small-icon views use the item's own cell.
    int left = g.view == LVS_REPORT ? 0 : col * g.cellW;
    int right = g.view == LVS_REPORT ? (st->columns.empty() ? g.width : ListViewColumnLeft(st, int(st->columns.size())))
                                     : left + g.cellW;
    RECT bounds{left, top, right, top + g.cellH};
    // For report sub-items 1 and up only that column's cell is returned and code is ignored;
    // sub-item 0 falls through to the icon and label rects.
    if (g.view == LVS_REPORT && sub > 0 && sub < int(st->columns.size())) {
        int x = ListViewColumnLeft(st, sub);
        return {x, top, x + st->columns[size_t(sub)].width, top + g.cellH};
    }
    // In report view the label of column 0 ends at the first column's right edge, not at the row's
    // end.
    int firstRight = g.view == LVS_REPORT && !st->columns.empty() ? st->columns[0].width : right;
    RECT icon{left + 2, top + (g.cellH - g.imageH) / 2, left + 2 + g.imageW, top + (g.cellH - g.imageH) / 2 + g.imageH};
    RECT label{icon.right + 2, top, firstRight, top + g.cellH};
    if (code == LVIR_ICON) return icon;
    if (code == LVIR_LABEL) return label;
    // Without full-row select, the selection box spans only icon and label, so clicks and
    // highlight stop at the first column.
    if (code == LVIR_SELECTBOUNDS) return fullRow ? bounds : RECT{icon.left, top, label.right, top + g.cellH};
    (void)h;
    return bounds;
}

// Gives the first and last item indexes touched by the visible rows. rowsInView rounds up so a
// partly shown bottom row is drawn. Example: height 200, header 19 and cellH 17 give 11 rows; with
// top 5, one item per row and 12 items, first is 5 and last is 11. An empty list gives first 0 and
// last -1, so paint loops do nothing.
void ListViewVisibleRange(const ListViewState* st, const ListViewGeometry& g, int* first, int* last) {
    int count = int(st->items.size());
    *first = std::min(count, st->top * g.perRow);
    int rowsInView = (g.height - g.header + g.cellH - 1) / std::max(1, g.cellH);
    *last = std::min(count, (st->top + rowsInView) * g.perRow) - 1;
}

// Returns the item under pt, or -1, and sets flags to LVHT_NOWHERE, LVHT_ONITEMICON or
// LVHT_ONITEMLABEL. Points in the header band or outside the client area miss at once.
int ListViewHitTest(HWND h, const ListViewState* st, const ListViewGeometry& g, POINT pt, UINT* flags, int* sub) {
    if (sub) *sub = 0;
    *flags = LVHT_NOWHERE;
    if (pt.y < g.header || pt.x < 0 || pt.x >= g.width || pt.y >= g.height) return -1;
    int row = st->top + (pt.y - g.header) / std::max(1, g.cellH);
    int col = pt.x / std::max(1, g.cellW);
    // In the report and list views each row holds one item, so the horizontal position never picks
    // a different item.
    if (g.view == LVS_REPORT || g.view == LVS_LIST) col = 0;
    // In the icon views a point right of the last whole cell falls past perRow and counts as a
    // miss.
    if (col >= g.perRow) return -1;
    int item = row * g.perRow + col;
    if (item < 0 || item >= int(st->items.size())) return -1;
    RECT icon = ListViewItemRect(h, st, g, item, LVIR_ICON), label = ListViewItemRect(h, st, g, item, LVIR_LABEL);
    // The sub-item is the rightmost column whose left edge is at or before pt.x; it is only
    // computed when the caller passes sub.
    if (g.view == LVS_REPORT && sub) {
        for (int k = int(st->columns.size()) - 1; k >= 0; --k)
            if (pt.x >= ListViewColumnLeft(st, k)) {
                *sub = k;
                break;
            }
    }
    // The icon is tested before the label, so a point inside both counts as on the icon.
    if (PtInRect(&icon, pt)) {
        *flags = LVHT_ONITEMICON;
    } else if (PtInRect(&label, pt)) {
        *flags = LVHT_ONITEMLABEL;
    } else {
        RECT sel = ListViewItemRect(h, st, g, item, LVIR_SELECTBOUNDS);
        RECT bounds = ListViewItemRect(h, st, g, item, LVIR_BOUNDS);
        // In report view anywhere on the row counts as the label under full-row select, or when
        // the point is in a sub-item column.
        if (g.view == LVS_REPORT && PtInRect(&bounds, pt) && (st->exStyle & LVS_EX_FULLROWSELECT || *sub > 0)) {
            *flags = LVHT_ONITEMLABEL;
        } else if (!PtInRect(&sel, pt)) {
            // Blank space outside the selection bounds, such as the empty sides of an icon cell,
            // counts as no item.
            return -1;
        } else {
            *flags = LVHT_ONITEMLABEL;
        }
    }
    return item;
}

namespace {

// Stamps the stage into the record and sends it as NM_CUSTOMDRAW, returning the parent's CDRF_
// answer. Callers reuse one record across stages, so the stage must be set each time.
LRESULT CustomDraw(HWND h, NMLVCUSTOMDRAW* cd, DWORD stage) {
    cd->nmcd.dwDrawStage = stage;
    return SendNotify(h, &cd->nmcd.hdr, NM_CUSTOMDRAW);
}

void DrawBackground(HWND h, HDC dc, const ListViewState* st, const RECT& area) {
    // CLR_DEFAULT means the system window color; CLR_NONE falls back to the brush the parent gives
    // for WM_CTLCOLORLISTBOX.
    COLORREF bk = st->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : st->bk;
    if (bk != CLR_NONE) {
        HBRUSH b = CreateSolidBrush(bk);
        FillRect(dc, &area, b);
        DeleteObject(b);
    } else {
        FillRect(dc, &area, ControlColors(h, dc, WM_CTLCOLORLISTBOX));
    }
    if (!st->bkImage) return;
    BITMAP bm;
    // A bitmap that cannot be read or has no size is skipped, which also keeps the tile offset
    // from dividing by zero.
    if (!GetObject(st->bkImage, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, st->bkImage);
    if (st->tileBkImage) {
        // The tiles scroll with the items.
        int offset = (st->top * MeasureListView(h, st).cellH) % bm.bmHeight;
        for (int y = -offset; y < area.bottom; y += bm.bmHeight)
            for (int x = 0; x < area.right; x += bm.bmWidth) BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    } else {
        BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
}

// Draws each column as a raised box with its text inset 6 px and aligned by the column format.
// Space right of the last column gets an empty raised box.
void DrawHeader(HDC dc, const ListViewState* st, const ListViewGeometry& g, int clientWidth) {
    RECT bar{0, 0, clientWidth, g.header};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    int x = 0;
    for (const ListViewColumn& c : st->columns) {
        RECT r{x, 0, x + c.width, g.header};
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        RECT t{r.left + 6, r.top, r.right - 6, r.bottom};
        UINT align = c.fmt == LVCFMT_RIGHT ? DT_RIGHT : c.fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
        DrawText(dc, c.text.c_str(), -1, &t, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        x += c.width;
    }
    if (x < clientWidth) {
        RECT rest{x, 0, clientWidth, g.header};
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT);
    }
}

// Draws one item (or, in report view with `sub` >= 0, one of its cells) the default way.
void DrawItem(HWND h, HDC dc, ListViewState* st, const ListViewGeometry& g, int i, int sub, const NMLVCUSTOMDRAW& cd) {
    // Called once per item for its icon and first column, and once per further report column with
    // sub set to that column.
    const ListViewItem& it = st->items[size_t(i)];
    // Selection only shows while the control has focus, or always with LVS_SHOWSELALWAYS.
    bool selected = (it.state & LVIS_SELECTED) && (st->focus || (ListViewStyle(h) & LVS_SHOWSELALWAYS));
    bool hot = i == st->hot && (st->exStyle & LVS_EX_TRACKSELECT);
    bool report = g.view == LVS_REPORT;
    bool fullRow = report && (st->exStyle & LVS_EX_FULLROWSELECT);
    // Without focus a selected item is painted in button face with window text instead of
    // highlight colors.
    HBRUSH selBrush = GetSysColorBrush(st->focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    COLORREF selText = GetSysColor(st->focus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    // Uses the custom-draw text color unless it is CLR_DEFAULT, which becomes window text, or gray
    // text when the window is disabled.
    COLORREF text = cd.clrText == CLR_DEFAULT ? GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT) : cd.clrText;
    if (hot && !selected) text = GetSysColor(COLOR_HIGHLIGHT);
    auto cellText = [&](int column, RECT r) {
        // A display column maps to the sub-item it shows; a column past the list maps to the
        // sub-item of the same number.
        int subItem = column < int(st->columns.size()) ? st->columns[size_t(column)].subItem : column;
        std::string s = ListViewText(h, st, i, subItem);
        // Only column 0 gets the selection fill unless full-row select is on.
        bool cellSelected = selected && (column == 0 || fullRow);
        if (cellSelected)
            FillRect(dc, &r, selBrush);
        else if (cd.clrTextBk != CLR_DEFAULT && cd.clrTextBk != CLR_NONE) {
            HBRUSH b = CreateSolidBrush(cd.clrTextBk);
            FillRect(dc, &r, b);
            DeleteObject(b);
        }
        SetTextColor(dc, cellSelected ? selText : text);
        RECT t{r.left + 3, r.top, r.right - 3, r.bottom};
        int fmt = column < int(st->columns.size()) ? st->columns[size_t(column)].fmt : LVCFMT_LEFT;
        UINT align = fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
        DrawText(dc, s.c_str(), -1, &t, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    };
    // A report cell past column 0 draws only its text, with no icon and no focus box.
    if (report && sub > 0) {
        cellText(sub, ListViewItemRect(h, st, g, i, LVIR_BOUNDS, sub));
        return;
    }
    HIMAGELIST images = g.view == LVS_ICON ? st->normal : st->small;
    RECT icon = ListViewItemRect(h, st, g, i, LVIR_ICON);
    // Under full-row select the first column's area is filled here, because its label rect starts
    // after the icon; the later columns are filled by their own cell text.
    if (fullRow && selected) {
        RECT row = ListViewItemRect(h, st, g, i, LVIR_BOUNDS);
        row.right = std::max(row.right, st->columns.empty() ? g.width : st->columns[0].width);
        RECT first{row.left, row.top, st->columns.empty() ? row.right : st->columns[0].width, row.bottom};
        FillRect(dc, &first, selBrush);
    }
    if (images) {
        int image = ListViewImage(h, st, i);
        // A negative image index means no image. The selected look is used only in icon view and
        // only while the control has focus.
        if (image >= 0)
            ImageList_Draw(images, image, dc, icon.left, icon.top,
                           ILD_TRANSPARENT | (selected && g.view == LVS_ICON && st->focus ? ILD_SELECTED : 0));
    }
    RECT label = ListViewItemRect(h, st, g, i, LVIR_LABEL);
    if (g.view == LVS_ICON) {
        std::string s = ListViewText(h, st, i, 0);
        // Starts with zero height so DT_CALCRECT can grow it to the wrapped text's size without
        // drawing.
        RECT measure{label.left, label.top, label.right, label.top};
        DrawText(dc, s.c_str(), -1, &measure, DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_CALCRECT);
        // The highlight box is the text width plus 4 px, clamped to the label, and centred under
        // the icon.
        int w = std::min(label.right - label.left, measure.right - measure.left + 4);
        int hgt = std::min(label.bottom - label.top, measure.bottom - measure.top);
        RECT box{label.left + (label.right - label.left - w) / 2, label.top, 0, label.top + hgt};
        box.right = box.left + w;
        if (selected) FillRect(dc, &box, selBrush);
        SetTextColor(dc, selected ? selText : text);
        RECT t = label;
        // Text is cut at the box bottom, so a label longer than two lines ends in an ellipsis.
        t.bottom = box.bottom;
        DrawText(dc, s.c_str(), -1, &t, DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS | DT_NOPREFIX);
        if (st->focus && (it.state & LVIS_FOCUSED)) DrawFocusRect(dc, &box);
        return;
    }
    cellText(0, label);
    // The focus box needs both keyboard focus and the item's LVIS_FOCUSED bit; under full-row
    // select it wraps the whole row.
    if (st->focus && (it.state & LVIS_FOCUSED)) {
        RECT f = fullRow ? ListViewItemRect(h, st, g, i, LVIR_BOUNDS) : label;
        DrawFocusRect(dc, &f);
    }
}

}  // namespace

// Paints in order: font and transparent text mode, background, the whole-paint notice, then
// visible items unless the parent skips them, then grid lines, header, the post-paint notice, and
// finally restores the old font.
void PaintListView(HWND h, HDC dc, ListViewState* st) {
    ListViewGeometry g = MeasureListView(h, st);
    RECT area{0, 0, g.width, g.height};
    HGDIOBJ oldFont = SelectObject(dc, st->font ? HGDIOBJ(st->font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    DrawBackground(h, dc, st, area);
    NMLVCUSTOMDRAW cd;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = area;
    cd.clrText = st->text;
    cd.clrTextBk = st->textBk;
    LRESULT whole = CustomDraw(h, &cd, CDDS_PREPAINT);
    if (!(whole & CDRF_SKIPDEFAULT)) {
        int first, last;
        ListViewVisibleRange(st, g, &first, &last);
        // Clips drawing to below the header, so rows scrolled under it cannot paint over the
        // header band.
        IntersectClipRect(dc, 0, g.header, g.width, g.height);
        bool ownerDraw = g.view == LVS_REPORT && (ListViewStyle(h) & LVS_OWNERDRAWFIXED);
        for (int i = first; i <= last; ++i) {
            const ListViewItem& it = st->items[size_t(i)];
            NMLVCUSTOMDRAW item;
            item.nmcd.hdc = dc;
            item.nmcd.rc = ListViewItemRect(h, st, g, i, LVIR_BOUNDS);
            item.nmcd.dwItemSpec = ULONG_PTR(i);
            item.nmcd.uItemState = ((it.state & LVIS_SELECTED) ? CDIS_SELECTED : 0) |
                                   ((it.state & LVIS_FOCUSED) && st->focus ? CDIS_FOCUS : 0) |
                                   (i == st->hot ? CDIS_HOT : 0) | (IsWindowEnabled(h) ? 0 : CDIS_DISABLED);
            item.nmcd.lItemlParam = it.param;
            item.clrText = st->text;
            item.clrTextBk = st->textBk;
            // Item notices are sent only when the parent asked for them in its answer to the
            // whole-paint stage.
            LRESULT answer = (whole & CDRF_NOTIFYITEMDRAW) ? CustomDraw(h, &item, CDDS_ITEMPREPAINT) : CDRF_DODEFAULT;
            // The parent may destroy the window or delete items while handling the notice, so the
            // loop stops before indexing past the shortened list.
            if (!IsWindow(h) || size_t(i) >= st->items.size()) break;
            if (!(answer & CDRF_SKIPDEFAULT)) {
                // Owner draw applies only in report view with LVS_OWNERDRAWFIXED; the parent gets
                // WM_DRAWITEM for the whole row, and no default drawing follows.
                if (ownerDraw) {
                    DRAWITEMSTRUCT d;
                    d.CtlType = ODT_LISTVIEW;
                    d.CtlID = UINT(GetDlgCtrlID(h));
                    d.itemID = UINT(i);
                    d.itemAction = ODA_DRAWENTIRE;
                    d.itemState = ((it.state & LVIS_SELECTED) ? ODS_SELECTED : 0) | ((it.state & LVIS_FOCUSED) && st->focus ? ODS_FOCUS : 0);
                    d.hwndItem = h;
                    d.hDC = dc;
                    d.rcItem = item.nmcd.rc;
                    d.itemData = ULONG_PTR(it.param);
                    if (HWND p = GetParent(h)) SendMessage(p, WM_DRAWITEM, WPARAM(d.CtlID), reinterpret_cast<LPARAM>(&d));
                } else if (g.view == LVS_REPORT && (answer & CDRF_NOTIFYSUBITEMDRAW)) {
                    // At least one cell notice is sent, even for a report view with no columns.
                    int columns = std::max<int>(1, int(st->columns.size()));
                    for (int c = 0; c < columns; ++c) {
                        NMLVCUSTOMDRAW cell = item;
                        cell.iSubItem = c;
                        cell.nmcd.rc = ListViewItemRect(h, st, g, i, LVIR_BOUNDS, c);
                        LRESULT a = CustomDraw(h, &cell, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
                        if (!(a & CDRF_SKIPDEFAULT)) DrawItem(h, dc, st, g, i, c, cell);
                        if (a & CDRF_NOTIFYPOSTPAINT) CustomDraw(h, &cell, CDDS_ITEMPOSTPAINT | CDDS_SUBITEM);
                    }
                } else {
                    // Default path: the first column with its icon, then each further report
                    // column's text cell.
                    DrawItem(h, dc, st, g, i, -1, item);
                    if (g.view == LVS_REPORT)
                        for (int c = 1; c < int(st->columns.size()); ++c) DrawItem(h, dc, st, g, i, c, item);
                }
            }
            if (answer & CDRF_NOTIFYPOSTPAINT) CustomDraw(h, &item, CDDS_ITEMPOSTPAINT);
        }
        if (g.view == LVS_REPORT && (st->exStyle & LVS_EX_GRIDLINES)) {
            HBRUSH line = GetSysColorBrush(COLOR_BTNFACE);
            // Horizontal lines sit on each row's bottom pixel and continue below the last item to
            // the bottom of the client area.
            for (int y = g.header + g.cellH - 1; y < g.height; y += g.cellH) {
                RECT r{0, y, g.width, y + 1};
                FillRect(dc, &r, line);
            }
            // Vertical lines sit on the last pixel of each column, including the right edge of the
            // last column.
            for (int c = 1; c <= int(st->columns.size()); ++c) {
                int x = ListViewColumnLeft(st, c) - 1;
                RECT r{x, g.header, x + 1, g.height};
                FillRect(dc, &r, line);
            }
        }
        // The clip is removed so the header can be drawn in its band.
        SelectClipRgn(dc, nullptr);
    }
    if (g.header) {
        RECT rc;
        GetClientRect(h, &rc);
        DrawHeader(dc, st, g, rc.right);  // across the scroll bar's column too
    }
    // The post-paint notice is sent only if the parent asked for it at the whole-paint stage.
    if (whole & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.rc = area;
        CustomDraw(h, &cd, CDDS_POSTPAINT);
    }
    SelectObject(dc, oldFont);
}

// Only the first column's text can come from the parent: the parent gets a 260-byte buffer through
// LVN_GETDISPINFO and may fill it or point pszText at its own string. Sub-items always use stored
// texts, and a sub-item with no stored text gives an empty string.
std::string ListViewText(HWND h, const ListViewState* st, int item, int sub) {
    const ListViewItem& it = st->items[size_t(item)];
    if (sub == 0 && it.textCallback) {
        char buffer[260] = {};
        NMLVDISPINFO di;
        di.item.mask = LVIF_TEXT;
        di.item.iItem = item;
        di.item.iSubItem = sub;
        di.item.pszText = buffer;
        di.item.cchTextMax = int(sizeof buffer);
        di.item.lParam = it.param;
        SendNotify(h, &di.hdr, LVN_GETDISPINFO);
        if (!di.item.pszText) return {};
        // The parent may fill the whole buffer, so the last byte is forced to a terminator before
        // the text is copied.
        if (di.item.pszText == buffer) buffer[sizeof buffer - 1] = 0;
        return di.item.pszText;
    }
    return size_t(sub) < it.texts.size() ? it.texts[size_t(sub)] : std::string();
}

// Returns the stored image index, or asks the parent when the item holds I_IMAGECALLBACK. iImage
// is preset to -1, so a parent that does not answer yields no image, and DrawItem then draws none.
int ListViewImage(HWND h, const ListViewState* st, int item) {
    const ListViewItem& it = st->items[size_t(item)];
    if (it.image != I_IMAGECALLBACK) return it.image;
    NMLVDISPINFO di;
    di.item.mask = LVIF_IMAGE;
    di.item.iItem = item;
    di.item.lParam = it.param;
    di.item.iImage = -1;
    SendNotify(h, &di.hdr, LVN_GETDISPINFO);
    return di.item.iImage;
}

}  // namespace platform::win::detail
