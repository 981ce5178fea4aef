// The dialog class, modal loops, keyboard navigation and message boxes.
#include "platform/win/Dialog.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/diag/Diagnostics.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/Internal.h"
#include "platform/win/Presenter.h"

namespace platform::win {
using namespace detail;

namespace {

// Per-dialog state is held by shared_ptr. A modal loop keeps its copy alive after WM_NCDESTROY
// erases the map entry. ended and result are atomic because EndDialog may run on another thread.
struct DialogState {
    std::atomic<bool> ended{false};
    std::atomic<INT_PTR> result{0};
    HFONT font = nullptr;
    // These defaults stand until MeasureBaseUnits replaces them.
    int baseX = 6, baseY = 13;
    bool measured = false;  // baseX and baseY are the font's
    // The default button id. It is replaced by a template's default push button or by DM_SETDEFID.
    int defId = IDOK;
};

// The dialog's base units: the average width of its font's letters and the font's height.
// Measured when first needed: the font is then found (for the first font of the process that
// reads the whole font configuration), and a dialog laid out in pixels never needs them.
void MeasureBaseUnits(DialogState& st) {
    // The flag is set before measuring, so each dialog measures at most once.
    if (st.measured) return;
    st.measured = true;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, st.font);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SIZE sz;
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32(dc, letters, 52, &sz);
    // Average letter width rounded to nearest. 52 letters 364 pixels wide give 364 / 26 = 14, then
    // (14 + 1) / 2 = 7.
    st.baseX = (sz.cx / 26 + 1) / 2;
    st.baseY = tm.tmHeight;
    SelectObject(dc, old);
    DeleteDC(dc);
}

// g_m guards g_dialogs and both responders. It is separate from S().m, and both locks are never
// held together here.
std::mutex g_m;
std::map<HWND, std::shared_ptr<DialogState>> g_dialogs;
MessageBoxResponder g_boxResponder;
DialogResponder g_dialogResponder;

// Returns a shared copy, so the state stays usable even if the entry is erased meanwhile. Gives
// nullptr for a window that is not a dialog.
std::shared_ptr<DialogState> StateOf(HWND h) {
    std::lock_guard lock(g_m);
    auto it = g_dialogs.find(h);
    return it == g_dialogs.end() ? nullptr : it->second;
}

// For these messages the dialog proc's return value is the result itself. For others the result is
// read from DWL_MSGRESULT.
bool ReturnsDirectly(UINT msg) {
    return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_INITDIALOG;
}

// The children's window order is used as the tab order.
std::vector<HWND> ChildrenInTabOrder(HWND dialog) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

bool Usable(HWND c) { return IsWindowVisible(c) && IsWindowEnabled(c); }

// A null control is ignored. The control is remembered as lastFocusChild so that reactivation
// returns to it, and edit-like controls get all their text selected.
void FocusControl(HWND dialog, HWND c) {
    if (!c) return;
    SetFocus(c);
    if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessage(c, EM_SETSEL, 0, -1);
    {
        std::lock_guard lock(S().m);
        if (Window* w = Find(dialog)) w->lastFocusChild = c;
    }
}

}  // namespace

