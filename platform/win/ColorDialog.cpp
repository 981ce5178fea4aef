// The colour chooser: 48 basic colours, 16 custom colours the caller keeps, and the red,
// green and blue values of the colour being chosen.
#include <algorithm>
#include <cstdio>

#include "platform/win/CommonDialogInternal.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Internal.h"

namespace platform::win {

namespace {

// The thread's last common-dialog error, set by ChooseColor and SetCommonDialogError and returned
// by CommDlgExtendedError.
thread_local DWORD t_error = 0;

// The basic colours, drawn 8 to a row in this order.
const COLORREF kBasic[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255), RGB(0, 128, 255),
    RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),
    RGB(0, 255, 0),     RGB(0, 128, 128),   RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),    RGB(0, 0, 0),       RGB(128, 128, 0),
    RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255)};

constexpr const char* kSwatchClass = "qvColourSwatches";
// Each swatch is drawn 2 pixels smaller than its cell, which leaves the gap.
constexpr int kCell = 18;  // pixels per swatch, gap included

// The dialog's working state lives on ChooseColor's stack for the length of the modal loop; the
// dialog finds it through a window property.
struct ColourState {
    CHOOSECOLOR* cc = nullptr;
    COLORREF current = 0;
    // A copy of the caller's 16 custom colours, written back when the dialog ends.
    COLORREF custom[16] = {};
    // The slot that Add fills next, going round the 16 slots.
    int nextCustom = 0;
    // Set while ShowColour fills the edit boxes, so their EN_CHANGE notifications do not write the
    // colour back.
    bool updating = false;
};

ColourState* StateOf(HWND dlg) { return reinterpret_cast<ColourState*>(GetProp(dlg, "qvColourState")); }

// A grid of swatches (8 columns). Its user data points at the colours; a click or the
// arrow keys pick one and tell the dialog (WM_COMMAND with the grid's id, the index in
// the high word).
struct Swatches {
    // Not owned: it points at kBasic or at a ColourState's custom colours.
    const COLORREF* colours = nullptr;
    int count = 0;
    int selected = -1;
};

LRESULT SwatchProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto* s = reinterpret_cast<Swatches*>(GetWindowLongPtr(h, GWLP_USERDATA));
    switch (msg) {
    // The Swatches allocated in WM_INITDIALOG is freed with the window's last message.
    case WM_NCDESTROY: delete s; return 0;
    // Asks the dialog to pass arrow keys here instead of using them to move focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        for (int i = 0; s && i < s->count; ++i) {
            // Cell i sits at column i % 8, row i / 8; e.g. 10 is at x 36, y 18, 16 pixels square.
            RECT cell{(i % 8) * kCell, (i / 8) * kCell, (i % 8) * kCell + kCell - 2, (i / 8) * kCell + kCell - 2};
            if (i == s->selected) {
                RECT ring = cell;
                // The selected cell gets a black frame around the sunken edge drawn inside it.
                FrameRect(dc, &ring, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
            RECT inner = cell;
            InflateRect(&inner, -1, -1);
            DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT);
            InflateRect(&inner, -2, -2);
            // A brush is made for each cell and deleted once the cell is filled.
            HBRUSH b = CreateSolidBrush(s->colours[i]);
            FillRect(dc, &inner, b);
            DeleteObject(b);
        }
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_KEYDOWN: {
        if (!s) return 0;
        int pick = s->selected;
        if (msg == WM_LBUTTONDOWN) {
            SetFocus(h);
            // Clicks past the 8th column keep the old pick; a row past the last swatch is refused
            // by the range test below.
            int col = GET_X_LPARAM(l) / kCell, row = GET_Y_LPARAM(l) / kCell;
            if (col < 8) pick = row * 8 + col;
        } else {
            // Left and right move by one swatch, up and down by a row of 8.
            int step = w == VK_LEFT ? -1 : w == VK_RIGHT ? 1 : w == VK_UP ? -8 : w == VK_DOWN ? 8 : 0;
            if (!step) return DefWindowProc(h, msg, w, l);
            // With nothing selected the move starts from swatch 0; e.g. Down from none picks 8.
            pick = std::max(0, pick) + step;
        }
        // A move off either end keeps the selection and tells the dialog nothing.
        if (pick < 0 || pick >= s->count) return 0;
        s->selected = pick;
        InvalidateRect(h, nullptr, TRUE);
        // The dialog gets the grid's id in the low word of wParam and the index in the high word.
        SendMessage(GetParent(h), WM_COMMAND, MAKEWPARAM(unsigned(GetDlgCtrlID(h)), unsigned(pick)),
                    reinterpret_cast<LPARAM>(h));
        return 0;
    }
    }
    return DefWindowProc(h, msg, w, l);
}

