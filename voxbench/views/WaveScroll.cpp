// The overview scroll bar's window: its operations, mouse, paging timer and painting.
#include "voxbench/views/WaveScroll.h"

#include <algorithm>

#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "voxbench/views/ScrollGeometry.h"
#include "voxbench/views/ScrollPicture.h"
#include "voxbench/views/ViewMessages.h"
#include "voxbench/views/ViewRecord.h"
#include "voxbench/views/WaveFormView.h"

namespace voxbench::views {

using namespace platform::win;

namespace {

// Paging timer id: first repeat 500 ms after a press beside the thumb, then every 200 ms while the
// button stays down.
constexpr UINT_PTR kPagingTimer = 1;
constexpr UINT kPagingFirstMs = 500;
constexpr UINT kPagingRepeatMs = 200;

WaveScrollRecord* Record(HWND h) {
    if (!h || GetClassNameString(h) != kWaveScrollClass) return nullptr;
    return ViewRecordOf<WaveScrollRecord>(h);
}

int Width(const WaveScrollRecord& r) { return r.back.width(); }

// Position changes recompute the thumb from the position; drags pass false because their thumb is
// already set and the position was derived from it. Hit zones follow either way, and redraw paints
// at once.
void Refresh(HWND h, WaveScrollRecord& r, bool thumbFromPosition, bool redraw) {
    if (thumbFromPosition) ThumbFromPosition(r, Width(r));
    StoreHitZones(r);
    r.dirty = 1;
    InvalidateRect(h, nullptr, FALSE);
    if (redraw) UpdateWindow(h);
}

// Edge commands need kNotifyEdges and all others kNotifyMoves; the parent gets the command and a
// pointer to this record.
void Report(HWND h, WaveScrollRecord& r, int command) {
    const bool edge = command == kScrollLeftEdge || command == kScrollRightEdge;
    if (!(r.notifyFlags & (edge ? kNotifyEdges : kNotifyMoves))) return;
    if (HWND parent = GetParent(h)) SendMessage(parent, kMsgScroll, WPARAM(command), reinterpret_cast<LPARAM>(&r));
}

// Applies a paging or jump command; true when the position moved.
bool Command(WaveScrollRecord& r, int command) {
    const int32_t before = r.position;
    switch (command) {
    case kScrollPageLeft:
        r.position = HoldPosition(r, int64_t(r.position) - r.page);
        break;
    case kScrollPageRight:
        r.position = HoldPosition(r, int64_t(r.position) + r.page);
        break;
    case kScrollLeft:
        r.position = r.rangeMin;
        break;
    case kScrollRight:
        // The last page ends at rangeMax: range 0 to 10000 with page 2000 asks for position 8000.
        r.position = HoldPosition(r, int64_t(r.rangeMax) - r.page);
        break;
    default:
        return false;
    }
    return r.position != before;
}

void Page(HWND h, WaveScrollRecord& r, int command) {
    // Refreshed and reported even when Command leaves the position unchanged.
    Command(r, command);
    Refresh(h, r, true, true);
    Report(h, r, command);
}

void Drag(HWND h, WaveScrollRecord& r, int x) {
    const int width = Width(r);
    const int left = r.thumbX, right = r.thumbX + r.thumbWidth;
    switch (r.dragZone) {
    // Beside the thumb every move pages again, in the direction of the press.
    case kZoneBeforeThumb:
    case kZoneAfterThumb:
        Page(h, r, r.dragZone == kZoneBeforeThumb ? kScrollPageLeft : kScrollPageRight);
        return;
    case kZoneLeftHandle: {
        // The right edge stays put and the thumb keeps at least kThumbMinWidth, so position and
        // page both follow.
        const int l = std::clamp(x + r.dragOffset, 0, std::max(right - kThumbMinWidth, 0));
        r.thumbX = l;
        r.thumbWidth = right - l;
        PositionAndPageFromThumb(r, width);
        break;
    }
    case kZoneThumb:
        // The whole thumb moves, held within the bar; only the position changes.
        r.thumbX = std::clamp(x + r.dragOffset, 0, std::max(width - r.thumbWidth, 0));
        PositionFromThumb(r, width);
        break;
    case kZoneRightHandle: {
        // The left edge stays put; the right one lies between left plus the minimum width and the
        // bar's width.
        const int rr = std::clamp(x + r.dragOffset, std::min(left + kThumbMinWidth, width), width);
        r.thumbWidth = rr - left;
        PositionAndPageFromThumb(r, width);
        break;
    }
    default:
        return;
    }
    Refresh(h, r, false, true);
    // Handle drags pass their zone value as the command, which Report compares with the edge
    // commands.
    Report(h, r, r.dragZone == kZoneThumb ? kScrollThumbMoved : r.dragZone);
}

void Paint(HWND h, WaveScrollRecord& r) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    // The picture is rebuilt only when dirty; DrawScrollBar returning false gives the dark fill.
    if (r.dirty) {
        r.picture.reset(r.back.width(), r.back.height());
        if (DrawScrollBar(r.picture, r))
            r.back.Draw(r.picture, r.palette);
        else
            r.back.FillColour(kDarkFill);
        r.dirty = 0;
    }
    r.back.CopyTo(dc);
    EndPaint(h, &ps);
}

// No range means no thumb to press or drag.
bool Empty(const WaveScrollRecord& r) { return r.rangeMax <= r.rangeMin; }

LRESULT WaveScrollProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    WaveScrollRecord* r = ViewRecordOf<WaveScrollRecord>(h);
    switch (msg) {
    case WM_CREATE: {
        r = CreateViewRecord<WaveScrollRecord>(h);
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(l);
        // The creation parameter becomes the bar's identifier; without a CREATESTRUCT it is 0.
        r->identifier = cs ? int32_t(reinterpret_cast<intptr_t>(cs->lpCreateParams)) : 0;
        BuildScrollPalette(r->palette, r->colour);
        r->back.Create(h);
        ThumbFromPosition(*r, Width(*r));
        StoreHitZones(*r);
        return 0;
    }
    case WM_NCDESTROY:
        KillTimer(h, kPagingTimer);
        FreeViewRecord<WaveScrollRecord>(h);
        return DefWindowProc(h, msg, w, l);
    }
    if (!r) return DefWindowProc(h, msg, w, l);
    const int x = GET_X_LPARAM(l);
    switch (msg) {
    case WM_SIZE:
        // Minimised sizes are ignored; other sizes resize the back buffer and recompute the thumb
        // without painting now.
        if (w == SIZE_MINIMIZED) return 0;
        r->back.OnSize(h, w);
        Refresh(h, *r, true, false);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(h, *r);
        return 0;
    case WM_SETCURSOR: {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(h, &p);
        // The sizing cursor shows over either handle, the arrow elsewhere and over an empty bar.
        const int zone = Empty(*r) ? kZoneNone : HitZone(*r, p.x);
        const bool sizing = zone == kZoneLeftHandle || zone == kZoneRightHandle;
        SetCursor(LoadCursor(nullptr, sizing ? IDC_SIZEWE : IDC_ARROW));
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        if (Empty(*r)) return 0;
        const int zone = HitZone(*r, x);
        SetCapture(h);
        r->dragZone = zone;
        r->lastX = x;
        // The offset from the pointer to the grabbed edge lets Drag place that edge at x +
        // dragOffset without a jump.
        r->dragOffset = zone == kZoneLeftHandle || zone == kZoneThumb ? r->thumbLeft - x
                        : zone == kZoneRightHandle                  ? r->thumbRight - x
                                                                    : 0;
        // A press beside the thumb pages at once and arms the paging timer.
        if (zone == kZoneBeforeThumb || zone == kZoneAfterThumb) {
            Page(h, *r, zone == kZoneBeforeThumb ? kScrollPageLeft : kScrollPageRight);
            SetTimer(h, kPagingTimer, kPagingFirstMs, nullptr);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        // An unchanged x is skipped, so repeated moves at one spot do not page again.
        if (GetCapture() != h || r->dragZone == kZoneNone || x == r->lastX) return 0;
        r->lastX = x;
        Drag(h, *r, x);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == h) ReleaseCapture();
        r->dragZone = kZoneNone;
        KillTimer(h, kPagingTimer);
        return 0;
    case WM_CAPTURECHANGED:
        // Losing capture ends the drag and stops paging just as a button release does.
        r->dragZone = kZoneNone;
        KillTimer(h, kPagingTimer);
        return 0;
    case WM_TIMER: {
        if (w != kPagingTimer) return 0;
        // One-shot timer: it is set again at 200 ms only while the press began beside the thumb.
        KillTimer(h, kPagingTimer);
        if (r->dragZone != kZoneBeforeThumb && r->dragZone != kZoneAfterThumb) return 0;
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(h, &p);
        // Paging goes on while the pointer lies beside the thumb.
        if (p.x > r->thumbLeft && p.x < r->thumbRight) return 0;
        Page(h, *r, r->dragZone == kZoneBeforeThumb ? kScrollPageLeft : kScrollPageRight);
        SetTimer(h, kPagingTimer, kPagingRepeatMs, nullptr);
        return 0;
    }
    }
    return DefWindowProc(h, msg, w, l);
}

}  // namespace