// The dialog proc runs first, and a nonzero answer means it handled the message.
LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWL_DLGPROC));
    if (proc) {
        // DWL_MSGRESULT is cleared first, so a value left from an earlier message is never
        // returned.
        SetWindowLongPtr(hwnd, DWL_MSGRESULT, 0);
        if (LRESULT r = proc(hwnd, msg, w, l)) return ReturnsDirectly(msg) ? r : GetWindowLongPtr(hwnd, DWL_MSGRESULT);
        // The proc may have destroyed the dialog; then nothing more is done with it.
        if (!IsWindow(hwnd)) return 0;
    }
    // st is null for windows not made by CreateDialogIndirectParam, and after WM_NCDESTROY.
    auto st = StateOf(hwnd);
    switch (msg) {
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        HDC dc = reinterpret_cast<HDC>(w);
        // WM_CTLCOLORDLG is sent to the dialog itself so its proc can pick the brush. The button
        // face is the fallback.
        auto brush = reinterpret_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLORDLG, w, reinterpret_cast<LPARAM>(hwnd)));
        FillRect(dc, &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_CLOSE: {
        // Close becomes a posted IDCANCEL click. It is skipped only when a Cancel control exists
        // and is disabled.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(w) != WA_INACTIVE) {
            HWND last = nullptr;
            {
                std::lock_guard lock(S().m);
                if (Window* win = Find(hwnd)) last = win->lastFocusChild;
            }
            // The last focused child is used only if it still exists and is still a child.
            // Otherwise focus goes to the first tab stop, and failing that to the dialog itself.
            if (last && IsWindow(last) && IsChild(hwnd, last))
                SetFocus(last);
            else if (HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE))
                FocusControl(hwnd, first);
            else
                SetFocus(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        if (HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE)) FocusControl(hwnd, first);
        return 0;
    // The answer carries the id in the low word and DC_HASDEFID in the high word.
    case DM_GETDEFID: return st ? MAKELPARAM(unsigned(st->defId), DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (st) st->defId = int(w);
        return TRUE;
    case WM_NEXTDLGCTL: {
        // A nonzero lParam means wParam is the control itself. Otherwise a nonzero wParam means
        // step backwards.
        HWND target = l ? reinterpret_cast<HWND>(w) : GetNextDlgTabItem(hwnd, GetFocus(), w != 0);
        FocusControl(hwnd, target);
        return 0;
    }
    case WM_GETFONT: return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    // The entry is erased under g_m, and the font is deleted after the lock is released. A running
    // loop still reads its result through its own copy.
    case WM_NCDESTROY: {
        std::shared_ptr<DialogState> gone;
        {
            std::lock_guard lock(g_m);
            auto it = g_dialogs.find(hwnd);
            if (it != g_dialogs.end()) gone = it->second, g_dialogs.erase(it);
        }
        if (gone && gone->font) DeleteObject(gone->font);
        return 0;
    }
    }
    return DefWindowProc(hwnd, msg, w, l);
}

namespace detail {
// The dialog class uses DefDlgProc, with DLGWINDOWEXTRA bytes for the DWL_ slots it reads.
void RegisterDialogClass() {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = "#32770";
    RegisterClass(wc);
}
}  // namespace detail

