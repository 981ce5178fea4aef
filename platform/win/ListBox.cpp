// List boxes ("LISTBOX") and the drop-down list of combo boxes ("ComboLBox"): sorted
// insert, item data, single, multiple and extended selection, owner-drawn items,
// keyboard and mouse selection, LBN_ notifications and a scroll bar when the items
// overflow.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/win/ControlSupport.h"
#include "platform/win/Controls.h"
#include "platform/win/Internal.h"

namespace platform::win {
using namespace detail;

namespace {

// An entry of the list. The string goes in text when the list holds strings; otherwise the value
// passed at insert goes in data. The selected flag counts only in multiple- and extended-selection
// lists. A height of 0 means the shared itemHeight applies.
struct ListItem {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
    int height = 0;  // owner-drawn variable items only
};

// The per-window state behind ControlState and FreeControlState. cur, caret and anchor are item
// indices, with -1 for none. Insert and Delete shift them so each keeps naming the same item. top
// is the index of the first item shown.
struct ListBoxState {
    std::vector<ListItem> items;
    int cur = -1;     // the selection of a single-selection list
    int caret = -1;   // the item with the focus rectangle
    int anchor = -1;  // start of a shift-extended range
    int top = 0;
    int itemHeight = 0;
    HFONT font = nullptr;
    bool focus = false, tracking = false, changedWhileTracking = false;
    HWND combo = nullptr;  // the combo box this list drops down for
    HWND bar = nullptr;
};

// Read afresh on every use, so a style changed with SetWindowLongPtr takes effect at the next
// message.
DWORD Style(HWND h) { return DWORD(GetWindowLongPtr(h, GWL_STYLE)); }
bool OwnerDraw(HWND h) { return Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
// A list that is not owner-drawn always holds strings; an owner-drawn one holds them only with
// LBS_HASSTRINGS.
bool HasStrings(HWND h) { return !OwnerDraw(h) || (Style(h) & LBS_HASSTRINGS); }
// In these lists the per-item selected flags are the selection and cur is not kept up to date.
bool MultiSel(HWND h) { return Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }

// Who answers owner-draw requests: the parent, or the combo box's parent for its list.
HWND DrawOwner(HWND h, const ListBoxState* st) { return GetParent(st->combo ? st->combo : h); }
// Owner-draw structures name the combo box, not its list, so the owner sees requests as coming
// from the combo's control id and handle.
UINT DrawType(const ListBoxState* st) { return st->combo ? ODT_COMBOBOX : ODT_LISTBOX; }
HWND DrawItemWindow(HWND h, const ListBoxState* st) { return st->combo ? st->combo : h; }

// For a combo's list, every code goes to the combo box as WM_COMMAND with id 0, whatever
// LBS_NOTIFY says. Otherwise focus and out-of-space codes always reach the parent, and the rest
// only with LBS_NOTIFY.
void Notify(HWND h, const ListBoxState* st, UINT code) {
    bool always = code == LBN_SETFOCUS || code == LBN_KILLFOCUS || code == LBN_ERRSPACE;
    if (st->combo)
        SendMessage(st->combo, WM_COMMAND, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(h));
    else if (always || (Style(h) & LBS_NOTIFY))
        NotifyParent(h, code);
}

// The font's line height plus 2 pixels of spacing; with no font set, MeasureDc gets a null font.
int DefaultItemHeight(const ListBoxState* st) { return MeasureDc(st->font).LineHeight() + 2; }

// A per-item height is used only in variable owner-drawn lists once the item was measured. Any
// other index, including -1 or one past the end, gets the shared height.
int ItemHeight(HWND h, const ListBoxState* st, int i) {
    if ((Style(h) & LBS_OWNERDRAWVARIABLE) && i >= 0 && i < int(st->items.size()) && st->items[size_t(i)].height > 0)
        return st->items[size_t(i)].height;
    return st->itemHeight;
}

// The client area less the scroll bar's width while the bar is shown.
RECT ItemsArea(HWND h, const ListBoxState* st) {
    RECT rc;
    GetClientRect(h, &rc);
    if (BarShown(st->bar)) rc.right -= kScrollBarWidth;
    return rc;
}

// How many whole items fit from `top` on.
int PageSize(HWND h, const ListBoxState* st) {
    // Example: a 100-pixel client area with 18-pixel items. The running bottoms are 18, 36, 54, 72
    // and 90, which fit; 108 breaks, so the page is 5. With top past the last item, the count is
    // estimated from the shared height. The result is never below 1, so paging always moves.
    RECT rc;
    GetClientRect(h, &rc);
    int y = 0, n = 0;
    for (int i = st->top; i < int(st->items.size()); ++i) {
        y += ItemHeight(h, st, i);
        if (y > rc.bottom) break;
        ++n;
    }
    if (st->top >= int(st->items.size())) n = rc.bottom / std::max(1, st->itemHeight);
    return std::max(1, n);
}

void UpdateScroll(HWND h, ListBoxState* st) {
    // The page given to the bar comes from the shared item height only, so variable heights are
    // not reflected in it. SyncListScrollBar returns the bar's handle, which is kept for
    // WM_VSCROLL and ItemsArea.
    if (!(Style(h) & WS_VSCROLL)) return;
    RECT rc;
    GetClientRect(h, &rc);
    int page = std::max(1, int(rc.bottom / std::max(1, st->itemHeight)));
    st->bar = SyncListScrollBar(h, st->bar, int(st->items.size()), page, st->top);
}

void Redraw(HWND h, ListBoxState* st) {
    // The scroll bar is synced even under LBS_NOREDRAW; only the repaint is held back.
    UpdateScroll(h, st);
    if (!(Style(h) & LBS_NOREDRAW)) InvalidateRect(h, nullptr, TRUE);
}

void EnsureVisible(HWND h, ListBoxState* st, int i) {
    // Scrolls up straight to an item above top. For one below the page, top advances one item at a
    // time because PageSize depends on top when heights vary. It stops once top reaches the item.
    if (i < 0) return;
    if (i < st->top) st->top = i;
    while (i >= st->top + PageSize(h, st) && st->top < i) ++st->top;
}

// The offset is counted from the item at top. Example with 18-pixel items and top 2: item 4 starts
// at y 36, and item 0 at y -36, above the client area.
RECT ItemRect(HWND h, const ListBoxState* st, int i) {
    RECT area = ItemsArea(h, st);
    int y = 0;
    if (i >= st->top)
        for (int k = st->top; k < i; ++k) y += ItemHeight(h, st, k);
    else
        for (int k = i; k < st->top; ++k) y -= ItemHeight(h, st, k);
    return {0, y, area.right, y + ItemHeight(h, st, i)};
}

// The item under a client point, or -1.
int ItemAt(HWND h, const ListBoxState* st, int x, int y) {
    // Points left or right of the items area, above it, or below the last item give -1. A point
    // below the client bottom can still hit an item past the visible page.
    RECT area = ItemsArea(h, st);
    if (x < 0 || x >= area.right || y < 0) return -1;
    int at = 0;
    for (int i = st->top; i < int(st->items.size()); ++i) {
        at += ItemHeight(h, st, i);
        if (y < at) return i;
    }
    return -1;
}

// Where a new item goes in a sorted list: after the items that do not compare above it.
size_t SortedPlace(HWND h, ListBoxState* st, const ListItem& item) {
    // A binary search for the first item the new one sorts before, so equal items keep their
    // insertion order. String lists compare without case. Other lists ask the owner with
    // WM_COMPAREITEM, with the new item as itemID1 = -1; a negative answer puts it first. Without
    // an owner, every comparison is false and the item is appended.
    bool strings = HasStrings(h);
    auto before = [&](size_t k) {
        if (strings) return CompareNoCase(item.text, st->items[k].text) < 0;
        COMPAREITEMSTRUCT c;
        c.CtlType = DrawType(st);
        c.CtlID = UINT(GetDlgCtrlID(DrawItemWindow(h, st)));
        c.hwndItem = DrawItemWindow(h, st);
        c.itemID1 = UINT(-1);
        c.itemData1 = item.data;
        c.itemID2 = UINT(k);
        c.itemData2 = st->items[k].data;
        HWND owner = DrawOwner(h, st);
        return owner && SendMessage(owner, WM_COMPAREITEM, WPARAM(c.CtlID), reinterpret_cast<LPARAM>(&c)) < 0;
    };
    size_t lo = 0, hi = st->items.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (before(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

LRESULT Insert(HWND h, ListBoxState* st, int at, LPARAM l, bool sorted) {
    ListItem item;
    if (HasStrings(h))
        item.text = l ? reinterpret_cast<const char*>(l) : "";
    else
        item.data = ULONG_PTR(l);
    // The position is worked out before the range check below. An index of -1 appends.
    size_t pos = sorted ? SortedPlace(h, st, item) : (at < 0 || size_t(at) > st->items.size()) ? st->items.size() : size_t(at);
    // An index past the count fails; -1 passes, since it is below any count.
    if (at > int(st->items.size())) return LB_ERR;
    // Variable owner-drawn items are measured before they are inserted, with itemID set to their
    // future index. An answer of 0 becomes 1.
    if (Style(h) & LBS_OWNERDRAWVARIABLE) {
        MEASUREITEMSTRUCT m;
        m.CtlType = DrawType(st);
        m.CtlID = UINT(GetDlgCtrlID(DrawItemWindow(h, st)));
        m.itemID = UINT(pos);
        m.itemHeight = UINT(st->itemHeight);
        m.itemData = ULONG_PTR(l);
        if (HWND owner = DrawOwner(h, st)) SendMessage(owner, WM_MEASUREITEM, WPARAM(m.CtlID), reinterpret_cast<LPARAM>(&m));
        item.height = int(std::max(1u, m.itemHeight));
    }
    st->items.insert(st->items.begin() + std::ptrdiff_t(pos), std::move(item));
    int p = int(pos);
    // Keeps the indices on the same items. Example: cur 3 and an insert at 2 make cur 4.
    if (st->cur >= p) ++st->cur;
    if (st->caret >= p) ++st->caret;
    if (st->anchor >= p) ++st->anchor;
    Redraw(h, st);
    return LRESULT(pos);
}

void Delete(HWND h, ListBoxState* st, size_t i) {
    // The owner gets WM_DELETEITEM while the item and its data are still in the list. Delete does
    // not repaint; its callers do.
    if (OwnerDraw(h)) {
        DELETEITEMSTRUCT d;
        d.CtlType = DrawType(st);
        d.CtlID = UINT(GetDlgCtrlID(DrawItemWindow(h, st)));
        d.itemID = UINT(i);
        d.hwndItem = DrawItemWindow(h, st);
        d.itemData = st->items[i].data;
        if (HWND owner = DrawOwner(h, st)) SendMessage(owner, WM_DELETEITEM, WPARAM(d.CtlID), reinterpret_cast<LPARAM>(&d));
    }
    st->items.erase(st->items.begin() + std::ptrdiff_t(i));
    int p = int(i);
    // The removed item's index becomes -1 and later ones move down by one.
    auto shift = [&](int& v) {
        if (v == p) v = -1;
        else if (v > p) --v;
    };
    shift(st->cur);
    shift(st->caret);
    shift(st->anchor);
    // Keeps top on an existing item, or 0 when the list is empty.
    st->top = std::clamp(st->top, 0, std::max(0, int(st->items.size()) - 1));
}

// Selects `i` alone (single selection: the current item); -1 clears.
void SelectOnly(ListBoxState* st, int i) {
    // All flags are cleared first, so only the new item's flag is set even in a list that was
    // multiple-select before.
    for (auto& it : st->items) it.selected = false;
    st->cur = i;
    if (i >= 0) st->items[size_t(i)].selected = true;
}

void SelectRange(ListBoxState* st, int a, int b, bool on) {
    // An inclusive range in either order, clipped to the items. Example: a 5 and b 2 set items 2
    // through 5.
    if (a > b) std::swap(a, b);
    for (int k = std::max(0, a); k <= b && k < int(st->items.size()); ++k) st->items[size_t(k)].selected = on;
}

bool IsSelected(HWND h, const ListBoxState* st, int i) {
    if (i < 0 || i >= int(st->items.size())) return false;
    // Multiple-selection lists use the item's flag; single-selection lists compare with cur.
    return MultiSel(h) ? st->items[size_t(i)].selected : st->cur == i;
}

void PaintItem(HWND h, HDC dc, ListBoxState* st, int i, const RECT& r) {
    bool sel = IsSelected(h, st, i);
    // No focus rectangle in a combo's list, which never holds the focus itself.
    bool focusRect = st->focus && i == st->caret && !st->combo;
    // The owner draws owner-drawn items whole; the list paints nothing of its own over them.
    if (OwnerDraw(h)) {
        DRAWITEMSTRUCT d;
        d.CtlType = DrawType(st);
        d.CtlID = UINT(GetDlgCtrlID(DrawItemWindow(h, st)));
        d.itemID = UINT(i);
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = (sel ? ODS_SELECTED : 0) | (focusRect ? ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
        d.hwndItem = DrawItemWindow(h, st);
        d.hDC = dc;
        d.rcItem = r;
        d.itemData = i >= 0 ? st->items[size_t(i)].data : 0;
        if (HWND owner = DrawOwner(h, st)) SendMessage(owner, WM_DRAWITEM, WPARAM(d.CtlID), reinterpret_cast<LPARAM>(&d));
        return;
    }
    if (sel) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    // The enabled text colour is the one ControlColors left in the DC.
    COLORREF old = SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                        : IsWindowEnabled(h) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT));
    // Text is inset 2 pixels on each side.
    RECT t{r.left + 2, r.top, r.right - 2, r.bottom};
    DrawText(dc, st->items[size_t(i)].text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
    SetTextColor(dc, old);
    if (focusRect) DrawFocusRect(dc, &r);
}

void Paint(HWND h, HDC dc, ListBoxState* st) {
    RECT rc = ItemsArea(h, st);
    // The parent can choose the background through WM_CTLCOLORLISTBOX. WM_ERASEBKGND is answered
    // without erasing, because the fill here covers the area.
    HBRUSH bg = ControlColors(h, dc, WM_CTLCOLORLISTBOX);
    FillRect(dc, &rc, bg);
    HGDIOBJ oldFont = SelectObject(dc, st->font ? HGDIOBJ(st->font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    // Painting stops at the first item that starts below the area.
    for (int i = st->top; i < int(st->items.size()); ++i) {
        RECT r = ItemRect(h, st, i);
        if (r.top >= rc.bottom) break;
        PaintItem(h, dc, st, i, r);
    }
    // An empty, focused list shows the focus rectangle where the first item would be.
    if (st->items.empty() && st->focus && !st->combo) {
        RECT r{0, 0, rc.right, st->itemHeight};
        DrawFocusRect(dc, &r);
    }
    SelectObject(dc, oldFont);
}

// Moves the caret (and, unless multiple selection, the selection) to `i` from the keyboard
// or the mouse; true when the selection changed.
bool MoveTo(HWND h, ListBoxState* st, int i, bool shift, bool ctrl, bool toggle) {
    // With no items or LBS_NOSEL, nothing moves and the result is false.
    int n = int(st->items.size());
    if (n == 0 || (Style(h) & LBS_NOSEL)) return false;
    i = std::clamp(i, 0, n - 1);
    // A snapshot of the flags, compared at the end to tell whether a multiple selection changed.
    std::vector<bool> before;
    for (auto& it : st->items) before.push_back(it.selected);
    int oldCur = st->cur;
    st->caret = i;
    DWORD style = Style(h);
    // In a multiple-selection list, a press toggles the item and a keyboard move only moves the
    // caret.
    if (style & LBS_MULTIPLESEL) {
        if (toggle) st->items[size_t(i)].selected = !st->items[size_t(i)].selected;
    } else if (style & LBS_EXTENDEDSEL) {
        // Shift selects from the anchor to the item, and also keeps the rest of the selection when
        // ctrl is held. Ctrl alone toggles the item on a press. A plain move selects the item
        // alone. The last two also move the anchor.
        if (shift && st->anchor >= 0) {
            if (!ctrl)
                for (auto& it : st->items) it.selected = false;
            SelectRange(st, st->anchor, i, true);
        } else if (ctrl) {
            if (toggle) st->items[size_t(i)].selected = !st->items[size_t(i)].selected;
            st->anchor = i;
        } else {
            for (auto& it : st->items) it.selected = false;
            st->items[size_t(i)].selected = true;
            st->anchor = i;
        }
    } else {
        SelectOnly(st, i);
    }
    EnsureVisible(h, st, i);
    Redraw(h, st);
    if (!MultiSel(h)) return st->cur != oldCur;
    for (size_t k = 0; k < st->items.size(); ++k)
        if (before[k] != st->items[k].selected) return true;
    return false;
}

// The search wraps around, starting after `after`; -1 or an out-of-range index starts at 0.
// Matching ignores case, and the non-exact form matches prefixes. Example: 5 items and after 3
// check items 4, 0, 1, 2, 3.
int FindString(const ListBoxState* st, int after, const char* text, bool exact) {
    int n = int(st->items.size());
    if (!text || n == 0) return int(LB_ERR);
    std::string want = text;
    int start = after < 0 || after >= n ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        const std::string& t = st->items[size_t((start + k) % n)].text;
        bool hit = exact ? CompareNoCase(t, want) == 0
                         : t.size() >= want.size() && CompareNoCase(t.substr(0, want.size()), want) == 0;
        if (hit) return (start + k) % n;
    }
    return int(LB_ERR);
}

LRESULT ListBoxProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_NCDESTROY) {
        // The stored pointer is read from slot 0 directly. If owner-drawn items remain, they are
        // deleted last first, so the owner gets WM_DELETEITEM for each before the state is freed.
        if (auto* st = reinterpret_cast<ListBoxState*>(GetWindowLongPtr(h, 0))) {
            while (OwnerDraw(h) && !st->items.empty()) Delete(h, st, st->items.size() - 1);
        }
        FreeControlState<ListBoxState>(h);
        return 0;
    }
    auto* st = ControlState<ListBoxState>(h);
    // The count is taken before the switch; valid() and the handlers that read n see the count at
    // entry.
    int n = int(st->items.size());
    auto valid = [&](WPARAM i) { return intptr_t(i) >= 0 && intptr_t(i) < n; };
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(l);
        // A combo's drop-down list gets its combo box's handle through the creation parameter.
        if (EqualNoCase(GetClassNameString(h), "ComboLBox") && cs) st->combo = reinterpret_cast<HWND>(cs->lpCreateParams);
        st->itemHeight = DefaultItemHeight(st);
        // Fixed owner-drawn items are measured once, at creation, for the whole list.
        if (Style(h) & LBS_OWNERDRAWFIXED) {
            MEASUREITEMSTRUCT m;
            m.CtlType = DrawType(st);
            m.CtlID = UINT(GetDlgCtrlID(DrawItemWindow(h, st)));
            m.itemHeight = UINT(st->itemHeight);
            if (HWND owner = DrawOwner(h, st)) SendMessage(owner, WM_MEASUREITEM, WPARAM(m.CtlID), reinterpret_cast<LPARAM>(&m));
            st->itemHeight = int(std::max(1u, m.itemHeight));
        }
        return 0;
    }
    // The list takes arrow keys and characters itself instead of leaving them to dialog
    // navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(w);
        // Owner-drawn lists keep their measured height when the font changes. A nonzero lParam
        // asks for a repaint.
        if (!OwnerDraw(h)) st->itemHeight = DefaultItemHeight(st);
        if (l) Redraw(h, st);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_SIZE: UpdateScroll(h, st); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        Paint(h, dc, st);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        st->focus = msg == WM_SETFOCUS;
        // On first focus, the caret goes to the selection, or to item 0 when nothing is selected.
        if (st->focus && st->caret < 0 && n > 0) st->caret = std::max(0, st->cur);
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, st, st->focus ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_VSCROLL:
        // Only messages from the list's own bar are handled.
        if (reinterpret_cast<HWND>(l) == st->bar && st->bar) {
            int top = ScrollListTo(w, st->top, PageSize(h, st), n);
            if (top != st->top) st->top = top, Redraw(h, st);
        }
        return 0;
    case WM_MOUSEWHEEL: {
        // Three items per 120-unit wheel notch, clamped so the last page stays full. Example: a
        // delta of +120 moves top up by 3.
        int top = std::clamp(st->top - 3 * int(int16_t(HIWORD(w))) / 120, 0, std::max(0, n - PageSize(h, st)));
        if (top != st->top) st->top = top, Redraw(h, st);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // A combo's list does not take the focus; the combo box keeps it.
        if (!st->combo) SetFocus(h);
        int i = ItemAt(h, st, GET_X_LPARAM(l), GET_Y_LPARAM(l));
        if (st->combo && i < 0) {
            // A press outside the dropped list closes it without a choice.
            RECT rc;
            GetClientRect(h, &rc);
            // A press below the last item but inside the client area neither chooses nor closes.
            if (!PtInRect(&rc, {GET_X_LPARAM(l), GET_Y_LPARAM(l)})) SendMessage(st->combo, CB_SHOWDROPDOWN, FALSE, 0);
            return 0;
        }
        // Capture lets the release be seen wherever it happens.
        SetCapture(h);
        st->tracking = true;
        st->changedWhileTracking = false;
        if (i >= 0)
            st->changedWhileTracking = MoveTo(h, st, i, (w & MK_SHIFT) != 0, (w & MK_CONTROL) != 0, true);
        return 0;
    }
    case WM_MOUSEMOVE: {
        // A dropped combo list follows the mouse even with no button down.
        bool hover = st->combo && IsWindowVisible(h);
        if (!st->tracking && !hover) return 0;
        // Multiple-selection lists do not select by dragging.
        if (st->tracking && MultiSel(h)) return 0;
        int i = ItemAt(h, st, GET_X_LPARAM(l), GET_Y_LPARAM(l));
        if (i >= 0 && i != st->cur && MoveTo(h, st, i, false, false, false)) st->changedWhileTracking = true;
        return 0;
    }
    case WM_LBUTTONUP: {
        bool was = st->tracking;
        st->tracking = false;
        // A combo's list keeps its capture here.
        if (GetCapture() == h && !st->combo) ReleaseCapture();
        if (st->combo) {
            int i = ItemAt(h, st, GET_X_LPARAM(l), GET_Y_LPARAM(l));
            // A release over an item after a press in the list notifies; a release over empty
            // space does not.
            if (was && i >= 0) Notify(h, st, LBN_SELCHANGE);  // the combo box takes it as the choice
            return 0;
        }
        // A plain list notifies once, at release, and only if the press or drag changed the
        // selection.
        if (was && st->changedWhileTracking) Notify(h, st, LBN_SELCHANGE);
        return 0;
    }
    case WM_CAPTURECHANGED:
        st->tracking = false;
        return 0;
    case WM_LBUTTONDBLCLK:
        if (ItemAt(h, st, GET_X_LPARAM(l), GET_Y_LPARAM(l)) >= 0) {
            // The press and release are replayed so the item is selected before LBN_DBLCLK is
            // sent.
            if (!st->combo) SendMessage(h, WM_LBUTTONDOWN, w, l), SendMessage(h, WM_LBUTTONUP, w, l);
            Notify(h, st, LBN_DBLCLK);
        }
        return 0;
    case WM_KEYDOWN: {
        // GetKeyState is negative while the key is down.
        bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
        int from = st->caret >= 0 ? st->caret : st->cur;
        int page = PageSize(h, st);
        int to;
        switch (w) {
        case VK_UP: to = from - 1; break;
        case VK_DOWN: to = from + 1; break;
        // Paging moves by one less than a page, so one item of the old page stays in view.
        // Example: a page of 5 moves 4 items.
        case VK_PRIOR: to = from - (page - 1); break;
        case VK_NEXT: to = from + (page - 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        case VK_SPACE:
            // Space toggles the caret item in multiple and extended lists. Ctrl is passed as held,
            // so an extended list keeps the rest of its selection.
            if ((Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) && from >= 0) {
                if (MoveTo(h, st, from, false, true, true)) Notify(h, st, LBN_SELCHANGE);
            }
            return 0;
        default: return 0;
        }
        // With neither caret nor selection, any navigation key goes to the first item.
        if (from < 0) to = 0;
        if (n == 0) return 0;
        // Ctrl counts only in extended lists. Keyboard moves never toggle items.
        if (MoveTo(h, st, to, shift, ctrl && (Style(h) & LBS_EXTENDEDSEL), false)) Notify(h, st, LBN_SELCHANGE);
        return 0;
    }
    case WM_CHAR: {
        // Control characters are ignored. The prefix search starts after the caret, so pressing
        // the same letter again cycles through the items that begin with it.
        if (!HasStrings(h) || w < 32) return 0;
        char text[2] = {char(w), 0};
        int i = FindString(st, st->caret, text, false);
        if (i >= 0 && MoveTo(h, st, i, false, false, false)) Notify(h, st, LBN_SELCHANGE);
        return 0;
    }

    // Appends, or places the item by SortedPlace under LBS_SORT.
    case LB_ADDSTRING: return Insert(h, st, -1, l, (Style(h) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        // An index of -1 passes this check, and Insert then appends.
        if (intptr_t(w) > n) return LB_ERR;
        return Insert(h, st, int(intptr_t(w)), l, false);
    case LB_DELETESTRING:
        if (!valid(w)) return LB_ERR;
        Delete(h, st, size_t(w));
        Redraw(h, st);
        // Returns the number of items left.
        return LRESULT(st->items.size());
    case LB_RESETCONTENT:
        while (!st->items.empty()) Delete(h, st, st->items.size() - 1);
        st->top = 0;
        st->cur = st->caret = st->anchor = -1;
        Redraw(h, st);
        return 0;
    case LB_GETCOUNT: return n;
    case LB_GETTEXT:
        if (!valid(w)) return LB_ERR;
        if (!HasStrings(h)) {
            // Without strings, the buffer receives the item's data value and the result is its
            // size.
            if (l) std::memcpy(reinterpret_cast<void*>(l), &st->items[w].data, sizeof(ULONG_PTR));
            return sizeof(ULONG_PTR);
        }
        // The buffer must hold the length plus the terminator; the returned length leaves the
        // terminator out.
        if (l) std::memcpy(reinterpret_cast<char*>(l), st->items[w].text.c_str(), st->items[w].text.size() + 1);
        return LRESULT(st->items[w].text.size());
    case LB_GETTEXTLEN:
        if (!valid(w)) return LB_ERR;
        return HasStrings(h) ? LRESULT(st->items[w].text.size()) : LRESULT(sizeof(ULONG_PTR));
    case LB_GETITEMDATA:
        if (!valid(w)) return LB_ERR;
        return LRESULT(st->items[w].data);
    case LB_SETITEMDATA:
        if (!valid(w)) return LB_ERR;
        st->items[w].data = ULONG_PTR(l);
        return TRUE;
    case LB_SETCURSEL: {
        // Fails in multiple-selection lists. An out-of-range index clears the selection and
        // returns LB_ERR.
        if (MultiSel(h)) return LB_ERR;
        int i = valid(w) ? int(w) : -1;
        SelectOnly(st, i);
        st->caret = i;
        EnsureVisible(h, st, i);
        Redraw(h, st);
        return i < 0 ? LB_ERR : i;
    }
    case LB_GETCURSEL:
        // Multiple-selection lists report the caret instead.
        if (MultiSel(h)) return st->caret;
        return st->cur;
    case LB_SETSEL:
        if (!MultiSel(h)) return LB_ERR;
        // An index of -1 sets or clears every item.
        if (l == -1)
            SelectRange(st, 0, n - 1, w != 0);
        else if (l >= 0 && l < n)
            st->items[size_t(l)].selected = w != 0, st->caret = int(l);
        else
            return LB_ERR;
        Redraw(h, st);
        return 0;
    case LB_GETSEL:
        if (!valid(w)) return LB_ERR;
        return IsSelected(h, st, int(w)) ? 1 : 0;
    case LB_GETSELCOUNT: {
        if (!MultiSel(h)) return LB_ERR;
        return std::count_if(st->items.begin(), st->items.end(), [](const ListItem& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
        if (!MultiSel(h)) return LB_ERR;
        auto* out = reinterpret_cast<int*>(l);
        int k = 0;
        // At most wParam indices are written. A null buffer gets only the count.
        for (int i = 0; i < n && k < int(w); ++i)
            if (st->items[size_t(i)].selected) {
                if (out) out[k] = i;
                ++k;
            }
        return k;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        // Lists without strings compare item data with lParam, ignoring the start index and
        // exactness.
        if (!HasStrings(h)) {
            for (int i = 0; i < n; ++i)
                if (st->items[size_t(i)].data == ULONG_PTR(l)) return i;
            return LB_ERR;
        }
        return FindString(st, int(intptr_t(w)), reinterpret_cast<const char*>(l), msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        int i = FindString(st, int(intptr_t(w)), reinterpret_cast<const char*>(l), false);
        if (i < 0) return LB_ERR;
        // Multiple-selection lists add the item to the selection; single-selection lists select it
        // alone.
        if (MultiSel(h))
            st->items[size_t(i)].selected = true, st->caret = i;
        else
            SelectOnly(st, i), st->caret = i;
        EnsureVisible(h, st, i);
        Redraw(h, st);
        return i;
    }
    case LB_GETTOPINDEX: return st->top;
    case LB_SETTOPINDEX:
        // An empty list accepts index 0.
        if (!valid(w) && !(w == 0 && n == 0)) return LB_ERR;
        // Clamped so the last page stays full.
        st->top = std::clamp(int(w), 0, std::max(0, n - PageSize(h, st)));
        Redraw(h, st);
        return 0;
    case LB_GETITEMRECT: {
        if (!valid(w) && !(w == 0 && n == 0)) return LB_ERR;
        // The rectangle may lie above or below the client area. In an empty list, index 0 gives a
        // row at the top with the shared height.
        if (auto* r = reinterpret_cast<RECT*>(l)) *r = ItemRect(h, st, int(w));
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
        int i = ItemAt(h, st, x, y);
        if (i >= 0) return MAKELPARAM(unsigned(i), 0);
        // Example: a point below 7 items gives 6 in the low word and 1 in the high word; an empty
        // list gives 0.
        return MAKELPARAM(unsigned(std::max(0, n - 1)), 1);  // outside: the nearest item, high word 1
    }
    case LB_SETCARETINDEX:
        if (!valid(w)) return LB_ERR;
        st->caret = int(w);
        EnsureVisible(h, st, st->caret);
        Redraw(h, st);
        return 0;
    case LB_GETCARETINDEX: return st->caret;
    case LB_SETITEMHEIGHT:
        // Heights must be between 1 and 255.
        if (LOWORD(uintptr_t(l)) == 0 || LOWORD(uintptr_t(l)) > 255) return LB_ERR;
        // A variable list with a valid index sets that item's height. Any other call sets the
        // shared height, which also serves items not yet measured.
        if ((Style(h) & LBS_OWNERDRAWVARIABLE) && valid(w))
            st->items[w].height = LOWORD(uintptr_t(l));
        else
            st->itemHeight = LOWORD(uintptr_t(l));
        Redraw(h, st);
        return 0;
    case LB_GETITEMHEIGHT: return ItemHeight(h, st, int(w));
    }
    return DefWindowProc(h, msg, w, l);
}

}  // namespace

namespace detail {

void RegisterListBoxClasses() {
    RegisterControl("LISTBOX", ListBoxProc);
    // Only the drop-down list asks for double clicks and saved bits; "LISTBOX" gets
    // RegisterControl's default class style.
    RegisterControl("ComboLBox", ListBoxProc, CS_DBLCLKS | CS_SAVEBITS);
}

}  // namespace detail
}  // namespace platform::win