BOOL RegisterWaveScrollClass(HINSTANCE instance) {
    WNDCLASS existing;
    // An existing registration counts as success.
    if (GetClassInfo(instance, kWaveScrollClass, &existing)) return TRUE;
    WNDCLASS wc{};
    wc.style = 0;
    wc.lpfnWndProc = WaveScrollProc;
    wc.cbWndExtra = kViewRecordBytes;
    wc.hInstance = instance;
    wc.lpszClassName = kWaveScrollClass;
    return RegisterClass(wc) ? TRUE : FALSE;
}

WaveScrollRecord* GetWaveScroll(HWND bar) { return Record(bar); }

void SetScrollRange(HWND h, int32_t minimum, int32_t maximum, int redraw) {
    WaveScrollRecord* r = Record(h);
    if (!r) return;
    r->rangeMin = minimum;
    // A maximum below the minimum becomes the minimum, and the position is held in the new range.
    r->rangeMax = std::max(maximum, minimum);
    r->position = HoldPosition(*r, r->position);
    Refresh(h, *r, true, redraw);
}

void SetScrollPosition(HWND h, int32_t position, int redraw) {
    WaveScrollRecord* r = Record(h);
    if (!r) return;
    r->position = HoldPosition(*r, position);
    Refresh(h, *r, true, redraw);
}

