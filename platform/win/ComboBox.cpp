// Combo boxes ("COMBOBOX"): a selection field with a drop-down list (a "ComboLBox"
// popup that keeps the items), an edit field for CBS_DROPDOWN, CB_ messages answered by
// the list, and CBN_ notifications to the parent.
#include <algorithm>
#include <cstring>

#include "platform/win/ControlSupport.h"
#include "platform/win/Controls.h"
#include "platform/win/Internal.h"

namespace platform::win {
using namespace detail;

namespace {

// Width in pixels of the drop-down button at the field's right edge; ButtonRect and TextRect both
// subtract it, so the text area stops where the button begins.
constexpr int kButtonWidth = 16;

// Per-window state, fetched with ControlState for each message and freed at WM_NCDESTROY; the
// popup list holds the items and answers the forwarded CB_ messages.
struct ComboState {
    HWND list = nullptr;
    // Made only when the kind is not CBS_DROPDOWNLIST; while null, Paint draws the selected item's
    // text itself.
    HWND edit = nullptr;
    // settingText hides the control's own writes to the edit field from the parent; resizing keeps
    // WM_SIZE from taking the control's own height change for one given from outside.
    bool dropped = false, focus = false, settingText = false, resizing = false;
    int droppedHeight = 100;  // the height the box was made with: field and list together
    // Height of the window while closed: item height plus 6 (Layout, or CB_SETITEMHEIGHT with
    // index -1).
    int fieldHeight = 20;
    int selAtDrop = -1;  // the selection the parent last heard of while the list is down
    HFONT font = nullptr;
};

DWORD Style(HWND h) { return DWORD(GetWindowLongPtr(h, GWL_STYLE)); }
// Masked with CBS_TYPEMASK so it can be compared with CBS_DROPDOWNLIST; the style is read again on
// every call.
DWORD Kind(HWND h) { return Style(h) & CBS_TYPEMASK; }
bool OwnerDraw(HWND h) { return Style(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE); }

// Before the list exists, or after WM_DESTROY has cleared it, every forwarded message answers
// CB_ERR, so selection queries come back negative.
LRESULT List(ComboState* st, UINT msg, WPARAM w = 0, LPARAM l = 0) {
    return st->list ? SendMessage(st->list, msg, w, l) : LRESULT(CB_ERR);
}

// Asks for the length first and sizes the buffer one larger for the NUL that LB_GETTEXT writes,
// then trims it; a negative length from a bad index or no list gives an empty string.
std::string ItemText(ComboState* st, int i) {
    LRESULT n = List(st, LB_GETTEXTLEN, WPARAM(i));
    if (n < 0) return {};
    std::string s(size_t(n) + 1, '\0');
    List(st, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(size_t(n));
    return s;
}

// Shows the current item in the field.
void ShowSelection(HWND h, ComboState* st) {
    if (st->edit) {
        int cur = int(List(st, LB_GETCURSEL));
        // The flag stays set around SetWindowText so the EN_CHANGE and EN_UPDATE this causes are
        // not reported to the parent as CBN_EDITCHANGE or CBN_EDITUPDATE.
        st->settingText = true;
        SetWindowText(st->edit, cur >= 0 ? ItemText(st, cur).c_str() : "");
        st->settingText = false;
        // Selects the whole text, from 0 to -1.
        SendMessage(st->edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(h, nullptr, TRUE);
}

// Inset 2 pixels inside the sunken border; a 120x26 client area gives {102, 2, 118, 24}.
RECT ButtonRect(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return {rc.right - 2 - kButtonWidth, 2, rc.right - 2, rc.bottom - 2};
}

// Inset 3 pixels and ends one pixel left of the button; a 120x26 client area gives {3, 3, 101,
// 23}.
RECT TextRect(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return {3, 3, rc.right - 3 - kButtonWidth, rc.bottom - 3};
}

// The list is placed just under the field, at the field's width and topmost without activation.
// Its height shows every item plus 2 for the border, at least one item, at most the room
// droppedHeight leaves below the field. With droppedHeight 100, fieldHeight 22 and items 16 high,
// room is 78: 3 items give 50 and 10 items give 78.
void PlaceList(HWND h, ComboState* st) {
    RECT wr;
    GetWindowRect(h, &wr);
    int count = int(List(st, LB_GETCOUNT));
    int item = int(List(st, LB_GETITEMHEIGHT, 0));
    int room = std::max(item + 2, st->droppedHeight - st->fieldHeight);
    int height = std::clamp(count * item + 2, item + 2, room);
    SetWindowPos(st->list, HWND_TOPMOST, wr.left, wr.bottom, wr.width(), height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void Drop(HWND h, ComboState* st) {
    if (st->dropped || !st->list) return;
    // CBN_DROPDOWN goes out before the list is measured and shown, so items the parent adds in
    // answer are counted by PlaceList.
    NotifyParent(h, CBN_DROPDOWN);
    st->dropped = true;
    // Remembered so a cancelled close can restore it and a kept close can tell whether it changed.
    st->selAtDrop = int(List(st, LB_GETCURSEL));
    PlaceList(h, st);
    int cur = st->selAtDrop;
    if (cur >= 0) List(st, LB_SETTOPINDEX, WPARAM(std::max(0, cur)));
    // Mouse input goes to the list while it is open; CloseUp releases the capture.
    SetCapture(st->list);
    InvalidateRect(h, nullptr, TRUE);
}

// Closes the list; `chosen` keeps the item picked in it, else the earlier selection returns.
void CloseUp(HWND h, ComboState* st, bool chosen) {
    if (!st->dropped) return;
    // Cleared first, so a second CloseUp reached through the notifications below returns at once.
    st->dropped = false;
    if (GetCapture() == st->list) ReleaseCapture();
    ShowWindow(st->list, SW_HIDE);
    int cur = int(List(st, LB_GETCURSEL));
    if (!chosen && cur != st->selAtDrop) {
        List(st, LB_SETCURSEL, WPARAM(st->selAtDrop));
        cur = st->selAtDrop;
    }
    // Order of notices: CBN_SELENDOK or CBN_SELENDCANCEL, then CBN_CLOSEUP, then CBN_SELCHANGE
    // only for a kept pick that differs from what the parent last heard. With selAtDrop 2 and item
    // 5 clicked, the field shows item 5 and all three notices go out.
    NotifyParent(h, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
    NotifyParent(h, CBN_CLOSEUP);
    if (chosen && cur != st->selAtDrop) {
        ShowSelection(h, st);
        NotifyParent(h, CBN_SELCHANGE);
    }
    InvalidateRect(h, nullptr, TRUE);
}

// Selection moved from the keyboard: the field follows and the parent hears of it.
void KeySelect(HWND h, ComboState* st, int to) {
    int count = int(List(st, LB_GETCOUNT));
    if (count == 0) return;
    // Out-of-range targets land on an end: with 5 items, PageDown from 3 asks for 11 and gets 4.
    to = std::clamp(to, 0, count - 1);
    // No change means no notice, so holding a key at either end sends no repeated CBN_SELCHANGE.
    if (to == int(List(st, LB_GETCURSEL))) return;
    List(st, LB_SETCURSEL, WPARAM(to));
    if (st->dropped) st->selAtDrop = to;  // the parent knows of it: closing keeps it
    ShowSelection(h, st);
    NotifyParent(h, CBN_SELCHANGE);
}

// Draws the sunken frame, the button and its arrow; where an edit field exists it draws its own
// text, so painting stops there.
void Paint(HWND h, HDC dc, ComboState* st) {
    RECT rc;
    GetClientRect(h, &rc);
    bool enabled = IsWindowEnabled(h);
    // The parent's colours are asked for as for a list box in the drop-down-list kind and as for
    // an edit field otherwise; a disabled control is filled with the button face colour instead.
    HBRUSH bg = ControlColors(h, dc, Kind(h) == CBS_DROPDOWNLIST ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
    FillRect(dc, &rc, enabled ? bg : GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = rc;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    RECT button = ButtonRect(h);
    DrawEdge(dc, &button, st->dropped ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    RECT arrow = button;
    // The glyph moves one pixel down and right while the list is open, matching the sunken button.
    if (st->dropped) OffsetRect(&arrow, 1, 1);
    DrawArrowGlyph(dc, arrow, ArrowDirection::Down);
    if (st->edit) return;
    RECT t = TextRect(h);
    int cur = int(List(st, LB_GETCURSEL));
    // The field is drawn selected only while it has the focus and the list is closed.
    bool highlight = st->focus && !st->dropped;
    HGDIOBJ oldFont = SelectObject(dc, st->font ? HGDIOBJ(st->font) : GetStockObject(DEFAULT_GUI_FONT));
    // Owner-drawn kinds leave the field to the parent through WM_DRAWITEM with ODS_COMBOBOXEDIT;
    // with no selection, itemID is -1 cast to UINT and itemData is 0.
    if (OwnerDraw(h)) {
        DRAWITEMSTRUCT d;
        d.CtlType = ODT_COMBOBOX;
        d.CtlID = UINT(GetDlgCtrlID(h));
        d.itemID = UINT(cur);
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        d.hwndItem = h;
        d.hDC = dc;
        d.rcItem = t;
        d.itemData = cur >= 0 ? ULONG_PTR(List(st, LB_GETITEMDATA, WPARAM(cur))) : 0;
        if (HWND p = GetParent(h)) SendMessage(p, WM_DRAWITEM, WPARAM(d.CtlID), reinterpret_cast<LPARAM>(&d));
    } else {
        if (highlight) FillRect(dc, &t, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT)
                         : highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetTextColor(dc));
        RECT text{t.left + 2, t.top, t.right - 2, t.bottom};
        if (cur >= 0) DrawText(dc, ItemText(st, cur).c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (highlight) DrawFocusRect(dc, &t);
    }
    // The previous font goes back into the DC before BeginPaint's DC is released.
    SelectObject(dc, oldFont);
}

// Keeps the window as high as the field. A height given from outside (creation, a move)
// is the room for field and list together.
void FitHeight(HWND h, ComboState* st, bool givenFromOutside) {
    RECT rc;
    GetWindowRect(h, &rc);
    // Returning when the height already fits also ends the WM_SIZE that the SetWindowPos below
    // causes.
    if (rc.height() == st->fieldHeight) return;
    // Only a height larger than the field counts as room for field and list: a control created 150
    // high with a 22-pixel field keeps droppedHeight 150 and shrinks to 22.
    if (givenFromOutside && rc.height() > st->fieldHeight) st->droppedHeight = rc.height();
    // Set around SetWindowPos so the WM_SIZE it sends does not treat this height as one given from
    // outside.
    st->resizing = true;
    SetWindowPos(h, nullptr, 0, 0, rc.width(), st->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    st->resizing = false;
}

void Layout(HWND h, ComboState* st) {
    // Owner-drawn kinds take the list's item height; the others use the font's line height plus 2,
    // so a 14-pixel line gives items of 16 and a field of 22.
    int item = st->list ? int(List(st, LB_GETITEMHEIGHT, 0)) : MeasureDc(st->font).LineHeight() + 2;
    if (!OwnerDraw(h)) item = MeasureDc(st->font).LineHeight() + 2;
    st->fieldHeight = item + 6;
    FitHeight(h, st, false);
    if (st->edit) {
        RECT t = TextRect(h);
        // The edit field fills the text area, one pixel in from its left.
        MoveWindow(st->edit, t.left + 1, t.top, t.width() - 1, t.height(), TRUE);
    }
}

LRESULT ComboProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // WM_NCDESTROY is handled before the lookup because it frees the state.
    if (msg == WM_NCDESTROY) {
        FreeControlState<ComboState>(h);
        return 0;
    }
    auto* st = ControlState<ComboState>(h);
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(l);
        DWORD style = Style(h);
        // The created height is kept as the room for field and list; Layout then shrinks the
        // window to the field.
        st->droppedHeight = cs ? cs->cy : 100;
        // The list's style mirrors the combo's sort, owner-draw and string flags; LBS_NOTIFY makes
        // it send the LBN_SELCHANGE that closes it on a pick.
        DWORD listStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
        if (style & CBS_SORT) listStyle |= LBS_SORT;
        if (style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
        if (style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
        if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
        st->list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "ComboLBox", "", listStyle, 0, 0,
                                  cs ? cs->cx : 100, 100, h, nullptr, nullptr, h);
        // Returning -1 makes window creation fail when the list cannot be made.
        if (!st->list) return -1;
        if (Kind(h) != CBS_DROPDOWNLIST) {
            // The edit field starts with the creation text and has child id 1001.
            st->edit = CreateWindowEx(0, "EDIT", cs && cs->lpszName ? cs->lpszName : "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                                      0, 0, 10, 10, h, reinterpret_cast<HMENU>(uintptr_t(1001)), nullptr, nullptr);
        }
        Layout(h, st);
        return 0;
    }
    case WM_DESTROY:
        // The handle is cleared so later forwarded messages answer CB_ERR.
        if (st->list) DestroyWindow(st->list), st->list = nullptr;
        return 0;
    case WM_SIZE:
        // Only sizes set from outside reach FitHeight; the edit field is moved on every size
        // change.
        if (!st->resizing) FitHeight(h, st, true);
        if (st->edit) {
            RECT t = TextRect(h);
            MoveWindow(st->edit, t.left + 1, t.top, t.width() - 1, t.height(), TRUE);
        }
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        // While the list is open the control asks for every key, so Enter and Escape reach
        // WM_KEYDOWN to close it.
        if (st->dropped) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETFONT:
        // The handle is kept, not copied, and passed on to the list and edit field; a nonzero l
        // asks for a redraw.
        st->font = reinterpret_cast<HFONT>(w);
        List(st, WM_SETFONT, w, l);
        if (st->edit) SendMessage(st->edit, WM_SETFONT, w, l);
        Layout(h, st);
        if (l) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    // Nothing is erased here, since Paint fills the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        Paint(h, dc, st);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ENABLE:
        if (st->edit) EnableWindow(st->edit, BOOL(w));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        if (st->edit) {
            SetFocus(st->edit);  // the edit field reports the focus (EN_SETFOCUS)
            return 0;
        }
        // The focus flag is used only by the kind without an edit field; the others follow the
        // edit field's focus notices.
        st->focus = true;
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // With an edit field, EN_KILLFOCUS in WM_COMMAND closes the list and tells the parent.
        if (st->edit) return 0;
        CloseUp(h, st, false);
        st->focus = false;
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        RECT b = ButtonRect(h);
        if (GetFocus() != h && GetFocus() != st->edit) SetFocus(h);
        // In the drop-down-list kind a click anywhere opens or closes the list; the other kinds
        // react only to the button.
        if (Kind(h) == CBS_DROPDOWNLIST || PtInRect(&b, pt)) {
            if (st->dropped)
                CloseUp(h, st, false);
            else
                Drop(h, st);
        }
        return 0;
    }
    case WM_SYSKEYDOWN:
        // Alt with Up or Down opens the list, or closes it keeping the pick; other system keys go
        // to DefWindowProc.
        if (w == VK_DOWN || w == VK_UP) {
            if (st->dropped)
                CloseUp(h, st, true);
            else
                Drop(h, st);
            return 0;
        }
        return DefWindowProc(h, msg, w, l);
    case WM_KEYDOWN: {
        int cur = int(List(st, LB_GETCURSEL));
        int count = int(List(st, LB_GETCOUNT));
        switch (w) {
        // F4 toggles, keeping the pick on close; Return keeps it and Escape restores the selection
        // from when the list opened.
        case VK_F4:
            if (st->dropped)
                CloseUp(h, st, true);
            else
                Drop(h, st);
            break;
        case VK_RETURN:
            if (st->dropped) CloseUp(h, st, true);
            break;
        case VK_ESCAPE:
            if (st->dropped) CloseUp(h, st, false);
            break;
        // With no selection, Up and Down both go to item 0; PageUp and PageDown move 8 items and
        // KeySelect clamps the result.
        case VK_UP: KeySelect(h, st, cur < 0 ? 0 : cur - 1); break;
        case VK_DOWN: KeySelect(h, st, cur + 1); break;
        case VK_HOME: KeySelect(h, st, 0); break;
        case VK_END: KeySelect(h, st, count - 1); break;
        case VK_PRIOR: KeySelect(h, st, cur - 8); break;
        case VK_NEXT: KeySelect(h, st, cur + 8); break;
        default: break;
        }
        return 0;
    }
    case WM_CHAR: {
        // Typing picks items only in the drop-down-list kind, and characters below 32 are ignored;
        // the list is searched from the current item for one the typed character matches.
        if (st->edit || w < 32) return 0;
        char text[2] = {char(w), 0};
        int i = int(List(st, LB_FINDSTRING, WPARAM(List(st, LB_GETCURSEL)), reinterpret_cast<LPARAM>(text)));
        if (i >= 0) KeySelect(h, st, i);
        return 0;
    }
    case WM_COMMAND: {
        HWND from = reinterpret_cast<HWND>(l);
        UINT code = HIWORD(w);
        if (from == st->list && from) {
            // A selection change in the open list is a pick: the list closes and keeps it.
            if (code == LBN_SELCHANGE && st->dropped) CloseUp(h, st, true);
            return 0;
        }
        if (from == st->edit && from) {
            // The edit field's notices are passed on as CBN_ notices, except changes the control
            // itself made through ShowSelection.
            if (code == EN_CHANGE && !st->settingText) NotifyParent(h, CBN_EDITCHANGE);
            if (code == EN_UPDATE && !st->settingText) NotifyParent(h, CBN_EDITUPDATE);
            if (code == EN_SETFOCUS) NotifyParent(h, CBN_SETFOCUS);
            if (code == EN_KILLFOCUS) {
                CloseUp(h, st, false);
                NotifyParent(h, CBN_KILLFOCUS);
            }
        }
        return 0;
    }
    case WM_SETTEXT: {
        if (st->edit) return SendMessage(st->edit, WM_SETTEXT, w, l);
        // Without an edit field the text must match an item exactly; that item is selected and
        // shown, and no match gives CB_ERR.
        int i = int(List(st, LB_FINDSTRINGEXACT, WPARAM(-1), l));
        if (i < 0) return CB_ERR;
        List(st, LB_SETCURSEL, WPARAM(i));
        ShowSelection(h, st);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (st->edit) return SendMessage(st->edit, msg, w, l);
        int cur = int(List(st, LB_GETCURSEL));
        std::string text = cur >= 0 ? ItemText(st, cur) : std::string();
        if (msg == WM_GETTEXTLENGTH) return LRESULT(text.size());
        char* out = reinterpret_cast<char*>(l);
        // The text is cut to fit w - 1 characters plus the NUL: "Medium" with w 4 copies "Med" and
        // returns 3.
        if (!out || w == 0) return 0;
        size_t n = std::min(text.size(), size_t(w) - 1);
        std::memcpy(out, text.data(), n);
        out[n] = 0;
        return LRESULT(n);
    }

    case CB_ADDSTRING: return List(st, LB_ADDSTRING, w, l);
    case CB_INSERTSTRING: return List(st, LB_INSERTSTRING, w, l);
    case CB_DELETESTRING: {
        LRESULT r = List(st, LB_DELETESTRING, w, l);
        // Repainted because the deleted item may be the one shown in the field.
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case CB_RESETCONTENT:
        List(st, LB_RESETCONTENT);
        ShowSelection(h, st);
        return CB_OKAY;
    case CB_GETCOUNT: return List(st, LB_GETCOUNT);
    case CB_GETCURSEL: return List(st, LB_GETCURSEL);
    case CB_SETCURSEL: {
        // The field follows the new selection, but no CBN_SELCHANGE is sent.
        LRESULT r = List(st, LB_SETCURSEL, w);
        ShowSelection(h, st);
        return r;
    }
    case CB_GETLBTEXT: return List(st, LB_GETTEXT, w, l);
    case CB_GETLBTEXTLEN: return List(st, LB_GETTEXTLEN, w, l);
    case CB_GETITEMDATA: return List(st, LB_GETITEMDATA, w, l);
    case CB_SETITEMDATA: return List(st, LB_SETITEMDATA, w, l);
    case CB_FINDSTRING: return List(st, LB_FINDSTRING, w, l);
    case CB_FINDSTRINGEXACT: return List(st, LB_FINDSTRINGEXACT, w, l);
    case CB_SELECTSTRING: {
        LRESULT r = List(st, LB_SELECTSTRING, w, l);
        if (r >= 0) ShowSelection(h, st);
        return r;
    }
    case CB_SETITEMHEIGHT:
        // Index -1 is the selection field: a height of 18 gives a field of 24 and the window is
        // refitted; other indexes go to the list.
        if (intptr_t(w) == -1) {
            st->fieldHeight = LOWORD(uintptr_t(l)) + 6;
            FitHeight(h, st, false);
            return CB_OKAY;
        }
        return List(st, LB_SETITEMHEIGHT, w, l);
    case CB_GETITEMHEIGHT:
        if (intptr_t(w) == -1) return st->fieldHeight - 6;
        return List(st, LB_GETITEMHEIGHT, w, l);
    case CB_SHOWDROPDOWN:
        // Closing this way counts as a cancel, so the selection from when the list opened returns.
        if (w)
            Drop(h, st);
        else
            CloseUp(h, st, false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return st->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        auto* r = reinterpret_cast<RECT*>(l);
        if (!r) return CB_ERR;
        GetWindowRect(h, r);
        // Screen rectangle of the room for field and list together, from the window's top down
        // droppedHeight pixels.
        r->bottom = r->top + st->droppedHeight;
        return TRUE;
    }
    case CB_LIMITTEXT:
        if (st->edit) SendMessage(st->edit, EM_LIMITTEXT, w, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (!st->edit) return CB_ERR;
        return SendMessage(st->edit, EM_GETSEL, w, l);
    case CB_SETEDITSEL:
        if (!st->edit) return CB_ERR;
        // Start and end are packed as low and high words; the int16_t casts turn 0xFFFF into -1.
        SendMessage(st->edit, EM_SETSEL, WPARAM(int16_t(LOWORD(uintptr_t(l)))), int16_t(HIWORD(uintptr_t(l))));
        return TRUE;
    }
    return DefWindowProc(h, msg, w, l);
}

}  // namespace

namespace detail {
// Registered under "COMBOBOX" so windows made with that class name are handled by ComboProc.
void RegisterComboBoxClass() { RegisterControl("COMBOBOX", ComboProc); }
}  // namespace detail

}  // namespace platform::win