void EnsureSwatchClass() {
    WNDCLASS wc;
    // Registers only when the class is not found, so later dialogs reuse it.
    if (GetClassInfo(nullptr, kSwatchClass, &wc)) return;
    wc = WNDCLASS{};
    wc.lpfnWndProc = SwatchProc;
    // The class-brush encoding of a system colour: its index plus 1.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = kSwatchClass;
    RegisterClass(wc);
}

void ShowColour(HWND dlg, ColourState& st) {
    st.updating = true;
    SetDlgItemInt(dlg, COLOR_RED, GetRValue(st.current), FALSE);
    SetDlgItemInt(dlg, COLOR_GREEN, GetGValue(st.current), FALSE);
    SetDlgItemInt(dlg, COLOR_BLUE, GetBValue(st.current), FALSE);
    st.updating = false;
    // The preview repaints and takes its brush from WM_CTLCOLORSTATIC.
    InvalidateRect(GetDlgItem(dlg, COLOR_CURRENT), nullptr, TRUE);
}

LRESULT ColourProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
    // Null until WM_INITDIALOG stores the state, so earlier messages reach neither the state nor
    // the hook.
    ColourState* st = StateOf(dlg);
    // The caller's hook is called only when CC_ENABLEHOOK is set; its result, or 0, is what most
    // messages return.
    auto hook = [&]() -> LRESULT {
        if (st && (st->cc->Flags & CC_ENABLEHOOK) && st->cc->lpfnHook) return st->cc->lpfnHook(dlg, msg, w, l);
        return 0;
    };
    switch (msg) {
    case WM_INITDIALOG: {
        // WM_INITDIALOG's lParam is the &st that ChooseColor passed to DialogBoxIndirectParam.
        st = reinterpret_cast<ColourState*>(l);
        SetProp(dlg, "qvColourState", st);
        auto attach = [&](int id, const COLORREF* colours, int count) {
            auto* s = new Swatches{colours, count, -1};
            SetWindowLongPtr(GetDlgItem(dlg, id), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
            // Only with CC_RGBINIT does the initial colour select a swatch: the first one equal to
            // it.
            for (int i = 0; i < count; ++i)
                if (colours[i] == st->current && (st->cc->Flags & CC_RGBINIT)) {
                    s->selected = i;
                    break;
                }
        };
        attach(COLOR_BOX1, kBasic, 48);
        attach(COLOR_CUSTOM1, st->custom, 16);
        // Three characters are enough for 0 to 255.
        for (int id : {COLOR_RED, COLOR_GREEN, COLOR_BLUE}) SendDlgItemMessage(dlg, id, EM_LIMITTEXT, 3, 0);
        ShowColour(dlg, *st);
        LRESULT r = 1;
        // The hook sees WM_INITDIALOG with the CHOOSECOLOR as lParam, and its result replaces the
        // default of 1.
        if ((st->cc->Flags & CC_ENABLEHOOK) && st->cc->lpfnHook)
            r = st->cc->lpfnHook(dlg, WM_INITDIALOG, w, reinterpret_cast<LPARAM>(st->cc));
        return r;
    }
    case WM_CTLCOLORSTATIC:
        if (st && reinterpret_cast<HWND>(l) == GetDlgItem(dlg, COLOR_CURRENT)) {
            // One brush per thread, replaced on each request, so only the latest one stays alive.
            static thread_local HBRUSH brush = nullptr;
            if (brush) DeleteObject(brush);
            brush = CreateSolidBrush(st->current);
            return reinterpret_cast<LRESULT>(brush);
        }
        return hook();
    case WM_COMMAND: {
        // A non-zero hook result takes the command over.
        if (LRESULT r = hook()) return r;
        if (!st) return FALSE;
        int id = LOWORD(w);
        if (id == COLOR_BOX1 || id == COLOR_CUSTOM1) {
            // The % keeps the index within the table it reads.
            st->current = id == COLOR_BOX1 ? kBasic[HIWORD(w) % 48] : st->custom[HIWORD(w) % 16];
            ShowColour(dlg, *st);
        } else if ((id == COLOR_RED || id == COLOR_GREEN || id == COLOR_BLUE) && HIWORD(w) == EN_CHANGE && !st->updating) {
            BOOL ok = FALSE;
            UINT v = GetDlgItemInt(dlg, id, &ok, FALSE);
            if (ok) {
                // Values over 255 are clamped in the colour; the edit box keeps the text as typed.
                v = std::min<UINT>(v, 255);
                int r = GetRValue(st->current), g = GetGValue(st->current), b = GetBValue(st->current);
                (id == COLOR_RED ? r : id == COLOR_GREEN ? g : b) = int(v);
                st->current = RGB(r, g, b);
                InvalidateRect(GetDlgItem(dlg, COLOR_CURRENT), nullptr, TRUE);
            }
        } else if (id == COLOR_ADD) {
            // Slots fill in turn and wrap, replacing the oldest after 16 additions.
            st->custom[st->nextCustom] = st->current;
            st->nextCustom = (st->nextCustom + 1) % 16;
            InvalidateRect(GetDlgItem(dlg, COLOR_CUSTOM1), nullptr, TRUE);
        } else if (id == IDOK || id == IDCANCEL) {
            // The button id becomes DialogBoxIndirectParam's result, which is how ChooseColor
            // tells OK from Cancel.
            EndDialog(dlg, id);
        }
        return TRUE;
    }
    case WM_DESTROY: RemoveProp(dlg, "qvColourState"); return hook();
    }
    return hook();
}