// Makes the font, converts the template's dialog units to pixels, and sizes the frame around the
// client area. The window is created hidden and registered, then gets its proc and items, then
// WM_INITDIALOG, and is shown last.
HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
    EnsurePredefinedClasses();
    auto st = std::make_shared<DialogState>();
    // Rounds points to pixels at 96 per inch; the negative height asks for that character height.
    // 8 points gives (768 + 36) / 72 = 11, so -11.
    st->font = CreateFont(-(t.pointSize * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                          t.fontName.c_str());
    // A template that is all zeros with no items never needs base units.
    if (t.x || t.y || t.cx || t.cy || !t.items.empty()) MeasureBaseUnits(*st);
    // A horizontal dialog unit is baseX / 4 pixels and a vertical one is baseY / 8. With baseX 7
    // and baseY 13, 50 by 14 units become 87 by 22 pixels.
    auto px = [&](int du) { return du * st->baseX / 4; };
    auto py = [&](int du) { return du * st->baseY / 8; };
    // The window stays hidden until its items exist and WM_INITDIALOG has run.
    DWORD style = t.style & ~WS_VISIBLE;
    // Frame around the client area the template describes.
    Window probe;
    probe.style = style;
    probe.exStyle = t.exStyle;
    RECT in = ClientInsets(&probe);
    int w = px(t.cx) + in.left + in.right, h = py(t.cy) + in.top + in.bottom;
    int x = px(t.x), y = py(t.y);
    // DS_CENTER ignores x and y and centres on the presenter's screen. Otherwise an owned popup's
    // x and y count from the owner's client origin.
    if (t.style & DS_CENTER) {
        SIZE scr = ActivePresenter().screenSize();
        x = (scr.cx - w) / 2, y = (scr.cy - h) / 2;
    } else if (owner && !(style & WS_CHILD)) {
        POINT o{0, 0};
        ClientToScreen(owner, &o);
        x += o.x, y += o.y;
    }
    HWND dlg = CreateWindowEx(t.exStyle, "#32770", t.title.c_str(), style, x, y, w, h, owner, nullptr, instance, nullptr);
    if (!dlg) {
        // Nothing is registered yet, so no WM_NCDESTROY will free the font; it is deleted here.
        DeleteObject(st->font);
        return nullptr;
    }
    {
        std::lock_guard lock(g_m);
        // The state is registered before any item is created, so messages sent during creation
        // already find it.
        g_dialogs[dlg] = st;
    }
    SetWindowLongPtr(dlg, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    for (const DialogItem& it : t.items) {
        // WS_CHILD is always added, and the control id travels in the menu argument.
        HWND c = CreateWindowEx(it.exStyle, it.className.c_str(), it.text.c_str(), it.style | WS_CHILD, px(it.x), py(it.y),
                                px(it.cx), py(it.cy), dlg, reinterpret_cast<HMENU>(uintptr_t(it.id)), instance, nullptr);
        if (!c) {
            // Destroying the dialog frees its state and font through WM_NCDESTROY.
            DestroyWindow(dlg);
            return nullptr;
        }
        // Every item uses the dialog's font, with no redraw.
        SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(st->font), FALSE);
        // If several default push buttons are listed, the last one becomes defId.
        if ((it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && EqualNoCase(it.className, "BUTTON")) st->defId = it.id;
    }
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    // wParam names the first tab stop, and a nonzero answer asks for it to be focused. The proc
    // may destroy the dialog, so nullptr is returned then.
    if (SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first) FocusControl(dlg, first);
    if (IsWindow(dlg) && (t.style & WS_VISIBLE)) ShowWindow(dlg, SW_SHOW);
    return IsWindow(dlg) ? dlg : nullptr;
}

namespace {
// Gives the keyboard back to `had`, the window that had it before a modal dialog took it,
// when the dialog left the focus nowhere or on that window's top-level window (where
// activation puts it), and `had` can still take keys.
void GiveFocusBack(HWND had) {
    if (!had || !IsWindow(had) || !IsWindowVisible(had) || !IsWindowEnabled(had)) return;
    const HWND now = GetFocus();
    // Focus resting in some other top-level window is left alone.
    if (now == had || (now && now != GetAncestor(had, GA_ROOT))) return;
    SetFocus(had);
}

// The owner is disabled only if it was enabled, and only then re-enabled. A nested box over an
// already disabled owner therefore does not free it early.
INT_PTR RunModal(HWND dlg, HWND owner, int filterCode, HWND focusBefore) {
    auto st = StateOf(dlg);
    if (!st) return -1;
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    // A dialog ended during WM_INITDIALOG is never shown.
    if (!st->ended) ShowWindow(dlg, SW_SHOW);
    DialogResponder responder;
    {
        std::lock_guard lock(g_m);
        // The responder is copied under the lock and called without it, so it may call EndDialog
        // or set responders.
        responder = g_dialogResponder;
    }
    if (responder && !st->ended) responder(dlg);
    MSG m;
    bool idleSent = false;
    while (!st->ended && IsWindow(dlg)) {
        // WM_ENTERIDLE goes to the owner once per empty-queue stretch, before the loop blocks. Any
        // message that arrives resets this.
        if (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            if (owner && !idleSent) SendMessage(owner, WM_ENTERIDLE, WPARAM(filterCode), reinterpret_cast<LPARAM>(dlg));
            idleSent = true;
        }
        int r = GetMessage(&m, nullptr, 0, 0);
        if (r <= 0) {
            // WM_QUIT is posted again for the outer loop. The result returned is then whatever
            // EndDialog stored, or 0.
            if (r == 0) PostQuitMessage(int(m.wParam));
            break;
        }
        idleSent = false;
        if (CallMsgFilter(&m, filterCode)) continue;
        if (!IsDialogMessage(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    INT_PTR result = st->result;
    // The owner is re-enabled before it is made active again.
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    if (owner && GetActiveWindow() == dlg) SetActiveWindow(owner);
    // The dialog is destroyed here, not in EndDialog, which only sets the flag.
    DestroyWindow(dlg);
    GiveFocusBack(focusBefore);
    return result;
}
}  // namespace

// The hidden copy lets RunModal show the dialog after the owner is disabled. Focus is read before
// creation, which can move it. The owner is taken up to its root window, so the whole top-level
// window is disabled. Returns -1 if creation fails.
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
    DialogTemplate hidden = t;
    hidden.style &= ~WS_VISIBLE;
    const HWND focus = GetFocus();
    HWND dlg = CreateDialogIndirectParam(instance, hidden, owner, proc, param);
    if (!dlg) return -1;
    return RunModal(dlg, owner ? GetAncestor(owner, GA_ROOT) : nullptr, MSGF_DIALOGBOX, focus);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    auto st = StateOf(dialog);
    if (!st) return FALSE;
    // result is stored before ended, so the loop that sees ended also sees the result.
    st->result = result;
    st->ended = true;
    PostMessage(dialog, WM_NULL, 0, 0);  // wakes the loop, also from another thread
    return TRUE;
}

bool IsDialogEnded(HWND dialog) {
    auto st = StateOf(dialog);
    return st && st->ended;
}

// Searches cyclically from just after the control, with the list reversed for previous. An unknown
// or null control starts at the last index, so the first child is checked first. The control
// itself is checked last, and null means no usable tab stop.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    auto all = ChildrenInTabOrder(dialog);
    if (all.empty()) return nullptr;
    if (previous) std::reverse(all.begin(), all.end());
    auto start = std::find(all.begin(), all.end(), control);
    size_t n = all.size(), from = start == all.end() ? n - 1 : size_t(start - all.begin());
    for (size_t k = 1; k <= n; ++k) {
        HWND c = all[(from + k) % n];
        if (Usable(c) && (GetWindowLongPtr(c, GWL_STYLE) & WS_TABSTOP)) return c;
    }
    return nullptr;
}

// The group runs from the nearest WS_GROUP at or before the control up to the next WS_GROUP, and
// the search wraps inside it. With A(group) B C D(group) and control C, the next item is A and the
// previous is B. If no other item is usable, the control itself is returned.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    auto all = ChildrenInTabOrder(dialog);
    auto it = std::find(all.begin(), all.end(), control);
    if (it == all.end()) return GetNextDlgTabItem(dialog, nullptr, FALSE);
    // The group: from the nearest WS_GROUP at or before the control up to the next one.
    size_t i = size_t(it - all.begin()), first = i;
    while (first > 0 && !(GetWindowLongPtr(all[first], GWL_STYLE) & WS_GROUP)) --first;
    size_t last = i + 1;
    while (last < all.size() && !(GetWindowLongPtr(all[last], GWL_STYLE) & WS_GROUP)) ++last;
    size_t n = last - first;
    for (size_t k = 1; k <= n; ++k) {
        size_t j = previous ? first + (i - first + n - k) % n : first + (i - first + k) % n;
        if (Usable(all[j])) return all[j];
    }
    return control;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    // Messages for windows outside the dialog return FALSE, for the caller to dispatch.
    if (!msg || !dialog || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        // A control answering DLGC_WANTALLKEYS gets every key, and the key is dispatched to it
        // unchanged.
        LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        bool all = code & DLGC_WANTALLKEYS;
        HWND focus = GetFocus();
        switch (msg->wParam) {
        case VK_TAB:
            if (all || (code & DLGC_WANTTAB)) break;
            // GetKeyState is negative while Shift is down, which moves to the previous tab stop.
            FocusControl(dialog, GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (all || (code & DLGC_WANTARROWS)) break;
            HWND next = GetNextDlgGroupItem(dialog, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
            if (next && next != focus) {
                FocusControl(dialog, next);
                // Moving onto a radio button clicks it, so the selection follows the focus.
                if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessage(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN: {
            if (all) break;
            int id = IDOK;
            HWND target = nullptr;
            // A focused push button takes Enter itself. Otherwise the dialog's default id is used,
            // IDOK if it has none. A disabled target swallows the key.
            if (focus && (SendMessage(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                target = focus;
                id = GetDlgCtrlID(focus);
            } else {
                LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                if (HIWORD(uintptr_t(def)) == DC_HASDEFID) id = LOWORD(uintptr_t(def));
                target = GetDlgItem(dialog, id);
            }
            if (target && !IsWindowEnabled(target)) return TRUE;
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(unsigned(id), BN_CLICKED), reinterpret_cast<LPARAM>(target));
            return TRUE;
        }
        case VK_ESCAPE: {
            if (all) break;
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            // Escape sends IDCANCEL even when there is no Cancel control, with a null lParam. A
            // disabled Cancel swallows it.
            if (cancel && !IsWindowEnabled(cancel)) return TRUE;
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            return TRUE;
        }
        }
    }
    // These three characters are swallowed unless the control wants them, since their WM_KEYDOWN
    // was already acted on above.
    if (msg->message == WM_CHAR && (msg->wParam == '\r' || msg->wParam == 27 || msg->wParam == '\t')) {
        LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTCHARS))) return TRUE;
    }
    // Every other message for the dialog is dispatched here, and TRUE tells the caller not to
    // dispatch it again.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, RECT* r) {
    auto st = StateOf(dialog);
    if (!st || !r) return FALSE;
    // Base units are measured on demand here, so a dialog laid out in pixels still converts
    // correctly.
    MeasureBaseUnits(*st);
    r->left = r->left * st->baseX / 4, r->right = r->right * st->baseX / 4;
    r->top = r->top * st->baseY / 8, r->bottom = r->bottom * st->baseY / 8;
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM w, LPARAM l) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, msg, w, l) : 0;
}
BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
    HWND c = GetDlgItem(dialog, id);
    return c && SetWindowText(c, text);
}
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return UINT(GetWindowText(c, buffer, size));
}
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // With isSigned the bits are printed as an int, so 0xFFFFFFFF gives "-1".
    std::string s = isSigned ? std::to_string(int(value)) : std::to_string(value);
    return SetDlgItemText(dialog, id, s.c_str());
}
UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL isSigned) {
    char buf[64];
    GetDlgItemText(dialog, id, buf, sizeof buf);
    char* end = nullptr;
    long long v = std::strtoll(buf, &end, 10);
    // The whole text must parse. Signed accepts INT32_MIN up to 0xFFFFFFFF, and unsigned rejects
    // negatives. "-5" gives UINT(-5) when signed but 0 and not-ok when unsigned; "12x" is not ok.
    bool good = end != buf && *end == 0 && (isSigned || v >= 0) && v <= 0xFFFFFFFFLL && v >= INT32_MIN;
    if (ok) *ok = good;
    return good ? UINT(v) : 0;
}
// Returns TRUE when BM_SETCHECK answers 0.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) { return SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0) == 0; }
UINT IsDlgButtonChecked(HWND dialog, int id) { return UINT(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0)); }

