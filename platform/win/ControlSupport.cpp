// Helpers the control implementations share: list scroll bars, sorting order, glyphs.
#include <algorithm>
#include <cctype>

#include "platform/win/ControlSupport.h"
#include "platform/win/Controls.h"

namespace platform::win::detail {

// A vertical bar along the owner's right edge is made only once the content exceeds one page, then
// kept and reused. Its range runs from 0 to total - page and its position is top: 30 items with 10
// visible give 0..20. Showing or hiding it repaints the owner. Returns the bar, or null when none
// was made.
HWND SyncListScrollBar(HWND owner, HWND bar, int total, int page, int top) {
    bool need = total > page;
    RECT rc;
    GetClientRect(owner, &rc);
    if (!bar && !need) return nullptr;
    if (!bar)
        bar = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | SBS_VERT, rc.right - kScrollBarWidth, 0, kScrollBarWidth,
                             rc.bottom, owner, nullptr, nullptr, nullptr);
    if (!bar) return nullptr;
    MoveWindow(bar, rc.right - kScrollBarWidth, 0, kScrollBarWidth, rc.bottom, FALSE);
    SendMessage(bar, SBM_SETRANGE, 0, std::max(0, total - page));
    SendMessage(bar, SBM_SETPOS, WPARAM(top), TRUE);
    bool shown = BarShown(bar);
    if (need != shown) {
        ShowWindow(bar, need ? SW_SHOWNA : SW_HIDE);
        InvalidateRect(owner, nullptr, TRUE);
    }
    return bar;
}

// Turns a scroll request into a new top index: page moves keep one row of overlap, at least one
// row, and thumb moves take the position from the high word. With 30 items, 10 visible and top 25,
// SB_PAGEDOWN asks for 34 and is clamped to 20.
int ScrollListTo(WPARAM request, int top, int page, int total) {
    int maxTop = std::max(0, total - page);
    int to = top;
    switch (LOWORD(request)) {
    case SB_LINEUP: to = top - 1; break;
    case SB_LINEDOWN: to = top + 1; break;
    case SB_PAGEUP: to = top - std::max(1, page - 1); break;
    case SB_PAGEDOWN: to = top + std::max(1, page - 1); break;
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = maxTop; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        to = HIWORD(request);
        break;
    default: break;
    }
    return std::clamp(to, 0, maxTop);
}

// Compares byte by byte after lowering each one through unsigned char; when one string is a prefix
// of the other, the shorter sorts first, so "abc" comes before "ABCD".
int CompareNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int x = std::tolower(uint8_t(a[i])), y = std::tolower(uint8_t(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

// Four one-pixel strips around the rectangle's centre, shrinking by one pixel at each end per
// step: 7, 5, 3 and 1 pixels long, so the point faces the named direction.
void DrawArrowGlyph(HDC dc, const RECT& r, ArrowDirection direction) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    HBRUSH b = GetSysColorBrush(COLOR_BTNTEXT);
    for (int k = 0; k < 4; ++k) {
        RECT line;
        switch (direction) {
        case ArrowDirection::Down: line = {cx - 3 + k, cy - 2 + k, cx + 4 - k, cy - 1 + k}; break;
        case ArrowDirection::Up: line = {cx - 3 + k, cy + 1 - k, cx + 4 - k, cy + 2 - k}; break;
        case ArrowDirection::Right: line = {cx - 2 + k, cy - 3 + k, cx - 1 + k, cy + 4 - k}; break;
        case ArrowDirection::Left: line = {cx + 1 - k, cy - 3 + k, cx + 2 - k, cy + 4 - k}; break;
        }
        FillRect(dc, &line, b);
    }
}

}  // namespace platform::win::detail
