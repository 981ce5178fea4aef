// Scroll bar controls: arrows, page areas and the thumb report to the parent with
// WM_HSCROLL / WM_VSCROLL; the position changes only when the program sets it.
#include <algorithm>

#include "platform/win/ControlSupport.h"
#include "platform/win/Controls.h"
#include "platform/win/Internal.h"

namespace platform::win {
using namespace detail;

namespace {

// Per-control state from ControlState, freed on WM_NCDESTROY. part records where the current press
// landed, -1 when none; trackPos is the dragged position reported to the parent, while pos moves
// only through SBM_SETPOS.
struct ScrollState {
    int min = 0, max = 100, pos = 0;
    int part = -1;  // 0 first arrow, 1 first page, 2 thumb, 3 second page, 4 second arrow
    int dragOffset = 0, trackPos = 0;
};

bool Vertical(HWND h) { return GetWindowLongPtr(h, GWL_STYLE) & SBS_VERT; }

struct Geometry {
    int length, arrow, thumbStart, thumbSize;
};

// Measures along the bar: arrow boxes are square up to half the length, and the thumb is at least
// 8 pixels unless the track is shorter. A 16x100 vertical bar with range 0-100 and pos 50 gets
// arrows of 16, a track of 68, a thumb of 16 and thumbStart 16 + 52 * 50 / 100 = 42.
Geometry Measure(HWND h, const ScrollState* st) {
    RECT rc;
    GetClientRect(h, &rc);
    bool v = Vertical(h);
    int len = v ? rc.bottom : rc.right, thick = v ? rc.right : rc.bottom;
    int arrow = std::min(thick, len / 2);
    int track = std::max(0, len - 2 * arrow);
    int thumb = std::min(track, std::max(8, thick));
    // At least 1 so an empty range cannot divide by zero.
    int span = std::max(1, st->max - st->min);
    int start = arrow + (track - thumb) * (std::clamp(st->pos, st->min, st->max) - st->min) / span;
    return {len, arrow, start, thumb};
}

// Returns the ScrollState::part code for a coordinate along the bar, testing the arrow boxes
// first.
int PartAt(HWND h, const ScrollState* st, int along) {
    Geometry g = Measure(h, st);
    if (along < g.arrow) return 0;
    if (along >= g.length - g.arrow) return 4;
    if (along < g.thumbStart) return 1;
    if (along < g.thumbStart + g.thumbSize) return 2;
    return 3;
}

// The code goes in the low word and the position in the high word, so positions are cut to 16
// bits; lParam is the bar itself. A bar with no parent reports nothing.
void Report(HWND h, UINT code, int pos) {
    if (HWND p = GetParent(h))
        SendMessage(p, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, unsigned(pos)), reinterpret_cast<LPARAM>(h));
}

LRESULT ScrollProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // WM_NCDESTROY frees the state, so it is not fetched for that message.
    auto* st = msg == WM_NCDESTROY ? nullptr : ControlState<ScrollState>(h);
    auto along = [&](LPARAM p) { return Vertical(h) ? GET_Y_LPARAM(p) : GET_X_LPARAM(p); };
    switch (msg) {
    case WM_NCDESTROY: FreeControlState<ScrollState>(h); return 0;
    case SBM_SETPOS: {
        int old = st->pos;
        // When max is below min the range collapses to min. l is the redraw flag; the old position
        // is returned.
        st->pos = std::clamp(int(w), st->min, std::max(st->min, st->max));
        if (l) InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case SBM_GETPOS: return st->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
        st->min = int(w), st->max = int(l);
        st->pos = std::clamp(st->pos, st->min, std::max(st->min, st->max));
        if (msg == SBM_SETRANGEREDRAW) InvalidateRect(h, nullptr, FALSE);
        return st->pos;
    case SBM_GETRANGE:
        if (auto* a = reinterpret_cast<int*>(w)) *a = st->min;
        if (auto* b = reinterpret_cast<int*>(l)) *b = st->max;
        return 0;
    // The mouse is captured so the move and release reach the bar outside its area. Arrows and
    // page areas report once per press; the thumb only records where in it the grab happened.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        st->part = PartAt(h, st, along(l));
        SetCapture(h);
        // Indexed by part; the thumb's 0 is never sent.
        static const UINT codes[] = {SB_LINEUP, SB_PAGEUP, 0, SB_PAGEDOWN, SB_LINEDOWN};
        if (st->part == 2) {
            st->dragOffset = along(l) - Measure(h, st).thumbStart;
            st->trackPos = st->pos;
        } else {
            Report(h, codes[st->part], 0);
        }
        return 0;
    }
    // Maps the thumb's offset over the free track to the range: with 52 free pixels and range
    // 0-100, an offset of 26 gives 50.
    case WM_MOUSEMOVE:
        if (st->part == 2 && GetCapture() == h) {
            Geometry g = Measure(h, st);
            int track = std::max(1, g.length - 2 * g.arrow - g.thumbSize);
            int off = std::clamp(along(l) - st->dragOffset - g.arrow, 0, track);
            st->trackPos = st->min + off * (st->max - st->min) / track;
            Report(h, SB_THUMBTRACK, st->trackPos);
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == h) {
            ReleaseCapture();
            // SB_THUMBPOSITION follows only a thumb drag; SB_ENDSCROLL follows any press that held
            // capture.
            if (st->part == 2) Report(h, SB_THUMBPOSITION, st->trackPos);
            Report(h, SB_ENDSCROLL, 0);
        }
        st->part = -1;
        return 0;
    // WM_PAINT fills the whole client area, so erasing is skipped.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(dc, &rc, ControlColors(h, dc, WM_CTLCOLORSCROLLBAR));
        Geometry g = Measure(h, st);
        bool v = Vertical(h);
        auto box = [&](int from, int size) {
            RECT r = v ? RECT{0, from, rc.right, from + size} : RECT{from, 0, from + size, rc.bottom};
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        };
        box(0, g.arrow);
        box(g.length - g.arrow, g.arrow);
        box(g.thumbStart, g.thumbSize);
        RECT first = v ? RECT{0, 0, rc.right, g.arrow} : RECT{0, 0, g.arrow, rc.bottom};
        RECT second = v ? RECT{0, g.length - g.arrow, rc.right, g.length} : RECT{g.length - g.arrow, 0, g.length, rc.bottom};
        DrawArrowGlyph(dc, first, v ? ArrowDirection::Up : ArrowDirection::Left);
        DrawArrowGlyph(dc, second, v ? ArrowDirection::Down : ArrowDirection::Right);
        EndPaint(h, &ps);
        return 0;
    }
    }
    return DefWindowProc(h, msg, w, l);
}

}  // namespace

// Only SB_CTL, a scroll bar control, is handled; other bars give 0 or FALSE.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (bar != SB_CTL) return 0;
    return int(SendMessage(hwnd, SBM_SETPOS, WPARAM(pos), redraw));
}
int GetScrollPos(HWND hwnd, int bar) { return bar == SB_CTL ? int(SendMessage(hwnd, SBM_GETPOS, 0, 0)) : 0; }
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    if (bar != SB_CTL) return FALSE;
    SendMessage(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, WPARAM(min), max);
    return TRUE;
}
BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    if (bar != SB_CTL) return FALSE;
    SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(min), reinterpret_cast<LPARAM>(max));
    return TRUE;
}

namespace detail {
void RegisterScrollBarClass() { RegisterControl("SCROLLBAR", ScrollProc); }
}  // namespace detail

}  // namespace platform::win