DialogTemplate ColourTemplate(const CHOOSECOLOR& cc) {
    DialogTemplate t;
    // Without an owner the dialog is centred.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | (cc.hwndOwner ? 0 : DS_CENTER);
    t.title = "Colour";
    t.x = 10, t.y = 10, t.cx = 236, t.cy = 200;
    auto add = [&](const char* cls, const char* text, int id, DWORD style, int x, int y, int cx, int cy, DWORD ex = 0) {
        t.items.push_back({cls, text, id, style | WS_VISIBLE, x, y, cx, cy, ex});
    };
    add("STATIC", "&Basic colours:", 0xFFFF, SS_LEFT, 6, 4, 140, 9);
    add(kSwatchClass, "", COLOR_BOX1, WS_TABSTOP | WS_GROUP, 6, 15, 100, 82);
    add("STATIC", "&Custom colours:", 0xFFFF, SS_LEFT, 6, 102, 140, 9);
    add(kSwatchClass, "", COLOR_CUSTOM1, WS_TABSTOP | WS_GROUP, 6, 113, 100, 28);
    add("STATIC", "", COLOR_CURRENT, SS_LEFT, 124, 15, 104, 50, WS_EX_CLIENTEDGE);
    const char* names[] = {"&Red:", "&Green:", "Bl&ue:"};
    for (int i = 0; i < 3; ++i) {
        add("STATIC", names[i], 0xFFFF, SS_RIGHT, 124, 74 + i * 16, 36, 9);
        // Ids run COLOR_RED + 0, 1, 2 in the order of names.
        add("EDIT", "", COLOR_RED + i, WS_TABSTOP | WS_GROUP | ES_NUMBER, 164, 72 + i * 16, 30, 12, WS_EX_CLIENTEDGE);
    }
    add("BUTTON", "&Add to custom colours", COLOR_ADD, WS_TABSTOP | WS_GROUP, 124, 124, 104, 14);
    add("BUTTON", "OK", IDOK, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 124, 180, 50, 14);
    add("BUTTON", "Cancel", IDCANCEL, WS_TABSTOP, 178, 180, 50, 14);
    return t;
}

}  // namespace

namespace detail {
void SetCommonDialogError(DWORD e) { t_error = e; }
}  // namespace detail

DWORD CommDlgExtendedError() { return t_error; }

BOOL ChooseColor(CHOOSECOLOR* cc) {
    t_error = 0;
    // A null or wrongly sized structure fails with CDERR_STRUCTSIZE before any window is made.
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLOR)) {
        t_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // The dialog, control and swatch classes must exist before the template's controls are
    // created.
    detail::EnsurePredefinedClasses();
    EnsureSwatchClass();
    ColourState st;
    st.cc = cc;
    // Without CC_RGBINIT the chooser starts at RGB(0, 0, 0).
    st.current = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0;
    if (cc->lpCustColors) std::copy(cc->lpCustColors, cc->lpCustColors + 16, st.custom);
    INT_PTR r = DialogBoxIndirectParam(nullptr, ColourTemplate(*cc), cc->hwndOwner, ColourProc, reinterpret_cast<LPARAM>(&st));
    // -1 means the dialog could not be created.
    if (r == -1) {
        t_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Custom colours are written back on Cancel as well as on OK.
    if (cc->lpCustColors) std::copy(st.custom, st.custom + 16, cc->lpCustColors);
    if (r != IDOK) return FALSE;
    // rgbResult changes only on OK.
    cc->rgbResult = st.current;
    return TRUE;
}

}  // namespace platform::win
