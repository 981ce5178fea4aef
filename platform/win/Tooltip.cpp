// Tooltips: tools registered by window or rectangle, mouse messages relayed by the owner,
// the initial, automatic-pop and reshow delays on the layer's clock.
#include <algorithm>
#include <vector>

#include "platform/win/ControlSupport.h"
#include "platform/win/Controls.h"
#include "platform/win/Clock.h"
#include "platform/win/Internal.h"

namespace platform::win {
using namespace detail;

namespace {

// Timer ids: kShowTimer shows after a delay, kPopTimer hides a shown tip.
constexpr UINT_PTR kShowTimer = 1, kPopTimer = 2;

// A registered tool: id is a window handle when flags has TTF_IDISHWND, otherwise rect, in owner's
// client coordinates, is the hot area.
struct Tool {
    UINT flags = 0;
    HWND owner = nullptr;
    UINT_PTR id = 0;
    RECT rect;
    std::string text;
};

// Delays are in milliseconds; lastHidden holds the tick of the last hide and drives the reshow
// delay.
struct TipState {
    std::vector<Tool> tools;
    int current = -1;  // tool under the cursor
    bool shown = false, active = true;
    UINT initial = 500, autopop = 5000, reshow = 100;
    DWORD lastHidden = 0;
    HFONT font = nullptr;
};

// Returns the first tool, in registration order, under the relayed message: a window tool matches
// that window or any child, a rect tool only messages sent to its owner.
int ToolAt(TipState* st, const MSG* m) {
    POINT screen = m->pt;
    for (size_t i = 0; i < st->tools.size(); ++i) {
        const Tool& t = st->tools[i];
        if (t.flags & TTF_IDISHWND) {
            HWND tw = reinterpret_cast<HWND>(t.id);
            if (tw == m->hwnd || IsChild(tw, m->hwnd)) return int(i);
        } else if (t.owner == m->hwnd) {
            POINT p = screen;
            ScreenToClient(t.owner, &p);
            if (PtInRect(&t.rect, p)) return int(i);
        }
    }
    return -1;
}

// Tools are keyed by owner window and id, as given in TOOLINFO.
int FindTool(TipState* st, const TOOLINFO* ti) {
    for (size_t i = 0; i < st->tools.size(); ++i)
        if (st->tools[i].owner == ti->hwnd && st->tools[i].id == ti->uId) return int(i);
    return -1;
}

// Always stops the pop timer; the hide time is stamped only when a tip was visible.
void Hide(HWND h, TipState* st) {
    KillTimer(h, kPopTimer);
    if (st->shown) {
        st->shown = false;
        st->lastHidden = GetTickCount();
        ShowWindow(h, SW_HIDE);
    }
}

// Sizes the window to the text, at most 300 px wide, plus 8 × 4 px of padding, places it 20 px
// below the cursor without activating it, and starts the pop timer.
void Show(HWND h, TipState* st) {
    if (st->current < 0 || !st->active) return;
    const Tool& t = st->tools[size_t(st->current)];
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, st->font ? HGDIOBJ(st->font) : GetStockObject(DEFAULT_GUI_FONT));
    RECT r{0, 0, 300, 0};
    DrawText(dc, t.text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    POINT at;
    GetCursorPos(&at);
    SetWindowText(h, t.text.c_str());
    SetWindowPos(h, HWND_TOPMOST, at.x, at.y + 20, r.right + 8, r.bottom + 4, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(h, nullptr, TRUE);
    st->shown = true;
    SetTimer(h, kPopTimer, st->autopop, nullptr);
}

LRESULT TipProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // The state is not fetched for WM_NCDESTROY, which frees it.
    auto* st = msg == WM_NCDESTROY ? nullptr : ControlState<TipState>(h);
    switch (msg) {
    case WM_NCDESTROY: FreeControlState<TipState>(h); return 0;
    // Mouse input passes through the tip to the window beneath.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case TTM_ACTIVATE:
        st->active = w != 0;
        if (!st->active) Hide(h, st);
        return 0;
    case TTM_SETDELAYTIME: {
        // A negative l restores the default; otherwise the low word holds the milliseconds.
        int ms = int(l) < 0 ? -1 : int(LOWORD(uintptr_t(l)));
        switch (w) {
        case TTDT_AUTOMATIC:
            st->initial = ms < 0 ? 500 : UINT(ms);
            // For example an initial delay of 400 gives autopop 4000 and reshow 80.
            st->autopop = st->initial * 10;
            st->reshow = st->initial / 5;
            break;
        case TTDT_INITIAL: st->initial = ms < 0 ? 500 : UINT(ms); break;
        case TTDT_AUTOPOP: st->autopop = ms < 0 ? 5000 : UINT(ms); break;
        case TTDT_RESHOW: st->reshow = ms < 0 ? 100 : UINT(ms); break;
        }
        return 0;
    }
    case TTM_ADDTOOL: {
        const auto* ti = reinterpret_cast<const TOOLINFO*>(l);
        if (!ti || !IsWindow(ti->hwnd)) return FALSE;
        if ((ti->uFlags & TTF_IDISHWND) && !IsWindow(reinterpret_cast<HWND>(ti->uId))) return FALSE;
        Tool t{ti->uFlags, ti->hwnd, ti->uId, ti->rect, ti->lpszText ? ti->lpszText : ""};
        // Adding the same owner and id again replaces the tool.
        int at = FindTool(st, ti);
        if (at >= 0)
            st->tools[size_t(at)] = t;
        else
            st->tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOL: {
        int at = FindTool(st, reinterpret_cast<const TOOLINFO*>(l));
        if (at >= 0) {
            // Removing the tool under the cursor hides its tip; tools after it move down one, so
            // current follows.
            if (at == st->current) Hide(h, st), st->current = -1;
            st->tools.erase(st->tools.begin() + at);
            if (st->current > at) --st->current;
        }
        return 0;
    }
    case TTM_UPDATETIPTEXT:
    case TTM_NEWTOOLRECT: {
        const auto* ti = reinterpret_cast<const TOOLINFO*>(l);
        int at = ti ? FindTool(st, ti) : -1;
        if (at < 0) return 0;
        if (msg == TTM_NEWTOOLRECT)
            st->tools[size_t(at)].rect = ti->rect;
        else
            st->tools[size_t(at)].text = ti->lpszText ? ti->lpszText : "";
        // A visible tip is shown again at once with its new text or rectangle.
        if (at == st->current && st->shown) Show(h, st);
        return 0;
    }
    case TTM_GETTOOLCOUNT: return LRESULT(st->tools.size());
    case TTM_POP: Hide(h, st); return 0;
    case TTM_RELAYEVENT: {
        const MSG* m = reinterpret_cast<const MSG*>(l);
        if (!m) return 0;
        // A click hides the tip and cancels any pending show.
        if (m->message == WM_LBUTTONDOWN || m->message == WM_RBUTTONDOWN || m->message == WM_MBUTTONDOWN) {
            Hide(h, st);
            KillTimer(h, kShowTimer);
            return 0;
        }
        if (m->message != WM_MOUSEMOVE) return 0;
        int tool = ToolAt(st, m);
        // Staying over the same tool changes nothing and leaves the timers running.
        if (tool == st->current) return 0;
        bool wasShown = st->shown;
        Hide(h, st);
        st->current = tool;
        KillTimer(h, kShowTimer);
        if (tool < 0) return 0;
        // Moving straight from one tip to the next shows it after the short reshow delay.
        bool quick = wasShown || GetTickCount() - st->lastHidden < st->reshow;
        SetTimer(h, kShowTimer, quick ? st->reshow : st->initial, nullptr);
        return 0;
    }
    case WM_TIMER:
        // Both timers fire once: each is stopped as it arrives.
        KillTimer(h, w);
        if (w == kShowTimer) Show(h, st);
        if (w == kPopTimer) Hide(h, st);
        return 0;
    // The new font is used at the next Show or paint; nothing is redrawn now.
    case WM_SETFONT: st->font = reinterpret_cast<HFONT>(w); return 0;
    // Erasing is skipped because WM_PAINT fills the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(dc, &rc, GetSysColorBrush(COLOR_INFOBK));
        FrameRect(dc, &rc, GetSysColorBrush(COLOR_INFOTEXT));
        HGDIOBJ old = SelectObject(dc, st->font ? HGDIOBJ(st->font) : GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        // The 4 × 2 inset on each side matches the 8 × 4 padding Show adds to the window size.
        InflateRect(&rc, -4, -2);
        std::string text = GetWindowTextString(h);
        DrawText(dc, text.c_str(), -1, &rc, DT_NOPREFIX);
        SelectObject(dc, old);
        EndPaint(h, &ps);
        return 0;
    }
    }
    return DefWindowProc(h, msg, w, l);
}

}  // namespace

namespace detail {
// CS_SAVEBITS lets the area under the tip be restored when it hides, without repainting the
// windows beneath.
void RegisterTooltipClass() { RegisterControl(TOOLTIPS_CLASS, TipProc, CS_SAVEBITS); }
}  // namespace detail

}  // namespace platform::win
