// List view messages: items, columns and image lists, state changes told to the parent
// (LVN_ITEMCHANGING may refuse them), mouse and keyboard selection, sorting, label
// editing in an EDIT child, scrolling by rows and the LVN_/NM_ notifications.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/win/Controls.h"
#include "platform/win/ImageFile.h"
#include "platform/win/Internal.h"
#include "platform/win/ListViewState.h"

namespace platform::win {
using namespace detail;

namespace {

constexpr UINT_PTR kEditTimer = 0x4C56;
constexpr const char* kEditOwnerProp = "qv.listview.owner";
constexpr const char* kEditProcProp = "qv.listview.editproc";

ListViewState* StateOf(HWND h) { return ControlState<ListViewState>(h); }

// Recomputes the layout, pulls `top` back into 0..rows-page so the view never scrolls past the
// last full page (rows 10 and page 4 allow a top of at most 6), then syncs the list's own scroll
// bar. With LVS_NOSCROLL, `top` is not clamped and no bar is kept. It repaints only while
// WM_SETREDRAW has left `redraw` on.
void Redraw(HWND h, ListViewState* st) {
    ListViewGeometry g = MeasureListView(h, st);
    if (!(ListViewStyle(h) & LVS_NOSCROLL)) {
        st->top = std::clamp(st->top, 0, std::max(0, g.rows - g.page));
        // The returned bar is stored even when null. When a header band exists, the bar is moved
        // below it so it covers only the rows.
        HWND bar = SyncListScrollBar(h, st->bar, g.rows, g.page, st->top);
        if (bar && g.header) {
            RECT rc;
            GetClientRect(h, &rc);
            MoveWindow(bar, rc.right - kScrollBarWidth, g.header, kScrollBarWidth, std::max(0, int(rc.bottom) - g.header), FALSE);
        }
        st->bar = bar;
    }
    if (st->redraw) InvalidateRect(h, nullptr, TRUE);
}

// Fills an NMLISTVIEW and sends it to the parent, returning the parent's reply. The item's lParam
// is copied only when `item` names an existing item, so -1 (used for column clicks and delete-all)
// carries no item data.
LRESULT NotifyItem(HWND h, UINT code, int item, int sub = 0, UINT newState = 0, UINT oldState = 0, UINT changed = 0,
                   POINT pt = {}) {
    NMLISTVIEW nm;
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.ptAction = pt;
    auto* st = StateOf(h);
    if (item >= 0 && item < int(st->items.size())) nm.lParam = st->items[size_t(item)].param;
    return SendNotify(h, &nm.hdr, code);
}

// Builds NMITEMACTIVATE for click, double-click and activate notifications. The key flags record
// whether Shift and Control are down when the notification is sent, not when the click happened.
LRESULT NotifyActivate(HWND h, UINT code, int item, int sub, POINT pt) {
    NMITEMACTIVATE nm;
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.ptAction = pt;
    auto* st = StateOf(h);
    if (item >= 0 && item < int(st->items.size())) nm.lParam = st->items[size_t(item)].param;
    nm.uKeyFlags = (GetKeyState(VK_SHIFT) < 0 ? 0x4u : 0u) | (GetKeyState(VK_CONTROL) < 0 ? 0x1u : 0u);
    return SendNotify(h, &nm.hdr, code);
}

// Changes the state bits of `mask` on one item, as the parent allows; true when changed.
bool ChangeState(HWND h, ListViewState* st, int i, UINT state, UINT mask) {
    // Worked case: an old state of SELECTED|FOCUSED with mask FOCUSED and state 0 gives SELECTED.
    // An unchanged result sends nothing. A nonzero reply to LVN_ITEMCHANGING refuses the change.
    if (i < 0 || i >= int(st->items.size())) return false;
    UINT old = st->items[size_t(i)].state;
    UINT next = (old & ~mask) | (state & mask);
    if (next == old) return false;
    if (NotifyItem(h, LVN_ITEMCHANGING, i, 0, next, old, LVIF_STATE)) return false;
    // The parent may delete items while it handles LVN_ITEMCHANGING, so the bound is checked again
    // before writing.
    if (i >= int(st->items.size())) return false;
    st->items[size_t(i)].state = next;
    NotifyItem(h, LVN_ITEMCHANGED, i, 0, next, old, LVIF_STATE);
    if (st->redraw) InvalidateRect(h, nullptr, FALSE);
    return true;
}

// Linear scan that returns the first item carrying the focus bit, or -1 when no item has it.
int FocusedItem(const ListViewState* st) {
    for (size_t i = 0; i < st->items.size(); ++i)
        if (st->items[i].state & LVIS_FOCUSED) return int(i);
    return -1;
}

// The focus mark moves to `i` (and off every other item).
void SetFocusItem(HWND h, ListViewState* st, int i) {
    // The old focus is cleared before the new one is set, so the parent sees the losing item's
    // LVN_ITEMCHANGED first. Passing -1 only removes the focus.
    int old = FocusedItem(st);
    if (old >= 0 && old != i) ChangeState(h, st, old, 0, LVIS_FOCUSED);
    if (i >= 0) ChangeState(h, st, i, LVIS_FOCUSED, LVIS_FOCUSED);
}

// Selects only `i` (none for -1) and gives it the focus: the items that lose come first.
void SelectOnly(HWND h, ListViewState* st, int i) {
    // For i = -1 the mask is just LVIS_SELECTED, so the focused item keeps its focus mark. An item
    // that is focused but not selected then gets no change and no notification.
    for (int k = 0; k < int(st->items.size()); ++k)
        if (k != i && (st->items[size_t(k)].state & (LVIS_SELECTED | LVIS_FOCUSED)))
            ChangeState(h, st, k, 0, (i >= 0 ? LVIS_FOCUSED : 0) | LVIS_SELECTED);
    if (i >= 0) ChangeState(h, st, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Works on an inclusive range in either order: a=5, b=2 touches items 2..5. With keepOthers false,
// every item outside the range is deselected. Each change still goes through the parent.
void SelectRange(HWND h, ListViewState* st, int a, int b, bool keepOthers) {
    if (a > b) std::swap(a, b);
    for (int k = 0; k < int(st->items.size()); ++k) {
        bool in = k >= a && k <= b;
        if (in)
            ChangeState(h, st, k, LVIS_SELECTED, LVIS_SELECTED);
        else if (!keepOthers)
            ChangeState(h, st, k, 0, LVIS_SELECTED);
    }
}

// Converts the item to a row through perRow and scrolls the least distance needed. For example,
// with perRow 4, page 3 and top 0, item 9 is on row 2 and already visible, but item 13 is on row 3
// and moves top to 1. Redraw then clamps the result.
void EnsureVisible(HWND h, ListViewState* st, int i) {
    if (i < 0 || i >= int(st->items.size())) return;
    ListViewGeometry g = MeasureListView(h, st);
    int row = i / g.perRow;
    int top = st->top;
    if (row < top) top = row;
    if (row >= top + g.page) top = row - g.page + 1;
    if (top != st->top) {
        st->top = top;
        Redraw(h, st);
    }
}

// Clamped with the same bounds as Redraw. An unchanged position causes no repaint.
void Scroll(HWND h, ListViewState* st, int top) {
    ListViewGeometry g = MeasureListView(h, st);
    top = std::clamp(top, 0, std::max(0, g.rows - g.page));
    if (top == st->top) return;
    st->top = top;
    Redraw(h, st);
}

// LVN_DELETEITEM is sent while the item still exists, so the parent can read its lParam. The
// parent may remove items in the meantime, hence the bound check that follows.
void DeleteItem(HWND h, ListViewState* st, int i, bool notify) {
    if (notify) NotifyItem(h, LVN_DELETEITEM, i);
    if (i >= int(st->items.size())) return;
    st->items.erase(st->items.begin() + i);
    // Indices saved elsewhere must follow the erase: the deleted index becomes -1 and later ones
    // move down by one (with item 3 deleted, a mark of 5 becomes 4).
    auto shift = [&](int& v) {
        if (v == i) v = -1;
        else if (v > i) --v;
    };
    shift(st->mark);
    shift(st->hot);
    shift(st->pendingEdit);
    shift(st->pressItem);
}

void DeleteAll(HWND h, ListViewState* st) {
    // A nonzero reply to LVN_DELETEALLITEMS suppresses the per-item LVN_DELETEITEM. Items are
    // removed from the end, so the remaining indices never shift during the loop.
    bool quiet = NotifyItem(h, LVN_DELETEALLITEMS, -1) != 0;
    while (!st->items.empty()) DeleteItem(h, st, int(st->items.size()) - 1, !quiet);
    st->top = 0;
    st->mark = st->hot = -1;
}

// Returns the index of the first existing item that the new text sorts strictly before, so equal
// texts go after their equals. Items without text compare as empty. For example, ascending with
// "a","c" and new text "b": "b" vs "a" continues, "b" vs "c" stops at 1.
size_t SortedPlace(HWND h, const ListViewState* st, const std::string& text) {
    bool descending = ListViewStyle(h) & LVS_SORTDESCENDING;
    size_t k = 0;
    for (; k < st->items.size(); ++k) {
        int c = CompareNoCase(text, st->items[k].texts.empty() ? std::string() : st->items[k].texts[0]);
        if (descending ? c > 0 : c < 0) break;
    }
    return k;
}

// Copies at most cap-1 characters and always terminates the buffer. With cap 1 it writes an empty
// string; with a null buffer or cap ≤ 0 it writes nothing.
void CopyOut(const std::string& s, char* out, int cap) {
    if (!out || cap <= 0) return;
    size_t n = std::min(s.size(), size_t(cap) - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

// ---- Label editing ----

void EndEdit(HWND h, ListViewState* st, bool accept);

// Subclass procedure of the label EDIT. The owner list and the previous procedure come from window
// properties. Once the properties are gone, messages fall to DefWindowProc.
LRESULT EditLabelProc(HWND e, UINT msg, WPARAM w, LPARAM l) {
    auto list = static_cast<HWND>(GetProp(e, kEditOwnerProp));
    auto base = reinterpret_cast<WNDPROC>(GetProp(e, kEditProcProp));
    if (!base) return DefWindowProc(e, msg, w, l);
    switch (msg) {
    // Asks a dialog to hand over every key, so Enter and Escape reach the editor instead of
    // pressing default or cancel buttons.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_KEYDOWN:
        // Enter ends the edit and keeps the text; Escape ends it and discards the text. Both keys
        // are swallowed.
        if (w == VK_RETURN || w == VK_ESCAPE) {
            if (IsWindow(list)) EndEdit(list, StateOf(list), w == VK_RETURN);
            return 0;
        }
        break;
    case WM_CHAR:
        // Drops the carriage return and the Escape character that follow those keys, so the EDIT
        // never receives them.
        if (w == '\r' || w == 27) return 0;
        break;
    case WM_KILLFOCUS: {
        // The base procedure handles the focus loss first. Leaving the box then commits the text.
        LRESULT r = CallWindowProc(base, e, msg, w, l);
        if (IsWindow(list)) EndEdit(list, StateOf(list), true);
        return r;
    }
    case WM_NCDESTROY:
        // Removes the properties and restores the original procedure before the last message, so
        // nothing reaches this procedure after the window is gone.
        RemoveProp(e, kEditOwnerProp);
        RemoveProp(e, kEditProcProp);
        SetWindowLongPtr(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
        return CallWindowProc(base, e, msg, w, l);
    }
    return CallWindowProc(base, e, msg, w, l);
}

HWND BeginEdit(HWND h, ListViewState* st, int i) {
    // Only one editor exists at a time: a running edit is committed first. Any pending
    // second-click edit is cancelled as well.
    if (st->edit) EndEdit(h, st, true);
    if (i < 0 || i >= int(st->items.size())) return nullptr;
    KillTimer(h, kEditTimer);
    st->pendingEdit = -1;
    if (GetFocus() != h) SetFocus(h);
    EnsureVisible(h, st, i);
    ListViewGeometry g = MeasureListView(h, st);
    RECT r = ListViewItemRect(h, st, g, i, LVIR_LABEL);
    // In icon view the box is one text line plus 6 pixels tall. In other views the label rectangle
    // grows by one pixel above and below. The box is never narrower than 40 pixels.
    if (g.view == LVS_ICON) r.bottom = r.top + g.fontH + 6;
    else InflateRect(&r, 0, 1);
    std::string text = ListViewText(h, st, i, 0);
    // Created without WS_VISIBLE, so the box stays hidden until the parent accepts
    // LVN_BEGINLABELEDIT.
    HWND e = CreateWindowEx(0, "EDIT", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | (g.view == LVS_ICON ? ES_CENTER : 0),
                            r.left, r.top, std::max<int>(r.right - r.left, 40), r.bottom - r.top, h, nullptr, nullptr, nullptr);
    if (!e) return nullptr;
    SendMessage(e, WM_SETFONT, reinterpret_cast<WPARAM>(st->font), FALSE);
    // The whole label starts selected, so typing replaces it.
    SendMessage(e, EM_SETSEL, 0, -1);
    SetProp(e, kEditOwnerProp, h);
    SetProp(e, kEditProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtr(e, GWLP_WNDPROC)));
    SetWindowLongPtr(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditLabelProc));
    st->edit = e;
    st->editItem = i;
    NMLVDISPINFO di;
    di.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    di.item.iItem = i;
    di.item.state = st->items[size_t(i)].state;
    // The notification points into the local copy of the label. The parent sees the text but
    // cannot change the item through it.
    di.item.pszText = text.data();
    di.item.cchTextMax = int(text.size() + 1);
    di.item.lParam = st->items[size_t(i)].param;
    // The edit box exists while the parent decides, so that it can limit or replace it.
    bool refused = SendNotify(h, &di.hdr, LVN_BEGINLABELEDIT) != 0;
    // The parent may destroy the list, or the edit box, while handling the notification. Each is
    // checked before any state is touched.
    if (!IsWindow(h)) return nullptr;
    // A nonzero reply refuses the edit: state is reset and the hidden box is destroyed, so the
    // call returns null.
    if (refused || !IsWindow(e)) {
        st->edit = nullptr;
        st->editItem = -1;
        if (IsWindow(e)) DestroyWindow(e);
        return nullptr;
    }
    ShowWindow(e, SW_SHOW);
    SetFocus(e);
    return e;
}

void EndEdit(HWND h, ListViewState* st, bool accept) {
    // `ending` guards against re-entry: handing focus back to the list makes the EDIT see
    // WM_KILLFOCUS, which calls EndEdit again.
    if (!st->edit || st->ending) return;
    st->ending = true;
    HWND e = st->edit;
    int i = st->editItem;
    // The text is read before the box is destroyed. When the box is already gone, the text is
    // empty.
    std::string text = IsWindow(e) ? GetWindowTextString(e) : std::string();
    NMLVDISPINFO di;
    di.item.mask = LVIF_TEXT | LVIF_PARAM;
    di.item.iItem = i;
    // A cancelled edit reports a null pszText, so the parent can tell it apart from an accepted
    // empty label.
    di.item.pszText = accept ? text.data() : nullptr;
    di.item.cchTextMax = int(text.size() + 1);
    if (i >= 0 && i < int(st->items.size())) di.item.lParam = st->items[size_t(i)].param;
    // Edit state is cleared before any message is sent, so nested calls see that no edit is
    // running.
    st->edit = nullptr;
    st->editItem = -1;
    bool focusBack = GetFocus() == e;
    if (focusBack) SetFocus(h);
    LRESULT keep = SendNotify(h, &di.hdr, LVN_ENDLABELEDIT);
    if (!IsWindow(h)) return;
    // The new text is stored only when the edit was accepted, the parent replied nonzero, the item
    // still exists and its text is not supplied by callback.
    if (accept && keep && i >= 0 && i < int(st->items.size()) && !st->items[size_t(i)].textCallback) {
        if (st->items[size_t(i)].texts.empty()) st->items[size_t(i)].texts.resize(1);
        st->items[size_t(i)].texts[0] = text;
    }
    if (IsWindow(e)) DestroyWindow(e);
    st->ending = false;
    InvalidateRect(h, nullptr, TRUE);
}

// ---- Input ----

void MoveFocusByKey(HWND h, ListViewState* st, int to) {
    // Arrow and page keys land here. The target is clamped to the list (count 10 and target 12
    // give 9). With LVS_SINGLESEL, Ctrl and Shift are ignored: Ctrl moves only the focus, Shift
    // selects from the mark to the target, and a plain key selects just the target and makes it
    // the mark.
    int count = int(st->items.size());
    if (count == 0) return;
    to = std::clamp(to, 0, count - 1);
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    bool single = ListViewStyle(h) & LVS_SINGLESEL;
    if (ctrl && !single) {
        SetFocusItem(h, st, to);
    } else if (shift && !single) {
        // A Shift move with no mark anchors on the focused item, or on item 0 when nothing is
        // focused.
        if (st->mark < 0) st->mark = std::max(0, FocusedItem(st));
        SelectRange(h, st, st->mark, to, false);
        SetFocusItem(h, st, to);
    } else {
        SelectOnly(h, st, to);
        st->mark = to;
    }
    EnsureVisible(h, st, to);
}

void KeyDown(HWND h, ListViewState* st, WPARAM key) {
    // LVN_KEYDOWN goes out for every key before the control acts. Its reply is not used, and the
    // parent may destroy the control while handling it.
    NMLVKEYDOWN kd;
    kd.wVKey = WORD(key);
    SendNotify(h, &kd.hdr, LVN_KEYDOWN);
    if (!IsWindow(h)) return;
    ListViewGeometry g = MeasureListView(h, st);
    int count = int(st->items.size());
    int cur = FocusedItem(st);
    // Left and Right move only in icon and small-icon views. In other views they do nothing. Up
    // and Down step by a whole row of items.
    bool grid = g.view == LVS_ICON || g.view == LVS_SMALLICON;
    switch (key) {
    case VK_UP: MoveFocusByKey(h, st, cur < 0 ? 0 : cur - g.perRow); break;
    case VK_DOWN: MoveFocusByKey(h, st, cur < 0 ? 0 : cur + g.perRow); break;
    case VK_LEFT:
        if (grid) MoveFocusByKey(h, st, cur < 0 ? 0 : cur - 1);
        break;
    case VK_RIGHT:
        if (grid) MoveFocusByKey(h, st, cur < 0 ? 0 : cur + 1);
        break;
    case VK_HOME: MoveFocusByKey(h, st, 0); break;
    case VK_END: MoveFocusByKey(h, st, count - 1); break;
    // Page keys step page-1 rows, and at least one row: with page 5 and perRow 1, Page Down moves
    // 4 items. MoveFocusByKey clamps the result.
    case VK_PRIOR: MoveFocusByKey(h, st, cur - std::max(1, g.page - 1) * g.perRow); break;
    case VK_NEXT: MoveFocusByKey(h, st, cur + std::max(1, g.page - 1) * g.perRow); break;
    case VK_SPACE:
        if (cur >= 0) {
            // Ctrl+Space toggles the focused item's selection in multi-select lists. Otherwise
            // Space only selects.
            if (GetKeyState(VK_CONTROL) < 0 && !(ListViewStyle(h) & LVS_SINGLESEL))
                ChangeState(h, st, cur, (st->items[size_t(cur)].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
            else
                ChangeState(h, st, cur, LVIS_SELECTED, LVIS_SELECTED);
        }
        break;
    case VK_RETURN:
        // LVN_ITEMACTIVATE is sent only when an item has the focus. NM_RETURN follows whenever the
        // control still exists.
        if (cur >= 0 || FocusedItem(st) >= 0) NotifyActivate(h, LVN_ITEMACTIVATE, cur, 0, {});
        if (IsWindow(h)) {
            NMHDR hdr;
            SendNotify(h, &hdr, NM_RETURN);
        }
        break;
    default: break;
    }
}

void TypeSearch(HWND h, ListViewState* st, char c) {
    int count = int(st->items.size());
    // Control characters are ignored, so Enter, Tab and Backspace never trigger a search.
    if (count == 0 || uint8_t(c) < 32) return;
    int from = FocusedItem(st);
    std::string want(1, c);
    // Searches by first character, case-insensitively, starting after the focused item and
    // wrapping. With 5 items and item 3 focused, the order is 4,0,1,2,3, so the focused item is
    // checked last. With no focus, the search starts at 0.
    for (int k = 1; k <= count; ++k) {
        int i = (from + k + count) % count;
        std::string t = ListViewText(h, st, i, 0);
        if (!t.empty() && CompareNoCase(t.substr(0, 1), want) == 0) {
            SelectOnly(h, st, i);
            st->mark = i;
            EnsureVisible(h, st, i);
            return;
        }
    }
}

void ButtonDown(HWND h, ListViewState* st, LPARAM l, WPARAM keys, bool right, bool dbl) {
    // A click commits any running label edit before the hit is tested.
    if (st->edit) EndEdit(h, st, true);
    if (GetFocus() != h) SetFocus(h);
    POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    ListViewGeometry g = MeasureListView(h, st);
    // In report view, the band above the rows is the header. Scanning from the last column, the
    // first column whose left edge is at or before x is hit, but only if x is left of the next
    // column. Right clicks and LVS_NOSORTHEADER send no LVN_COLUMNCLICK.
    if (pt.y < g.header && g.view == LVS_REPORT) {
        if (right || (ListViewStyle(h) & LVS_NOSORTHEADER)) return;
        for (int c = int(st->columns.size()) - 1; c >= 0; --c)
            if (pt.x >= ListViewColumnLeft(st, c)) {
                if (pt.x < ListViewColumnLeft(st, c + 1)) NotifyItem(h, LVN_COLUMNCLICK, -1, c);
                return;
            }
        return;
    }
    UINT flags;
    int sub;
    int i = ListViewHitTest(h, st, g, pt, &flags, &sub);
    bool single = ListViewStyle(h) & LVS_SINGLESEL;
    bool ctrl = (keys & MK_CONTROL) && !single, shift = (keys & MK_SHIFT) && !single;
    st->pressItem = i;
    // Records whether the pressed item was already the one selected and focused item. ButtonUp
    // needs this to start a label edit on a second click.
    st->pressWasSelected = i >= 0 && (st->items[size_t(i)].state & LVIS_SELECTED) &&
                           (st->items[size_t(i)].state & LVIS_FOCUSED) && SendMessage(h, LVM_GETSELECTEDCOUNT, 0, 0) == 1;
    // A double-click sets `afterDoubleClick`, so the following button-up sends no click. It
    // cancels a pending edit, then sends NM_DBLCLK or NM_RDBLCLK, and for the left button
    // LVN_ITEMACTIVATE.
    if (dbl) {
        st->afterDoubleClick = true;
        KillTimer(h, kEditTimer);
        st->pendingEdit = -1;
        NotifyActivate(h, right ? NM_RDBLCLK : NM_DBLCLK, i, sub, pt);
        if (IsWindow(h) && i >= 0 && !right) NotifyActivate(h, LVN_ITEMACTIVATE, i, sub, pt);
        return;
    }
    if (i < 0) {
        // A plain click on empty space clears the selection; a Ctrl or Shift click there keeps it.
        if (!ctrl && !shift) SelectOnly(h, st, -1);
    } else if (ctrl) {
        ChangeState(h, st, i, (st->items[size_t(i)].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        SetFocusItem(h, st, i);
        st->mark = i;
    } else if (shift) {
        if (st->mark < 0) st->mark = i;
        SelectRange(h, st, st->mark, i, false);
        SetFocusItem(h, st, i);
    } else if (!(right && (st->items[size_t(i)].state & LVIS_SELECTED))) {
        SelectOnly(h, st, i);
        st->mark = i;
    }
    if (!IsWindow(h)) return;
    // Capture keeps the matching button-up coming to the list even when the pointer leaves it.
    SetCapture(h);
}

void ButtonUp(HWND h, ListViewState* st, LPARAM l, bool right) {
    if (GetCapture() == h) ReleaseCapture();
    // Skips the button-up that ends a double-click and resets the flag for the next click.
    if (std::exchange(st->afterDoubleClick, false)) return;
    POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    ListViewGeometry g = MeasureListView(h, st);
    if (pt.y < g.header && g.view == LVS_REPORT) return;
    UINT flags;
    int sub;
    int i = ListViewHitTest(h, st, g, pt, &flags, &sub);
    int pressed = st->pressItem;
    st->pressItem = -1;
    // NM_CLICK or NM_RCLICK carries the item under the release point, which is -1 over empty
    // space.
    NotifyActivate(h, right ? NM_RCLICK : NM_CLICK, i, sub, pt);
    if (!IsWindow(h)) return;
    // A second click on the label of the one selected item edits it once the double-click
    // time has passed without another click.
    if (!right && i >= 0 && i == pressed && st->pressWasSelected && (flags & LVHT_ONITEMLABEL) &&
        (ListViewStyle(h) & LVS_EDITLABELS)) {
        // The edit is only queued. WM_TIMER starts it if the item is still selected, and a
        // double-click in between cancels it.
        st->pendingEdit = i;
        SetTimer(h, kEditTimer, GetDoubleClickTime(), nullptr);
    }
}

// ---- Messages ----

LRESULT SetItem(HWND h, ListViewState* st, const LVITEM* item) {
    // Only subitem 0 can switch to callback text. For other subitems, a null or callback pointer
    // is stored as an empty string, and the text array grows to hold the subitem. Image, lParam
    // and state apply only to subitem 0.
    if (!item || item->iItem < 0 || item->iItem >= int(st->items.size()) || item->iSubItem < 0) return FALSE;
    ListViewItem& it = st->items[size_t(item->iItem)];
    if (item->mask & LVIF_TEXT) {
        if (item->iSubItem == 0 && item->pszText == LPSTR_TEXTCALLBACK) {
            it.textCallback = true;
        } else {
            if (item->iSubItem == 0) it.textCallback = false;
            if (it.texts.size() <= size_t(item->iSubItem)) it.texts.resize(size_t(item->iSubItem) + 1);
            it.texts[size_t(item->iSubItem)] = item->pszText && item->pszText != LPSTR_TEXTCALLBACK ? item->pszText : "";
        }
    }
    if (item->iSubItem == 0) {
        if (item->mask & LVIF_IMAGE) it.image = item->iImage;
        if (item->mask & LVIF_PARAM) it.param = item->lParam;
        if (item->mask & LVIF_STATE) {
            UINT mask = item->stateMask;
            // With LVS_SINGLESEL, selecting one item first deselects every other item, each
            // through the parent.
            if ((mask & item->state & LVIS_SELECTED) && (ListViewStyle(h) & LVS_SINGLESEL))
                for (int k = 0; k < int(st->items.size()); ++k)
                    if (k != item->iItem) ChangeState(h, st, k, 0, LVIS_SELECTED);
            // Giving an item the focus first takes it from the old holder, so at most one item
            // ends up focused.
            if (mask & item->state & LVIS_FOCUSED) {
                int old = FocusedItem(st);
                if (old >= 0 && old != item->iItem) ChangeState(h, st, old, 0, LVIS_FOCUSED);
            }
            // The parent may still refuse this change. The message returns TRUE regardless.
            ChangeState(h, st, item->iItem, item->state, mask);
        }
    }
    if (st->redraw) InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

LRESULT GetItem(HWND h, ListViewState* st, LVITEM* item) {
    if (!item || item->iItem < 0 || item->iItem >= int(st->items.size())) return FALSE;
    const ListViewItem& it = st->items[size_t(item->iItem)];
    if (item->mask & LVIF_TEXT) {
        // Callback text is reported as the LPSTR_TEXTCALLBACK marker; the parent is not asked. A
        // missing or negative subitem yields an empty string, because the size_t conversion makes
        // a negative index fail the bound check.
        if (item->iSubItem == 0 && it.textCallback)
            item->pszText = LPSTR_TEXTCALLBACK;
        else
            CopyOut(size_t(item->iSubItem) < it.texts.size() ? it.texts[size_t(item->iSubItem)] : std::string(), item->pszText,
                    item->cchTextMax);
    }
    if (item->mask & LVIF_IMAGE) item->iImage = it.image;
    if (item->mask & LVIF_PARAM) item->lParam = it.param;
    // Only the state bits the caller asked for in stateMask are returned.
    if (item->mask & LVIF_STATE) item->state = it.state & item->stateMask;
    (void)h;
    return TRUE;
}

LRESULT InsertItem(HWND h, ListViewState* st, const LVITEM* item) {
    if (!item || item->iSubItem != 0 || item->iItem < 0) return -1;
    ListViewItem it;
    it.texts.resize(1);
    if (item->mask & LVIF_TEXT) {
        if (item->pszText == LPSTR_TEXTCALLBACK)
            it.textCallback = true;
        else if (item->pszText)
            it.texts[0] = item->pszText;
    }
    if (item->mask & LVIF_IMAGE) it.image = item->iImage;
    if (item->mask & LVIF_PARAM) it.param = item->lParam;
    // An index past the end appends. In a sorted list, the position comes from the text and iItem
    // is ignored, except for callback text, which cannot be compared.
    size_t at = std::min(size_t(item->iItem), st->items.size());
    if ((ListViewStyle(h) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !it.textCallback) at = SortedPlace(h, st, it.texts[0]);
    st->items.insert(st->items.begin() + std::ptrdiff_t(at), std::move(it));
    int i = int(at);
    // Saved indices at or after the insertion point move up one, so they keep naming the same
    // items.
    for (int* v : {&st->mark, &st->hot, &st->pendingEdit, &st->editItem})
        if (*v >= i) ++*v;
    // LVN_INSERTITEM is sent before any initial state is applied. The state then goes through
    // SetItem, so the parent also sees LVN_ITEMCHANGING and LVN_ITEMCHANGED for the new item.
    NotifyItem(h, LVN_INSERTITEM, i);
    if (!IsWindow(h)) return -1;
    if ((item->mask & LVIF_STATE) && (item->state & item->stateMask)) {
        LVITEM s;
        s.mask = LVIF_STATE;
        s.iItem = i;
        s.state = item->state;
        s.stateMask = item->stateMask;
        SetItem(h, st, &s);
    }
    Redraw(h, st);
    return i;
}

int NextItem(HWND h, ListViewState* st, int start, UINT flags) {
    int count = int(st->items.size());
    // Without LVNI_SELECTED or LVNI_FOCUSED, `want` is 0, so every item fits and the next item in
    // the chosen direction is returned.
    UINT want = ((flags & LVNI_SELECTED) ? LVIS_SELECTED : 0) | ((flags & LVNI_FOCUSED) ? LVIS_FOCUSED : 0);
    auto fits = [&](int i) { return (st->items[size_t(i)].state & want) == want; };
    // Directional searches need a valid start and step from it (a row at a time for above and
    // below, one item for left and right), never returning the start itself.
    if (flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT)) {
        if (start < 0 || start >= count) return -1;
        ListViewGeometry g = MeasureListView(h, st);
        int step = (flags & LVNI_ABOVE) ? -g.perRow : (flags & LVNI_BELOW) ? g.perRow : (flags & LVNI_TOLEFT) ? -1 : 1;
        for (int i = start + step; i >= 0 && i < count; i += step)
            if (fits(i)) return i;
        return -1;
    }
    // An undirected search begins after `start`; a start of -1 begins at item 0.
    for (int i = std::max(0, start + 1); i < count; ++i)
        if (fits(i)) return i;
    return -1;
}

LRESULT FindItem(HWND h, ListViewState* st, int start, const LVFINDINFO* fi) {
    if (!fi) return -1;
    int count = int(st->items.size());
    // With LVFI_WRAP, every item is visited, ending with `start` itself: with 4 items and start 2,
    // the order is 3,0,1,2. Without wrap, a start at or past the end makes the span zero or
    // negative, and nothing is searched.
    int from = std::max(0, start + 1);
    int span = (fi->flags & LVFI_WRAP) ? count : count - from;
    for (int k = 0; k < span; ++k) {
        // The max(1, count) only keeps the modulo defined when the list is empty.
        int i = (from + k) % std::max(1, count);
        if (fi->flags & LVFI_PARAM) {
            if (st->items[size_t(i)].param == fi->lParam) return i;
            continue;
        }
        if (!fi->psz) return -1;
        std::string t = ListViewText(h, st, i, 0), want = fi->psz;
        bool partial = fi->flags & LVFI_PARTIAL;
        // A partial match is a case-insensitive prefix test. Otherwise, the whole text must match
        // case-insensitively.
        if (partial ? t.size() >= want.size() && CompareNoCase(t.substr(0, want.size()), want) == 0
                    : CompareNoCase(t, want) == 0)
            return i;
    }
    return -1;
}

LRESULT InsertColumn(HWND h, ListViewState* st, int at, const LVCOLUMN* col) {
    if (!col || at < 0) return -1;
    ListViewColumn c;
    // Negative widths are stored as 0. The format keeps only the alignment bits. A column index
    // past the end appends.
    if (col->mask & LVCF_TEXT && col->pszText) c.text = col->pszText;
    if (col->mask & LVCF_WIDTH) c.width = std::max(0, col->cx);
    if (col->mask & LVCF_FMT) c.fmt = col->fmt & 3;
    size_t pos = std::min(size_t(at), st->columns.size());
    // Without LVCF_SUBITEM, the column shows the subitem equal to its position. Existing columns
    // keep their subitem numbers.
    c.subItem = (col->mask & LVCF_SUBITEM) ? col->iSubItem : int(pos);
    st->columns.insert(st->columns.begin() + std::ptrdiff_t(pos), c);
    Redraw(h, st);
    return LRESULT(pos);
}

// The caller must pass a valid column. The result is the widest item text in the column's subitem,
// and optionally the header text, plus 12 pixels. For column 0 with a small image list, the icon
// width plus 4 is added: a widest text of 80 with 16-pixel icons gives 112.
int AutoWidth(HWND h, ListViewState* st, int column, bool header) {
    MeasureDc dc(st->font);
    int widest = 0;
    auto measure = [&](const std::string& s) {
        SIZE sz;
        GetTextExtentPoint32(dc, s.c_str(), int(s.size()), &sz);
        widest = std::max(widest, int(sz.cx));
    };
    int sub = st->columns[size_t(column)].subItem;
    for (int i = 0; i < int(st->items.size()); ++i) measure(ListViewText(h, st, i, sub));
    if (header) measure(st->columns[size_t(column)].text);
    int image = 0;
    if (column == 0 && st->small) ImageList_GetIconSize(st->small, &image, nullptr);
    return widest + 12 + (image ? image + 4 : 0);
}

void SetBackgroundImage(ListViewState* st, const LVBKIMAGE* bk) {
    // Only a bitmap this control loaded itself is deleted. An HBITMAP passed in is borrowed and
    // stays the caller's.
    if (st->ownBkImage && st->bkImage) DeleteObject(st->bkImage);
    st->bkImage = nullptr;
    st->ownBkImage = false;
    if (!bk) return;
    UINT source = bk->ulFlags & 3;
    if (source == LVBKIF_SOURCE_HBITMAP) st->bkImage = bk->hbm;
    // A file source is loaded here and owned by the control. It is deleted on replacement and on
    // destruction.
    if (source == LVBKIF_SOURCE_URL && bk->pszImage) {
        st->bkImage = LoadImageAsBitmap(bk->pszImage);  // a missing picture leaves the colour alone
        st->ownBkImage = st->bkImage != nullptr;
    }
    st->tileBkImage = bk->ulFlags & LVBKIF_STYLE_TILE;
}

LRESULT ListViewProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_NCDESTROY) {
        // Final cleanup: the owned background bitmap is freed. Image lists are destroyed unless
        // LVS_SHAREIMAGELISTS leaves them to the caller. The state object is freed last.
        if (auto* st = reinterpret_cast<ListViewState*>(GetWindowLongPtr(h, 0))) {
            if (st->ownBkImage && st->bkImage) DeleteObject(st->bkImage);
            if (!(ListViewStyle(h) & LVS_SHAREIMAGELISTS)) {
                for (HIMAGELIST il : {st->normal, st->small, st->stateImages})
                    if (il) ImageList_Destroy(il);
            }
        }
        FreeControlState<ListViewState>(h);
        return 0;
    }
    auto* st = StateOf(h);
    int count = int(st->items.size());
    switch (msg) {
    case WM_DESTROY:
        KillTimer(h, kEditTimer);
        // Items are deleted while the window still exists, so the parent still receives the delete
        // notifications.
        DeleteAll(h, st);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(w);
        Redraw(h, st);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_SETREDRAW:
        st->redraw = w != 0;
        if (st->redraw) Redraw(h, st);
        return 0;
    case WM_SIZE: Redraw(h, st); return 0;
    // Background erasing is skipped; the paint handler draws the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        PaintListView(h, dc, st);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        st->focus = msg == WM_SETFOCUS;
        InvalidateRect(h, nullptr, TRUE);
        NMHDR hdr;
        SendNotify(h, &hdr, st->focus ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_VSCROLL:
        // Scroll messages are accepted from the list's own bar, or as window scroll messages with
        // no bar handle. Any other control's messages are ignored.
        if (st->bar && reinterpret_cast<HWND>(l) == st->bar) {
            ListViewGeometry g = MeasureListView(h, st);
            Scroll(h, st, ScrollListTo(w, st->top, g.page, g.rows));
        } else if (!l) {
            ListViewGeometry g = MeasureListView(h, st);
            Scroll(h, st, ScrollListTo(w, st->top, g.page, g.rows));
        }
        return 0;
    // Each wheel notch of 120 scrolls 3 rows: +120 moves top up by 3, and -240 moves it down by 6.
    case WM_MOUSEWHEEL: Scroll(h, st, st->top - 3 * int(int16_t(HIWORD(w))) / 120); return 0;
    case WM_LBUTTONDOWN: ButtonDown(h, st, l, w, false, false); return 0;
    case WM_RBUTTONDOWN: ButtonDown(h, st, l, w, true, false); return 0;
    case WM_LBUTTONDBLCLK: ButtonDown(h, st, l, w, false, true); return 0;
    case WM_RBUTTONDBLCLK: ButtonDown(h, st, l, w, true, true); return 0;
    case WM_LBUTTONUP: ButtonUp(h, st, l, false); return 0;
    case WM_RBUTTONUP: ButtonUp(h, st, l, true); return 0;
    case WM_MOUSEMOVE:
        if (st->exStyle & LVS_EX_TRACKSELECT) {
            UINT flags;
            ListViewGeometry g = MeasureListView(h, st);
            int i = ListViewHitTest(h, st, g, {GET_X_LPARAM(l), GET_Y_LPARAM(l)}, &flags, nullptr);
            // With LVS_EX_TRACKSELECT, the item under the pointer becomes the hot item, and the
            // list repaints only when it changes.
            if (i != st->hot) st->hot = i, InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    case WM_TIMER:
        if (w == kEditTimer) {
            KillTimer(h, kEditTimer);
            int i = std::exchange(st->pendingEdit, -1);
            // The queued item is edited only if it is still selected when the double-click time
            // runs out.
            if (i >= 0 && (st->items[size_t(i)].state & LVIS_SELECTED)) BeginEdit(h, st, i);
            return 0;
        }
        return DefWindowProc(h, msg, w, l);
    case WM_KEYDOWN: KeyDown(h, st, w); return 0;
    case WM_CHAR: TypeSearch(h, st, char(w)); return 0;
    case WM_COMMAND: return 0;  // the label editor's own notifications

    case LVM_GETITEMCOUNT: return count;
    // Only reserves storage; the item count itself does not change.
    case LVM_SETITEMCOUNT: st->items.reserve(size_t(std::max<intptr_t>(0, intptr_t(w)))); return TRUE;
    case LVM_INSERTITEM: return InsertItem(h, st, reinterpret_cast<const LVITEM*>(l));
    case LVM_SETITEM: return SetItem(h, st, reinterpret_cast<const LVITEM*>(l));
    case LVM_GETITEM: return GetItem(h, st, reinterpret_cast<LVITEM*>(l));
    case LVM_SETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(l);
        if (!item) return FALSE;
        LVITEM copy = *item;
        // wParam names the item; only the text of the given subitem is set.
        copy.iItem = int(w);
        copy.mask = LVIF_TEXT;
        return SetItem(h, st, &copy);
    }
    case LVM_GETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(l);
        if (!item || intptr_t(w) < 0 || int(w) >= count) return 0;
        std::string s = ListViewText(h, st, int(w), item->iSubItem);
        CopyOut(s, item->pszText, item->cchTextMax);
        // Returns the number of characters copied: a capacity of 4 and "hello" give "hel" and 3.
        return item->cchTextMax > 0 ? LRESULT(std::min(s.size(), size_t(item->cchTextMax) - 1)) : 0;
    }
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEM*>(l);
        if (!item) return FALSE;
        // An index of -1 applies the change to every item, each through ChangeState, so the parent
        // can refuse item by item.
        if (intptr_t(w) == -1) {
            for (int i = 0; i < count; ++i) ChangeState(h, st, i, item->state, item->stateMask);
            return TRUE;
        }
        LVITEM s = *item;
        s.mask = LVIF_STATE;
        s.iItem = int(w);
        s.iSubItem = 0;
        return SetItem(h, st, &s);
    }
    case LVM_GETITEMSTATE:
        if (intptr_t(w) < 0 || int(w) >= count) return 0;
        return LRESULT(st->items[w].state & UINT(l));
    case LVM_DELETEITEM:
        if (intptr_t(w) < 0 || int(w) >= count) return FALSE;
        // Deleting the item being edited cancels the edit first, so no text is stored into a stale
        // index.
        if (st->edit && st->editItem == int(w)) EndEdit(h, st, false);
        DeleteItem(h, st, int(w), true);
        Redraw(h, st);
        return TRUE;
    case LVM_DELETEALLITEMS:
        if (st->edit) EndEdit(h, st, false);
        DeleteAll(h, st);
        Redraw(h, st);
        return TRUE;
    case LVM_GETNEXTITEM: return NextItem(h, st, int(intptr_t(w)), UINT(l));
    case LVM_FINDITEM: return FindItem(h, st, int(intptr_t(w)), reinterpret_cast<const LVFINDINFO*>(l));
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(st->items.begin(), st->items.end(), [](const ListViewItem& it) { return it.state & LVIS_SELECTED; });
    case LVM_GETSELECTIONMARK: return st->mark;
    // Returns the previous mark.
    case LVM_SETSELECTIONMARK: return std::exchange(st->mark, int(l));
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(l);
        if (!r || intptr_t(w) < 0 || int(w) >= count) return FALSE;
        *r = ListViewItemRect(h, st, MeasureListView(h, st), int(w), r->left);
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(l);
        if (!r || intptr_t(w) < 0 || int(w) >= count) return FALSE;
        *r = ListViewItemRect(h, st, MeasureListView(h, st), int(w), r->left, r->top);
        return TRUE;
    }
    case LVM_GETITEMPOSITION: {
        auto* p = reinterpret_cast<POINT*>(l);
        if (!p || intptr_t(w) < 0 || int(w) >= count) return FALSE;
        RECT r = ListViewItemRect(h, st, MeasureListView(h, st), int(w), LVIR_BOUNDS);
        *p = {r.left, r.top};
        return TRUE;
    }
    case LVM_SETITEMPOSITION: return FALSE;  // items keep the arranged places
    case LVM_ARRANGE: Redraw(h, st); return TRUE;
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* ht = reinterpret_cast<LVHITTESTINFO*>(l);
        if (!ht) return -1;
        int sub = 0;
        ht->iItem = ListViewHitTest(h, st, MeasureListView(h, st), ht->pt, &ht->flags, &sub);
        ht->iSubItem = msg == LVM_SUBITEMHITTEST ? sub : 0;
        return ht->iItem;
    }
    case LVM_ENSUREVISIBLE: EnsureVisible(h, st, int(intptr_t(w))); return TRUE;
    case LVM_SCROLL: {
        ListViewGeometry g = MeasureListView(h, st);
        int dy = int(l);
        // Pixels are converted to rows, rounded to the nearest row in both directions: with cellH
        // 20, dy 30 gives 2, -30 gives -2, and 9 gives 0.
        int rows = dy >= 0 ? (dy + g.cellH / 2) / std::max(1, g.cellH) : -((-dy + g.cellH / 2) / std::max(1, g.cellH));
        Scroll(h, st, st->top + rows);
        return TRUE;
    }
    // The first visible item is the top row times perRow, capped at the item count.
    case LVM_GETTOPINDEX: return std::min(count, st->top * MeasureListView(h, st).perRow);
    case LVM_GETCOUNTPERPAGE: {
        ListViewGeometry g = MeasureListView(h, st);
        // Icon views report every item as fitting on the page.
        return (g.view == LVS_ICON || g.view == LVS_SMALLICON) ? count : g.page;
    }
    case LVM_GETORIGIN: {
        auto* p = reinterpret_cast<POINT*>(l);
        ListViewGeometry g = MeasureListView(h, st);
        if (p) *p = {0, st->top * g.cellH};
        return TRUE;
    }
    case LVM_GETVIEWRECT: {
        auto* r = reinterpret_cast<RECT*>(l);
        ListViewGeometry g = MeasureListView(h, st);
        if (r) *r = {0, -st->top * g.cellH, g.perRow * g.cellW, (g.rows - st->top) * g.cellH};
        return TRUE;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE: InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETSTRINGWIDTH: {
        const char* s = reinterpret_cast<const char*>(l);
        if (!s) return 0;
        MeasureDc dc(st->font);
        SIZE sz;
        GetTextExtentPoint32(dc, s, int(std::strlen(s)), &sz);
        return sz.cx;
    }
    case LVM_GETITEMSPACING: {
        ListViewGeometry g = MeasureListView(h, st);
        return MAKELPARAM(unsigned(g.cellW), unsigned(g.cellH));
    }
    case LVM_SETICONSPACING: {
        ListViewGeometry g = MeasureListView(h, st);
        LRESULT old = MAKELPARAM(unsigned(g.cellW), unsigned(g.cellH));
        // The sizes are read as signed 16-bit values; zero or negative values are stored as 0. The
        // spacing in effect before the change is returned.
        int cx = int16_t(LOWORD(uintptr_t(l))), cy = int16_t(HIWORD(uintptr_t(l)));
        st->spacing = {cx > 0 ? cx : 0, cy > 0 ? cy : 0};
        Redraw(h, st);
        return old;
    }
    case LVM_EDITLABEL: return reinterpret_cast<LRESULT>(BeginEdit(h, st, int(intptr_t(w))));
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(st->edit);
    case LVM_CANCELEDITLABEL: EndEdit(h, st, false); return 0;
    case LVM_SORTITEMS: {
        auto compare = reinterpret_cast<PFNLVCOMPARE>(l);
        if (!compare) return FALSE;
        // Item indices change during the sort, so a running edit is cancelled first. Afterwards
        // the mark follows the focused item and the hot item is dropped.
        if (st->edit) EndEdit(h, st, false);
        // A stable sort keeps equal items in their order. The compare function receives the items'
        // lParams and the message's wParam.
        std::stable_sort(st->items.begin(), st->items.end(), [&](const ListViewItem& a, const ListViewItem& b) {
            return compare(a.param, b.param, LPARAM(w)) < 0;
        });
        st->mark = FocusedItem(st);
        st->hot = -1;
        Redraw(h, st);
        return TRUE;
    }
    case LVM_INSERTCOLUMN: return InsertColumn(h, st, int(intptr_t(w)), reinterpret_cast<const LVCOLUMN*>(l));
    case LVM_SETCOLUMN:
    case LVM_GETCOLUMN: {
        auto* col = reinterpret_cast<LVCOLUMN*>(l);
        if (!col || intptr_t(w) < 0 || int(w) >= int(st->columns.size())) return FALSE;
        ListViewColumn& c = st->columns[w];
        if (msg == LVM_GETCOLUMN) {
            if (col->mask & LVCF_TEXT) CopyOut(c.text, col->pszText, col->cchTextMax);
            if (col->mask & LVCF_WIDTH) col->cx = c.width;
            if (col->mask & LVCF_FMT) col->fmt = c.fmt;
            if (col->mask & LVCF_SUBITEM) col->iSubItem = c.subItem;
            return TRUE;
        }
        if (col->mask & LVCF_TEXT) c.text = col->pszText ? col->pszText : "";
        if (col->mask & LVCF_WIDTH) c.width = std::max(0, col->cx);
        if (col->mask & LVCF_FMT) c.fmt = col->fmt & 3;
        if (col->mask & LVCF_SUBITEM) c.subItem = col->iSubItem;
        Redraw(h, st);
        return TRUE;
    }
    case LVM_DELETECOLUMN:
        if (intptr_t(w) < 0 || int(w) >= int(st->columns.size())) return FALSE;
        st->columns.erase(st->columns.begin() + intptr_t(w));
        Redraw(h, st);
        return TRUE;
    case LVM_GETCOLUMNWIDTH:
        if (intptr_t(w) < 0 || int(w) >= int(st->columns.size())) return 0;
        return st->columns[w].width;
    case LVM_SETCOLUMNWIDTH: {
        if (intptr_t(w) < 0 || int(w) >= int(st->columns.size())) return FALSE;
        // The width is sign-extended from the low word, so the negative LVSCW_AUTOSIZE and
        // LVSCW_AUTOSIZE_USEHEADER codes are recognised.
        int cx = int(int16_t(LOWORD(uintptr_t(l))));
        st->columns[w].width = cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER
                                   ? AutoWidth(h, st, int(w), cx == LVSCW_AUTOSIZE_USEHEADER)
                                   : std::max(0, cx);
        Redraw(h, st);
        return TRUE;
    }
    case LVM_GETHEADER: return 0;  // the header is drawn by the list itself
    case LVM_SETIMAGELIST: {
        HIMAGELIST* slot = w == WPARAM(LVSIL_NORMAL) ? &st->normal : w == WPARAM(LVSIL_SMALL) ? &st->small
                         : w == WPARAM(LVSIL_STATE) ? &st->stateImages : nullptr;
        if (!slot) return 0;
        // Returns the previous list without destroying it; an unknown slot returns 0.
        HIMAGELIST old = std::exchange(*slot, reinterpret_cast<HIMAGELIST>(l));
        Redraw(h, st);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(w == WPARAM(LVSIL_NORMAL) ? st->normal : w == WPARAM(LVSIL_SMALL) ? st->small
                                         : w == WPARAM(LVSIL_STATE) ? st->stateImages : nullptr);
    case LVM_SETBKCOLOR: st->bk = COLORREF(l); InvalidateRect(h, nullptr, TRUE); return TRUE;
    // CLR_DEFAULT is reported as the system window colour rather than as the marker.
    case LVM_GETBKCOLOR: return LRESULT(st->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : st->bk);
    case LVM_SETTEXTCOLOR: st->text = COLORREF(l); InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTCOLOR: return LRESULT(st->text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : st->text);
    case LVM_SETTEXTBKCOLOR: st->textBk = COLORREF(l); InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTBKCOLOR: return LRESULT(st->textBk);
    case LVM_SETBKIMAGE:
        SetBackgroundImage(st, reinterpret_cast<const LVBKIMAGE*>(l));
        InvalidateRect(h, nullptr, TRUE);
        // Returns TRUE only when a bitmap is now set.
        return st->bkImage ? TRUE : FALSE;
    case LVM_GETBKIMAGE: {
        auto* bk = reinterpret_cast<LVBKIMAGE*>(l);
        if (!bk) return FALSE;
        bk->ulFlags = (st->bkImage ? LVBKIF_SOURCE_HBITMAP : LVBKIF_SOURCE_NONE) | (st->tileBkImage ? LVBKIF_STYLE_TILE : 0);
        bk->hbm = st->bkImage;
        return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        // A wParam of 0 means every bit: the whole extended style is replaced by lParam and the
        // previous value returned.
        DWORD mask = w ? DWORD(w) : 0xFFFFFFFFu;
        DWORD old = std::exchange(st->exStyle, (st->exStyle & ~mask) | (DWORD(l) & mask));
        Redraw(h, st);
        return LRESULT(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return LRESULT(st->exStyle);
    case LVM_SETHOVERTIME: return LRESULT(std::exchange(st->hoverTime, DWORD(l)));
    case LVM_GETHOVERTIME: return LRESULT(st->hoverTime);
    case LVM_SETHOTITEM: return std::exchange(st->hot, int(intptr_t(w)));
    case LVM_GETHOTITEM: return st->hot;
    case LVM_SETVIEW:
        // Views above LV_VIEW_LIST are refused with -1. Otherwise, the view is written into the
        // style's type bits and scrolling restarts at the top.
        if (w > LV_VIEW_LIST) return -1;
        SetWindowLongPtr(h, GWL_STYLE, (GetWindowLongPtr(h, GWL_STYLE) & ~LONG_PTR(LVS_TYPEMASK)) | LONG_PTR(w));
        st->top = 0;
        Redraw(h, st);
        return 1;
    case LVM_GETVIEW: return LRESULT(ListViewView(h));
    }
    return DefWindowProc(h, msg, w, l);
}

}  // namespace

namespace detail {
// Registers ListViewProc under the WC_LISTVIEW class name, so windows created with that class use
// this procedure.
void RegisterListViewClass() { RegisterControl(WC_LISTVIEW, ListViewProc); }
}  // namespace detail

}  // namespace platform::win
