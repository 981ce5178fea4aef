// Push buttons, check boxes, radio buttons, group boxes, static texts and pictures, and
// progress bars.
#include <algorithm>
#include <utility>

#include "platform/win/ControlSupport.h"
#include "platform/win/Controls.h"
#include "platform/win/Internal.h"

namespace platform::win {
using namespace detail;

namespace {

struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pushed = false, focus = false, tracking = false;
    HFONT font = nullptr;
};

// The next control of a group without the usable-state test (radio buttons clear hidden ones too).
HWND GetNextDlgGroupItemRaw(HWND parent, HWND from) {
    // Steps to the next sibling in z-order. When there is none, or the next one starts a new group
    // (WS_GROUP), it walks back from `from` to the sibling carrying WS_GROUP, or to the first
    // sibling, and returns that. Visibility and enabled state are not tested, and `parent` is not
    // consulted. Example: radios A (WS_GROUP), B and C, then D (WS_GROUP); from C the next is D,
    // so the walk wraps back to A.
    HWND n = GetWindow(from, GW_HWNDNEXT);
    if (!n || (GetWindowLongPtr(n, GWL_STYLE) & WS_GROUP)) {
        // Wrap to the first control of the group.
        HWND first = from;
        while (!(GetWindowLongPtr(first, GWL_STYLE) & WS_GROUP)) {
            HWND p = GetWindow(first, GW_HWNDPREV);
            if (!p) break;
            first = p;
        }
        (void)parent;
        return first;
    }
    return n;
}

// The type bits of the style choose both the painting and the behaviour. They are read again on
// each call, so a BM_SETSTYLE change takes effect on the next message.
DWORD ButtonType(HWND h) { return DWORD(GetWindowLongPtr(h, GWL_STYLE)) & BS_TYPEMASK; }

// Runs a completed click. An auto check box flips between unchecked and checked. An auto radio
// button clears the other auto radios of its group and then checks itself. Every other type only
// repaints. The parent gets BN_CLICKED after the state has changed, so a BM_GETCHECK sent from its
// handler sees the new value.
void Click(HWND h) {
    DWORD type = ButtonType(h);
    auto* st = ControlState<ButtonState>(h);
    if (type == BS_AUTOCHECKBOX) st->check = st->check ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON) {
        // Check this one and clear the others of its group.
        HWND parent = GetParent(h);
        HWND it = h;
        // The walk ends when it comes back round to `h`, on a null handle, or after 1000 steps,
        // whichever comes first.
        for (int guard = 0; guard < 1000; ++guard) {
            it = GetNextDlgGroupItemRaw(parent, it);
            if (!it || it == h) break;
            // Only auto radio buttons are cleared. Plain radio buttons and other controls in the
            // group keep their state, and hidden auto radios are cleared as well.
            if ((DWORD(GetWindowLongPtr(it, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessage(it, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        // The loop never sends BM_SETCHECK to `h` itself, so its own check is set directly after
        // the others are cleared.
        st->check = BST_CHECKED;
    }
    InvalidateRect(h, nullptr, TRUE);
    NotifyParent(h, BN_CLICKED);
}

// The 7 x 7 tick of a checked box, three pixels thick, its top left at (x, y).
void PaintCheckMark(HDC dc, int x, int y) {
    // Column i starts at row 2, 3, 4 for i = 0..2 and at row 3, 2, 1, 0 for i = 3..6, and each
    // column is three pixels tall. The lowest point is column 2 (rows 4 to 6), and the stroke
    // rises to rows 0 to 2 at column 6.
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    for (int i = 0; i < 7; ++i) {
        const int from = i <= 2 ? 2 + i : 6 - i;
        for (int j = 0; j < 3; ++j) SetPixel(dc, x + i, y + from + j, ink);
    }
}

// A round radio button of 12 x 12 pixels at (x, y): a sunken ring, a white (or, while
// pressed, grey) inside and a dot when chosen. Pixels outside the circle are left alone.
void PaintRadioMark(HDC dc, int x, int y, bool pushed, bool chosen) {
    // Doubled offsets run from -11 to 11. A d2 above 144 (radius 6) lies outside and is skipped.
    // 100 < d2 <= 144 is the outer ring, 64 < d2 <= 100 the inner ring, and d2 <= 20 the dot.
    // Example: pixel (0, 5) gives dx = -11, dy = -1, d2 = 122, so it is outer ring and upper-left,
    // and gets COLOR_BTNSHADOW.
    for (int py = 0; py < 12; ++py) {
        for (int px = 0; px < 12; ++px) {
            // Distances from the centre (5.5, 5.5), doubled to stay in integers.
            const int dx = 2 * px - 11, dy = 2 * py - 11, d2 = dx * dx + dy * dy;
            if (d2 > 144) continue;
            // The half above the anti-diagonal takes the dark shades and the other half the light
            // ones, which makes the ring look sunken.
            const bool upperLeft = dx + dy < 0;
            int colour;
            if (d2 > 100) colour = upperLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
            else if (d2 > 64) colour = upperLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT;
            else if (chosen && d2 <= 20) colour = COLOR_WINDOWTEXT;
            else colour = pushed ? COLOR_BTNFACE : COLOR_WINDOW;
            SetPixel(dc, x + px, y + py, GetSysColor(colour));
        }
    }
}

void PaintButton(HWND h, HDC dc) {
    auto* st = ControlState<ButtonState>(h);
    DWORD type = ButtonType(h);
    RECT rc;
    GetClientRect(h, &rc);
    // The previous font is restored at the end. A button with no font set draws with
    // DEFAULT_GUI_FONT.
    HGDIOBJ oldFont = st->font ? SelectObject(dc, st->font) : SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    bool enabled = IsWindowEnabled(h);
    std::string text = GetWindowTextString(h);
    SetBkMode(dc, TRANSPARENT);
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        // The parent may set text colours on the DC here. The brush it returns is not used:
        // BF_MIDDLE below fills the face.
        ControlColors(h, dc, WM_CTLCOLORBTN);
        RECT r = rc;
        // A default push button gets a one-pixel black frame, and its raised or sunken edge is
        // drawn inside that frame.
        if (type == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            InflateRect(&r, -1, -1);
        }
        DrawEdge(dc, &r, st->pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        RECT t = r;
        // While pushed, the caption moves one pixel right and down, so it sinks with the edge.
        if (st->pushed) OffsetRect(&t, 1, 1);
        DrawText(dc, text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (st->focus) {
            InflateRect(&r, -3, -3);
            DrawFocusRect(dc, &r);
        }
    } else {
        // The background brush comes from the parent's WM_CTLCOLORSTATIC reply, or from
        // DefWindowProc when the parent returns zero or there is no parent.
        HBRUSH bg = ControlColors(h, dc, WM_CTLCOLORSTATIC);
        // A group box paints its frame and label only: the controls it groups show through.
        if (type != BS_GROUPBOX) FillRect(dc, &rc, bg);
        // An enabled control keeps whatever text colour the WM_CTLCOLORSTATIC handler left in the
        // DC.
        if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        if (type == BS_GROUPBOX) {
            TEXTMETRIC tm;
            GetTextMetrics(dc, &tm);
            // The frame's top sits at half the text height, so the etched line runs through the
            // middle of the label.
            RECT frame{rc.left, rc.top + tm.tmHeight / 2, rc.right, rc.bottom};
            DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
            SIZE sz;
            GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &sz);
            // The label strip is filled with the background so the frame line does not cross the
            // text. Example: text 40 pixels wide gives a strip from x = 8 to 52, with the text
            // starting at x = 10.
            RECT label{rc.left + 8, rc.top, rc.left + 12 + sz.cx, rc.top + tm.tmHeight};
            FillRect(dc, &label, bg);
            label.left += 2;
            DrawText(dc, text.c_str(), -1, &label, DT_SINGLELINE);
        } else {
            // The 13-pixel box is centred vertically; a client height of 20 gives top = 3. The
            // radio mark is 12 pixels, drawn at x = 0 in the same slot.
            int box = 13, top = (rc.bottom - box) / 2;
            if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
                PaintRadioMark(dc, 0, top, st->pushed, st->check != BST_UNCHECKED);
            } else {
                RECT b{0, top, box, top + box};
                DrawEdge(dc, &b, EDGE_SUNKEN, BF_RECT);
                // The sunken edge takes two pixels, leaving a 9 x 9 inside. The tick at b.left + 1
                // then has a one-pixel margin on each side.
                InflateRect(&b, -2, -2);
                FillRect(dc, &b, GetSysColorBrush(st->pushed ? COLOR_BTNFACE : COLOR_WINDOW));
                // Any nonzero check value, BST_INDETERMINATE included, draws the tick.
                if (st->check) PaintCheckMark(dc, b.left + 1, b.top + 1);
            }
            RECT t{box + 4, 0, rc.right, rc.bottom};
            DrawText(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER);
            if (st->focus) {
                // The focus rectangle covers the label area, starting two pixels right of the box
                // and one pixel in from top and bottom.
                RECT f{box + 2, 1, rc.right, rc.bottom - 1};
                DrawFocusRect(dc, &f);
            }
        }
    }
    SelectObject(dc, oldFont);
}

LRESULT ButtonProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    DWORD type = ButtonType(h);
    switch (msg) {
    // The state is freed here, and DefWindowProc is not called for this message.
    case WM_NCDESTROY: FreeControlState<ButtonState>(h); return 0;
    case WM_GETDLGCODE:
        if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    // A group box is transparent to hit testing, so clicks on it reach the windows beneath.
    case WM_NCHITTEST: return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_SETFONT:
        // Only the handle is kept; the font is not deleted here. A nonzero `l` asks for a repaint.
        ControlState<ButtonState>(h)->font = reinterpret_cast<HFONT>(w);
        if (l) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlState<ButtonState>(h)->font);
    // Reports the background as erased without erasing it. PaintButton fills the background
    // itself, except for group boxes, which leave it to what lies beneath.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        PaintButton(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        auto* st = ControlState<ButtonState>(h);
        // Capture makes sure the button-up arrives even when released outside. A double click is
        // handled exactly like a press.
        SetCapture(h);
        SetFocus(h);
        st->pushed = st->tracking = true;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_MOUSEMOVE: {
        auto* st = ControlState<ButtonState>(h);
        if (!st->tracking) return 0;
        RECT rc;
        GetClientRect(h, &rc);
        bool inside = PtInRect(&rc, {GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        // While tracking, `pushed` follows whether the pointer is inside, and the button repaints
        // only when that changes.
        if (inside != st->pushed) st->pushed = inside, InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONUP: {
        auto* st = ControlState<ButtonState>(h);
        // Only a release inside the button while tracking counts as a click. Capture is released
        // before Click, so the parent's BN_CLICKED handler runs without it.
        bool click = st->tracking && st->pushed;
        st->tracking = st->pushed = false;
        if (GetCapture() == h) ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
        if (click) Click(h);
        return 0;
    }
    case WM_CAPTURECHANGED: {
        auto* st = ControlState<ButtonState>(h);
        // Losing capture to another window cancels the press. By the time ReleaseCapture above
        // triggers this message, tracking is already false.
        if (st->tracking && reinterpret_cast<HWND>(l) != h) st->tracking = st->pushed = false, InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_KEYDOWN:
        // Space presses the button and its release clicks it. Losing focus (WM_KILLFOCUS) clears
        // `pushed`, so a key-up after that does nothing.
        if (w == VK_SPACE) ControlState<ButtonState>(h)->pushed = true, InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_KEYUP:
        if (w == VK_SPACE && ControlState<ButtonState>(h)->pushed) {
            ControlState<ButtonState>(h)->pushed = false;
            Click(h);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        ControlState<ButtonState>(h)->focus = msg == WM_SETFOCUS;
        if (msg == WM_KILLFOCUS) ControlState<ButtonState>(h)->pushed = false;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(h, msg, w, l);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    // Returns the stored value as is; BM_SETCHECK does not validate it and sends no notification.
    case BM_GETCHECK: return ControlState<ButtonState>(h)->check;
    case BM_SETCHECK:
        ControlState<ButtonState>(h)->check = UINT(w);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_GETSTATE: {
        auto* st = ControlState<ButtonState>(h);
        return st->check | (st->pushed ? BST_PUSHED : 0) | (st->focus ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        ControlState<ButtonState>(h)->pushed = w != 0;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_SETSTYLE:
        // Only the type bits are replaced; every other style bit is kept.
        SetWindowLongPtr(h, GWL_STYLE, (GetWindowLongPtr(h, GWL_STYLE) & ~LONG_PTR(BS_TYPEMASK)) | LONG_PTR(w & BS_TYPEMASK));
        if (l) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        // BM_CLICK is ignored for a disabled button.
        if (IsWindowEnabled(h)) Click(h);
        return 0;
    }
    return DefWindowProc(h, msg, w, l);
}

// Kept in window slot 0 like ButtonState. The bitmap handle is stored as given and is never
// deleted here.
struct StaticState {
    HFONT font = nullptr;
    HBITMAP image = nullptr;
};

// Etched, black, grey and white frames and rectangles; false for the other static kinds.
// A frame leaves its inside unpainted, so what lies beneath shows through.
bool PaintFrame(HDC dc, DWORD type, RECT rc) {
    // Callers pass the style masked with SS_TYPEMASK, and it must equal one of these kinds
    // exactly.
    switch (type) {
    case SS_ETCHEDFRAME: DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT); return true;
    case SS_ETCHEDHORZ: DrawEdge(dc, &rc, EDGE_ETCHED, BF_TOP); return true;
    case SS_ETCHEDVERT: DrawEdge(dc, &rc, EDGE_ETCHED, BF_LEFT); return true;
    case SS_BLACKFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return true;
    case SS_GRAYFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); return true;
    case SS_WHITEFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return true;
    case SS_BLACKRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return true;
    case SS_GRAYRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); return true;
    case SS_WHITERECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return true;
    }
    return false;
}

LRESULT StaticProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    DWORD style = DWORD(GetWindowLongPtr(h, GWL_STYLE));
    switch (msg) {
    case WM_NCDESTROY: FreeControlState<StaticState>(h); return 0;
    // Without SS_NOTIFY the control is transparent to hit testing, so it never sees the clicks
    // handled below.
    case WM_NCHITTEST: return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_SETFONT:
        ControlState<StaticState>(h)->font = reinterpret_cast<HFONT>(w);
        if (l) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlState<StaticState>(h)->font);
    case STM_SETIMAGE: {
        auto* st = ControlState<StaticState>(h);
        HBITMAP old = st->image;
        // The image comes from `l`; `w` is not examined. The previous handle is returned.
        st->image = reinterpret_cast<HBITMAP>(l);
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(ControlState<StaticState>(h)->image);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        auto* st = ControlState<StaticState>(h);
        RECT rc;
        GetClientRect(h, &rc);
        HBRUSH bg = ControlColors(h, dc, WM_CTLCOLORSTATIC);
        // The bitmap is copied at its natural size to the top left. Nothing else is filled, so the
        // rest of the client area keeps whatever was there.
        if ((style & SS_TYPEMASK) == SS_BITMAP) {
            if (st->image) {
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(mem, st->image);
                BITMAP bm;
                GetObject(st->image, sizeof bm, &bm);
                BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
                SelectObject(mem, old);
                DeleteDC(mem);
            }
        } else if (PaintFrame(dc, style & SS_TYPEMASK, rc)) {
            // Frames and rectangles draw no text.
        } else {
            FillRect(dc, &rc, bg);
            // SS_SUNKEN draws a one-pixel border, and the text rectangle shrinks inside it.
            if (style & SS_SUNKEN) {
                DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
                InflateRect(&rc, -1, -1);
            }
            HGDIOBJ old = SelectObject(dc, st->font ? HGDIOBJ(st->font) : GetStockObject(DEFAULT_GUI_FONT));
            SetBkMode(dc, TRANSPARENT);
            if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            // Text wraps at word boundaries and expands tabs. SS_CENTER and SS_RIGHT are exact
            // type matches; any other type draws left-aligned.
            UINT fmt = DT_WORDBREAK | DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
            DWORD type = style & SS_TYPEMASK;
            if (type == SS_CENTER) fmt |= DT_CENTER;
            if (type == SS_RIGHT) fmt |= DT_RIGHT;
            std::string text = GetWindowTextString(h);
            DrawText(dc, text.c_str(), -1, &rc, fmt);
            SelectObject(dc, old);
        }
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (style & SS_NOTIFY) NotifyParent(h, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (style & SS_NOTIFY) NotifyParent(h, STN_DBLCLK);
        return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(h, msg, w, l);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    }
    return DefWindowProc(h, msg, w, l);
}

// The defaults are range 0..100, position 0 and step 10. COLORREF(-1) means the system colour is
// used for the bar or the background.
struct ProgressState {
    int min = 0, max = 100, pos = 0, step = 10;
    COLORREF bar = COLORREF(-1), bk = COLORREF(-1);
};

LRESULT ProgressProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // Clamps into [min, max(min, max)], so an inverted range collapses to min. Example: min 50 and
    // max 20 turn every position into 50. It repaints only on a change and returns the old
    // position.
    auto setPos = [&](ProgressState* st, int p) {
        int old = st->pos;
        st->pos = std::clamp(p, st->min, std::max(st->min, st->max));
        if (st->pos != old) InvalidateRect(h, nullptr, FALSE);
        return LRESULT(old);
    };
    switch (msg) {
    case WM_NCDESTROY: FreeControlState<ProgressState>(h); return 0;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        auto* st = ControlState<ProgressState>(h);
        // The old range is returned packed into two 16-bit halves, so wider values come back
        // truncated.
        LRESULT old = MAKELPARAM(unsigned(st->min), unsigned(st->max));
        // PBM_SETRANGE takes 16-bit bounds packed in `l`; PBM_SETRANGE32 takes min in `w` and max
        // in `l`. The current position is then clamped into the new range.
        if (msg == PBM_SETRANGE)
            st->min = int(LOWORD(uintptr_t(l))), st->max = int(HIWORD(uintptr_t(l)));
        else
            st->min = int(w), st->max = int(l);
        setPos(st, st->pos);
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case PBM_GETRANGE: {
        auto* st = ControlState<ProgressState>(h);
        // With a non-null `l`, two ints are filled: min, then max. The return value is min when
        // `w` is nonzero, else max.
        if (auto* out = reinterpret_cast<int*>(l)) out[0] = st->min, out[1] = st->max;
        return w ? st->min : st->max;
    }
    case PBM_SETPOS: return setPos(ControlState<ProgressState>(h), int(w));
    case PBM_DELTAPOS: {
        auto* st = ControlState<ProgressState>(h);
        return setPos(st, st->pos + int(w));
    }
    case PBM_SETSTEP: return std::exchange(ControlState<ProgressState>(h)->step, int(w));
    case PBM_STEPIT: {
        auto* st = ControlState<ProgressState>(h);
        int next = st->pos + st->step;
        // Example: range 0..100, pos 95, step 10 gives next = 105, which wraps to 5. Stepping
        // below min is not wrapped; setPos clamps it to min.
        if (next > st->max) next = st->min + (next - st->max);  // wraps, as the control does
        return setPos(st, next);
    }
    case PBM_GETPOS: return ControlState<ProgressState>(h)->pos;
    case PBM_SETBARCOLOR: return LRESULT(std::exchange(ControlState<ProgressState>(h)->bar, COLORREF(l)));
    case PBM_SETBKCOLOR: return LRESULT(std::exchange(ControlState<ProgressState>(h)->bk, COLORREF(l)));
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        auto* st = ControlState<ProgressState>(h);
        RECT rc;
        GetClientRect(h, &rc);
        DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
        InflateRect(&rc, -1, -1);
        // A brush made for a custom colour is deleted after the fill, but system colour brushes
        // are not.
        HBRUSH bk = st->bk == COLORREF(-1) ? GetSysColorBrush(COLOR_BTNFACE) : CreateSolidBrush(st->bk);
        FillRect(dc, &rc, bk);
        if (st->bk != COLORREF(-1)) DeleteObject(bk);
        // The span is at least 1, which avoids dividing by zero when min equals max. Example: an
        // inner width of 200 with range 0..100 and pos 25 puts bar.right at left + 50. A vertical
        // bar grows upward from the bottom.
        int span = std::max(1, st->max - st->min);
        bool vertical = GetWindowLongPtr(h, GWL_STYLE) & PBS_VERTICAL;
        RECT bar = rc;
        if (vertical)
            bar.top = rc.bottom - (rc.bottom - rc.top) * (st->pos - st->min) / span;
        else
            bar.right = rc.left + (rc.right - rc.left) * (st->pos - st->min) / span;
        HBRUSH b = st->bar == COLORREF(-1) ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(st->bar);
        FillRect(dc, &bar, b);
        if (st->bar != COLORREF(-1)) DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    }
    return DefWindowProc(h, msg, w, l);
}

}  // namespace

namespace detail {

void RegisterControl(const char* name, WNDPROC proc, UINT style) {
    WNDCLASS wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    // One pointer-sized extra slot gives ControlState its slot 0.
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = name;
    RegisterClass(wc);
    std::lock_guard lock(S().m);
    // After registering, the class record for this name, when S().classes has one, is marked as a
    // system class under the shared lock.
    if (auto it = S().classes.find(name); it != S().classes.end()) it->second->system = true;
}

void RegisterEditClass();
void RegisterScrollBarClass();
void RegisterTooltipClass();
void RegisterMenuClass();
void RegisterListBoxClasses();
void RegisterComboBoxClass();
void RegisterListViewClass();
void RegisterTrackbarClass();

void RegisterControlClasses() {
    // BUTTON alone keeps the default CS_DBLCLKS, so ButtonProc also receives WM_LBUTTONDBLCLK.
    // STATIC and the progress bar are registered with style 0.
    RegisterControl("BUTTON", ButtonProc);
    RegisterControl("STATIC", StaticProc, 0);
    RegisterControl(PROGRESS_CLASS, ProgressProc, 0);
    RegisterEditClass();
    RegisterScrollBarClass();
    RegisterTooltipClass();
    RegisterMenuClass();
    RegisterListBoxClasses();
    RegisterComboBoxClass();
    RegisterListViewClass();
    RegisterTrackbarClass();
}

}  // namespace detail
}  // namespace platform::win