// Setting an empty responder turns responding off again.
void SetMessageBoxResponder(MessageBoxResponder responder) {
    std::lock_guard lock(g_m);
    g_boxResponder = std::move(responder);
}

void SetDialogResponder(DialogResponder responder) {
    std::lock_guard lock(g_m);
    g_dialogResponder = std::move(responder);
}

namespace {

// The ids are in left-to-right button order. Unknown type values give a lone OK.
std::vector<int> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    }
    return {IDOK};
}

// '&' marks the mnemonic letter. OK and Cancel have none.
const char* ButtonText(int id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    }
    return "";
}

// The icon of a box's type (MB_ICON*), or none.
HICON BoxIcon(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return LoadIcon(nullptr, IDI_ERROR);
    case MB_ICONQUESTION: return LoadIcon(nullptr, IDI_QUESTION);
    case MB_ICONWARNING: return LoadIcon(nullptr, IDI_WARNING);
    case MB_ICONINFORMATION: return LoadIcon(nullptr, IDI_INFORMATION);
    }
    return nullptr;
}

// The icon is stored as a window property from WM_INITDIALOG, whose lParam is the box type. It is
// painted at 10,8 in dialog units and removed on WM_DESTROY.
LRESULT BoxProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_INITDIALOG) {
        SetProp(h, "qvBoxIcon", BoxIcon(UINT(l)));
        return TRUE;
    }
    if (msg == WM_PAINT) {
        HICON icon = reinterpret_cast<HICON>(GetProp(h, "qvBoxIcon"));
        if (!icon) return FALSE;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r{10, 8, 0, 0};
        MapDialogRect(h, &r);
        DrawIcon(dc, r.left, r.top, icon);
        EndPaint(h, &ps);
        return TRUE;
    }
    if (msg == WM_DESTROY) RemoveProp(h, "qvBoxIcon");
    if (msg == WM_COMMAND) {
        int id = LOWORD(w);
        // Esc ends a box only when it has a Cancel button, or only an OK button.
        if (id == IDCANCEL && !GetDlgItem(h, IDCANCEL)) {
            // A Yes/No box ignores Esc, and an OK-only box ends with IDOK. For example, MB_OK with
            // Escape returns IDOK.
            if (!GetDlgItem(h, IDOK) || GetDlgItem(h, IDNO)) return TRUE;
            id = IDOK;
        }
        // Only ids of buttons that exist end the box.
        if (GetDlgItem(h, id)) EndDialog(h, id);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

// A responder answers first. A headless presenter with no dialog responder logs and returns the
// default button. Otherwise a dialog template is built and run modally.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    MessageBoxRecord rec{owner, caption ? caption : "Error", text ? text : "", type};
    MessageBoxResponder responder;
    bool scriptedDialogs;
    {
        std::lock_guard lock(g_m);
        responder = g_boxResponder;
        scriptedDialogs = static_cast<bool>(g_dialogResponder);
    }
    auto buttons = ButtonsOf(type);
    // The default index comes from the MB_DEFMASK bits and is clamped to the last button, so index
    // 2 on a two-button box becomes 1.
    size_t def = std::min<size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
    // The responder's value is returned as is, before any window is made.
    if (responder) return responder(rec);
    if (std::strcmp(ActivePresenter().name(), "headless") == 0 && !scriptedDialogs) {
        platform::diag::Printf("message box answered %d (headless): %s: %s\n", buttons[def], rec.caption.c_str(),
                               rec.text.c_str());
        return buttons[def];
    }
    // The plain box: the text, then the buttons in a row.
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) t.exStyle |= WS_EX_TOPMOST;
    t.title = rec.caption;
    // Size is counted in dialog units: about 4 per character across and 9 per line.
    int lines = 1 + int(std::count(rec.text.begin(), rec.text.end(), '\n'));
    int textLeft = BoxIcon(type) ? 36 : 10;  // room for a 32-pixel icon
    int widest = 0, cur = 0;
    // widest is the longest line, in characters.
    for (char c : rec.text) cur = c == '\n' ? 0 : cur + 1, widest = std::max(widest, cur);
    int bw = 50, gap = 6;
    int rowWidth = int(buttons.size()) * bw + int(buttons.size() - 1) * gap;
    // For MB_YESNOCANCEL the row is 3 × 50 + 2 × 6 = 162. The text "Save?" with no icon gives 40,
    // so the width is raised to 182.
    t.cx = std::clamp(widest * 4 + textLeft + 10, rowWidth + 20, 400);
    // Lines take 9 units each, at least 20 when there is an icon. 40 more leaves room for the
    // button row at cy - 20.
    t.cy = std::max(lines * 9, textLeft > 10 ? 20 : 0) + 40;
    t.items.push_back({"STATIC", rec.text, 0xFFFF, SS_LEFT | WS_VISIBLE | SS_NOPREFIX, textLeft, 8, t.cx - textLeft - 10,
                       lines * 9});
    // The row is centred; in the example above x starts at (182 - 162) / 2 = 10.
    int x = (t.cx - rowWidth) / 2;
    for (size_t i = 0; i < buttons.size(); ++i, x += bw + gap) {
        // The first button starts a group, so arrow keys move within the row.
        DWORD style = WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (i == 0 ? WS_GROUP : 0);
        t.items.push_back({"BUTTON", ButtonText(buttons[i]), buttons[i], style, x, t.cy - 20, bw, 14});
    }
    const HWND focus = GetFocus();
    HWND dlg = CreateDialogIndirectParam(nullptr, t, owner, BoxProc, LPARAM(type));
    if (!dlg) return 0;
    // Focus goes to the default button, and DM_SETDEFID makes Enter pick it when the focus is not
    // on a push button.
    if (HWND d = GetDlgItem(dlg, buttons[def])) FocusControl(dlg, d);
    SendMessage(dlg, DM_SETDEFID, WPARAM(buttons[def]), 0);
    // Returns 0 if the box could not be created; otherwise the id that ended it.
    return int(RunModal(dlg, owner ? GetAncestor(owner, GA_ROOT) : nullptr, MSGF_MESSAGEBOX, focus));
}

}  // namespace platform::win
