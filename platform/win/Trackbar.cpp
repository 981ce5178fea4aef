// Track bars ("msctls_trackbar32"): a thumb on a channel over a range. The control moves
// its own position and reports every move to the parent as WM_HSCROLL (WM_VSCROLL when
// vertical): TB_THUMBTRACK while dragging, TB_THUMBPOSITION on release, line and page
// steps from the keyboard and the channel, and TB_ENDTRACK when a move ends.
#include <algorithm>
#include <utility>

#include "platform/win/ControlSupport.h"
#include "platform/win/Controls.h"
#include "platform/win/Internal.h"

namespace platform::win {
using namespace detail;

namespace {

// Measure keeps the thumb centre kThumbLength / 2 + 4 = 9 pixels from each end of the client area.
constexpr int kThumbLength = 11;  // along the channel
constexpr int kChannelThickness = 4;

// Per-window state, fetched through ControlState on each message and freed at WM_NCDESTROY; pos
// stays within [min, max] (min when max < min), and dragOffset is how far the press landed from
// the thumb centre along the channel.
struct TrackState {
    int min = 0, max = 100, pos = 0;
    int line = 1, page = 20;
    bool dragging = false, paging = false, focus = false;
    int dragOffset = 0;
};

// Read from the style on every call, so a later TBS_VERT change flips both the layout and the
// scroll message Report sends.
bool Vertical(HWND h) { return GetWindowLongPtr(h, GWL_STYLE) & TBS_VERT; }

// Channel and thumb, in client coordinates.
struct Parts {
    RECT channel, thumb;
    int start, span;  // where the thumb's centre can go along the channel
};

// Lays out the parts from the current client size and position: a 200-pixel-wide horizontal bar
// with range 0..100 at 50 gives start 9, span 182, centre 9 + 50 * 182 / 100 = 100 and a thumb
// from 95 to 106.
Parts Measure(HWND h, const TrackState* st) {
    RECT rc;
    GetClientRect(h, &rc);
    bool v = Vertical(h);
    int len = v ? rc.bottom : rc.right, thick = v ? rc.right : rc.bottom;
    int start = kThumbLength / 2 + 4, span = std::max(1, len - 2 * start);
    // At least 1 so that min == max does not divide by zero; the 64-bit product keeps wide ranges
    // from overflowing.
    int range = std::max(1, st->max - st->min);
    int at = start + int((int64_t(std::clamp(st->pos, st->min, st->max) - st->min) * span) / range);
    // The thumb is the client thickness minus 4, kept between 6 and 20 pixels.
    int thumbThick = std::max(6, std::min(thick - 4, 20));
    int mid = thick / 2;
    Parts p;
    p.start = start;
    p.span = span;
    if (v) {
        p.channel = {mid - kChannelThickness / 2, start - 2, mid + kChannelThickness / 2, start + span + 2};
        p.thumb = {mid - thumbThick / 2, at - kThumbLength / 2, mid + (thumbThick + 1) / 2, at + (kThumbLength + 1) / 2};
    } else {
        p.channel = {start - 2, mid - kChannelThickness / 2, start + span + 2, mid + kChannelThickness / 2};
        p.thumb = {at - kThumbLength / 2, mid - thumbThick / 2, at + (kThumbLength + 1) / 2, mid + (thumbThick + 1) / 2};
    }
    return p;
}

// Sent synchronously with the control's handle in lParam; only the two thumb codes carry the
// position, in the high word, and a control without a parent reports nothing.
void Report(HWND h, UINT code, int pos) {
    bool withPos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
    if (HWND p = GetParent(h))
        SendMessage(p, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, withPos ? unsigned(pos) : 0u),
                    reinterpret_cast<LPARAM>(h));
}

bool SetPos(HWND h, TrackState* st, int pos) {
    // When max < min the range collapses to min; the true result, only on a real change, lets
    // callers skip reports.
    pos = std::clamp(pos, st->min, std::max(st->min, st->max));
    if (pos == st->pos) return false;
    st->pos = pos;
    InvalidateRect(h, nullptr, TRUE);
    return true;
}

// A step from the keyboard or the channel: the move, then its report.
void Step(HWND h, TrackState* st, UINT code) {
    int to = st->pos;
    switch (code) {
    case TB_LINEUP: to -= st->line; break;
    case TB_LINEDOWN: to += st->line; break;
    case TB_PAGEUP: to -= st->page; break;
    case TB_PAGEDOWN: to += st->page; break;
    case TB_TOP: to = st->min; break;
    case TB_BOTTOM: to = st->max; break;
    default: break;
    }
    // The code is reported even when the clamp left the position unchanged, e.g. a line step at
    // the minimum.
    SetPos(h, st, to);
    Report(h, code, st->pos);
}

// Inverse of Measure, rounded to nearest: with start 9, span 182 and range 100, along = 100 gives
// off 91 and (91 * 100 + 91) / 182 = 50.
int PosAt(HWND h, const TrackState* st, int along) {
    Parts p = Measure(h, st);
    int off = std::clamp(along - p.start, 0, p.span);
    int range = st->max - st->min;
    return st->min + int((int64_t(off) * range + p.span / 2) / p.span);
}

void Paint(HWND h, HDC dc, TrackState* st) {
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, ControlColors(h, dc, WM_CTLCOLORSTATIC));
    Parts p = Measure(h, st);
    RECT channel = p.channel;
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
    DWORD style = DWORD(GetWindowLongPtr(h, GWL_STYLE));
    if ((style & TBS_AUTOTICKS) && !(style & TBS_NOTICKS) && st->max > st->min) {
        int range = st->max - st->min;
        // About ten intervals: range 100 ticks every 10 (11 ticks, both ends included), while
        // range 5 ticks every 1.
        int every = std::max(1, range / 10);
        HBRUSH b = GetSysColorBrush(COLOR_BTNTEXT);
        for (int v = st->min; v <= st->max; v += every) {
            int at = p.start + int(int64_t(v - st->min) * p.span / range);
            // Ticks are 3-pixel strokes on the far edge (right when vertical, bottom otherwise),
            // apart from the thumb.
            RECT tick = Vertical(h) ? RECT{rc.right - 4, at, rc.right - 1, at + 1} : RECT{at, rc.bottom - 4, at + 1, rc.bottom - 1};
            FillRect(dc, &tick, b);
        }
    }
    if (!(style & TBS_NOTHUMB)) {
        RECT thumb = p.thumb;
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
    if (st->focus) {
        RECT f = rc;
        DrawFocusRect(dc, &f);
    }
}

LRESULT TrackbarProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // The last message a window gets; the state is freed before ControlState could be asked for it
    // again.
    if (msg == WM_NCDESTROY) {
        FreeControlState<TrackState>(h);
        return 0;
    }
    auto* st = ControlState<TrackState>(h);
    auto along = [&](LPARAM p) { return Vertical(h) ? GET_Y_LPARAM(p) : GET_X_LPARAM(p); };
    switch (msg) {
    // Arrow keys reach the control instead of moving the dialog focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // Paint fills the whole client area, so erasing is skipped to avoid flicker.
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
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(h);
        Parts p = Measure(h, st);
        POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        // Capture is taken for both a drag and a page click so the release reaches this control
        // even outside it.
        SetCapture(h);
        if (PtInRect(&p.thumb, pt)) {
            st->dragging = true;
            int centre = Vertical(h) ? (p.thumb.top + p.thumb.bottom) / 2 : (p.thumb.left + p.thumb.right) / 2;
            // Keeps the grabbed point under the cursor: pressing 3 pixels past the centre makes
            // later moves subtract 3.
            st->dragOffset = along(l) - centre;
        } else {
            st->paging = true;
            int thumbStart = Vertical(h) ? p.thumb.top : p.thumb.left;
            // One page step per press, towards min when clicked before the thumb and towards max
            // otherwise; holding the button does not repeat it.
            Step(h, st, along(l) < thumbStart ? TB_PAGEUP : TB_PAGEDOWN);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (st->dragging && GetCapture() == h) {
            // TB_THUMBTRACK goes out only when the position actually changed.
            if (SetPos(h, st, PosAt(h, st, along(l) - st->dragOffset))) Report(h, TB_THUMBTRACK, st->pos);
        }
        return 0;
    case WM_LBUTTONUP: {
        // Both flags are cleared before ReleaseCapture, so the WM_CAPTURECHANGED it may cause
        // finds nothing in progress and sends no second TB_ENDTRACK.
        bool dragged = std::exchange(st->dragging, false), paged = std::exchange(st->paging, false);
        if (GetCapture() == h) ReleaseCapture();
        if (dragged) Report(h, TB_THUMBPOSITION, st->pos);
        if (dragged || paged) Report(h, TB_ENDTRACK, st->pos);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took capture mid-move; the move ends without TB_THUMBPOSITION.
        if (reinterpret_cast<HWND>(l) != h && (st->dragging || st->paging)) {
            st->dragging = st->paging = false;
            Report(h, TB_ENDTRACK, st->pos);
        }
        return 0;
    case WM_KEYDOWN:
        switch (w) {
        case VK_LEFT:
        // Left and up step towards min, right and down towards max, whatever the orientation.
        case VK_UP: Step(h, st, TB_LINEUP); break;
        case VK_RIGHT:
        case VK_DOWN: Step(h, st, TB_LINEDOWN); break;
        case VK_PRIOR: Step(h, st, TB_PAGEUP); break;
        case VK_NEXT: Step(h, st, TB_PAGEDOWN); break;
        case VK_HOME: Step(h, st, TB_TOP); break;
        case VK_END: Step(h, st, TB_BOTTOM); break;
        default: break;
        }
        return 0;
    case WM_KEYUP:
        switch (w) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        // Releasing a navigation key ends the keyboard move.
        case VK_END: Report(h, TB_ENDTRACK, st->pos); break;
        default: break;
        }
        return 0;

    case TBM_GETPOS: return st->pos;
    // A programmatic set is clamped and repainted, but the parent is not told.
    case TBM_SETPOS: SetPos(h, st, int(l)); return 0;
    case TBM_SETRANGE:
        // Both bounds come as signed 16-bit halves of lParam, min in the low word: MAKELPARAM(-10,
        // 10) gives -10..10.
        st->min = int16_t(LOWORD(uintptr_t(l)));
        st->max = int16_t(HIWORD(uintptr_t(l)));
        st->pos = std::clamp(st->pos, st->min, std::max(st->min, st->max));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        (msg == TBM_SETRANGEMIN ? st->min : st->max) = int(l);
        // Only one bound changed, taken from the full lParam, so pos is re-clamped to the new
        // range.
        st->pos = std::clamp(st->pos, st->min, std::max(st->min, st->max));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_GETRANGEMIN: return st->min;
    case TBM_GETRANGEMAX: return st->max;
    // Answers the previous size.
    case TBM_SETPAGESIZE: return std::exchange(st->page, int(l));
    case TBM_GETPAGESIZE: return st->page;
    case TBM_SETLINESIZE: return std::exchange(st->line, int(l));
    case TBM_GETLINESIZE: return st->line;
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT:
        // A null pointer is ignored; the rectangle is in client coordinates.
        if (auto* r = reinterpret_cast<RECT*>(l)) *r = msg == TBM_GETTHUMBRECT ? Measure(h, st).thumb : Measure(h, st).channel;
        return 0;
    }
    return DefWindowProc(h, msg, w, l);
}

}  // namespace

namespace detail {
void RegisterTrackbarClass() { RegisterControl(TRACKBAR_CLASS, TrackbarProc, 0); }
}  // namespace detail

}  // namespace platform::win