void SetScrollPage(HWND h, int32_t page, int redraw) {
    WaveScrollRecord* r = Record(h);
    if (!r) return;
    // Negative pages become 0.
    r->page = std::max(page, 0);
    Refresh(h, *r, true, redraw);
}

void SetNotifyFlags(HWND h, uint32_t flags) {
    if (WaveScrollRecord* r = Record(h)) r->notifyFlags = flags;
}

namespace {
void Step(HWND h, int direction) {
    WaveScrollRecord* r = Record(h);
    if (!r) return;
    const int32_t before = r->position;
    // One step is an eighth of a page, at least 1: page 2000 steps 250, page 5 steps 1; only a
    // real move is reported.
    r->position = HoldPosition(*r, int64_t(r->position) + direction * std::max(r->page / 8, 1));
    Refresh(h, *r, true, true);
    if (r->position != before) Report(h, *r, kScrollThumbMoved);
}
}  // namespace

void StepLeft(HWND h) { Step(h, -1); }
void StepRight(HWND h) { Step(h, +1); }

void CenterOn(HWND h, int32_t sample) {
    WaveScrollRecord* r = Record(h);
    if (!r) return;
    // Sample 5000 with page 2000 asks for position 4000 before HoldPosition; the move is reported
    // even when nothing changed.
    r->position = HoldPosition(*r, int64_t(sample) - r->page / 2);
    Refresh(h, *r, true, true);
    Report(h, *r, kScrollThumbMoved);
}

void ScrollCommand(HWND h, int command) {
    WaveScrollRecord* r = Record(h);
    if (!r) return;
    // Only the four paging and jump commands are accepted; anything else is ignored.
    if (command != kScrollPageLeft && command != kScrollPageRight && command != kScrollLeft &&
        command != kScrollRight)
        return;
    Page(h, *r, command);
}

}  // namespace voxbench::views
