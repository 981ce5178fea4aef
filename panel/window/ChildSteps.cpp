// The state machine of a child under the mouse: the hover, press, release and leave steps,
// radio rings and the linked image child.
#include <algorithm>

#include "panel/content/Content.h"
#include "panel/window/Repaint.h"
#include "panel/window/HoverTracker.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

namespace {

// These kinds keep their pressed state while the cursor is outside, so a drag or radio press
// survives leaving the window.
bool KeepsStateOutside(char kind) { return kind == kKindSlider || kind == kKindTrack || kind == kKindRadio; }

bool IsHorizontal(const CNTCHILD& c) { return c.resp.cx > c.resp.cy; }

void BringToTop(HWND hwnd) {
    if (hwnd) SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

// Without capture, mouse messages arrive only while the cursor is over the window, so inside is
// assumed. With capture, the point must lie in the client area and the window must be topmost
// there. A covering window counts as outside.
bool CContent::CursorInside(HWND hwnd, POINT client) const {
    if (!GetCapture()) return true;
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (client.x < rc.left || client.y < rc.top || client.x >= rc.right || client.y >= rc.bottom) return false;
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    return WindowFromPoint(screen) == hwnd;
}

// Skipped while the page hides the child. The linked image is shown only when showLinked is set
// and the state is nonzero; otherwise it is just repainted.
void CContent::RepaintChildImages(int index, bool showLinked) {
    CNTCHILD& c = m_children[index];
    if (HiddenByPage(c.hResp)) return;  // hidden windows are not painted
    ShowWindow(c.hImage, SW_SHOWNA);
    BringToTop(c.hResp);
    RepaintWindow(c.hImage);
    if (int l = LinkedImageChild(index); l >= 0) {
        if (showLinked && c.state != 0) ShowWindow(m_children[l].hImage, SW_SHOWNA);
        RepaintWindow(m_children[l].hImage);
    }
}

// Returns 1 only when the hover state is newly set; drags and re-presses still return 0.
int CContent::HoverStep(int index, HWND hwnd, POINT pt) {
    CNTCHILD& c = m_children[index];
    const char kind = c.kind();
    const bool inside = CursorInside(hwnd, pt);
    if (!inside && !KeepsStateOutside(kind)) return 0;
    MakeHoveredWindow(hwnd, inside);
    if (c.state & kCntDragging) {
        int p;
        if (kind == kKindSlider) {
            POINT inParent = pt;
            MapWindowPoints(hwnd, GetParent(hwnd), &inParent, 1);
            // For a slider, the point is mapped to the parent and measured from the track's
            // origin; a track uses its own client coordinates.
            p = IsHorizontal(c) ? inParent.x - c.resp.x : inParent.y - c.resp.y;
        } else {
            p = IsHorizontal(c) ? pt.x : pt.y;
        }
        p -= c.dragOffset;
        // Keeps the upper bound non-negative so std::clamp gets lo <= hi even when the thumb is
        // longer than the track. Example: track 200, thumb 20 gives 180, so p 250 becomes 180.
        int maxPixel = std::max(0, (IsHorizontal(c) ? c.resp.cx - c.image.cx : c.resp.cy - c.image.cy));
        SetSliderPixel(index, std::clamp(p, 0, maxPixel));
    } else if (inside && GetCapture() && !(c.state & (kCntHover | kCntPressed | kCntDragging))) {
        // A button held down re-enters its child.
        PressStep(index, hwnd, pt);
    }
    // A thumb dragged outside stays outside: it does not enter its child again.
    if (!inside || (c.state & kCntHover) || !ChildMoveIn(index, c.name)) return 0;
    c.state |= kCntHover;
    // Only hover animations with frames and no control object animate, starting at frame 1; others
    // just show their image.
    if (kind == kKindHoverAnim && c.frames > 0 && c.control.kind == kCntControlNone) {
        StartAnimation(index, 1);
    } else {
        ShowWindow(c.hImage, SW_SHOWNA);
        BringToTop(c.hResp);
        RepaintWindow(c.hImage);
    }
    return 1;
}

int CContent::PressStep(int index, HWND hwnd, POINT pt) {
    CNTCHILD& c = m_children[index];
    const char kind = c.kind();
    MakeHoveredWindow(hwnd, true);
    switch (kind) {
    case kKindSlider:
        c.state |= kCntDragging;
        // For a slider, the pressed window is the thumb itself, so the offset is the grab point
        // within it.
        c.dragOffset = IsHorizontal(c) ? pt.x : pt.y;
        SetCapture(hwnd);
        break;
    case kKindToggle: SetCapture(hwnd); break;
    case kKindRadio: {
        // Same bounded ring walk as SetChildChecked, but it clears each member's whole state and
        // hides its linked image.
        for (int j = c.ringLink, steps = 0; j != index && j >= 0 && j < m_count && steps < m_count;
             j = m_children[j].ringLink, ++steps) {
            CNTCHILD& m = m_children[j];
            if (int l = LinkedImageChild(j); l >= 0) ShowWindow(m_children[l].hImage, SW_HIDE);
            m.state = 0;
            ShowAndRepaint(m.hImage);
        }
        BringToTop(hwnd);
        c.state |= kCntChecked;
        SetCapture(hwnd);
        break;
    }
    // With pageStep 0 the thumb jumps to the click. Otherwise a click before the thumb pages down,
    // on it starts a drag, and past it pages up. Example: thumb at 40, length 20: a click at 30
    // pages down, 50 drags with offset 10, and 70 pages up.
    case kKindTrack: {
        const bool h = IsHorizontal(c);
        const int at = h ? pt.x : pt.y;
        int thumb = 0;
        if (c.hImage) {
            RECT r;
            GetWindowRect(c.hImage, &r);
            POINT o{r.left, r.top};
            ScreenToClient(hwnd, &o);
            thumb = h ? o.x : o.y;
        }
        const int thumbLength = h ? c.image.cx : c.image.cy;
        if (c.pageStep == 0) {
            SetSliderPixel(index, at);
        } else if (at < thumb) {
            SetSliderValue(index, c.position - c.pageStep);
        } else if (at < thumb + thumbLength) {
            c.state |= kCntDragging;
            c.dragOffset = at - thumb;
        } else {
            SetSliderValue(index, c.position + c.pageStep);
        }
        SetCapture(hwnd);
        break;
    }
    case kKindOnce:
        // Follows the imageLink chain, where 0 ends it. If a linked child has exactly two frames,
        // the press also checks this child.
        for (int j = c.imageLink, steps = 0; j > 0 && j < m_count && steps < m_count; j = m_children[j].imageLink, ++steps) {
            if (m_children[j].frames == 2) {
                c.state |= kCntChecked;
                SetCapture(hwnd);
                break;
            }
        }
        break;
    default: break;
    }
    // A repeated press, such as re-entry from HoverStep, changes nothing more and returns 0.
    if (c.state & kCntPressed) return 0;
    c.state |= kCntPressed;
    if (int l = LinkedImageChild(index); l >= 0) ShowAndRepaint(m_children[l].hImage);
    BringToTop(hwnd);
    SetCapture(hwnd);
    return 1;
}

int CContent::ReleaseStep(int index, HWND hwnd, POINT pt) {
    CNTCHILD& c = m_children[index];
    const char kind = c.kind();
    const bool inside = CursorInside(hwnd, pt);
    // Capture is released before the inside test's result is used. A release outside by a kind
    // that does not keep its state cancels the press, with no click call-back.
    ReleaseCapture();
    if (!inside && !KeepsStateOutside(kind)) {
        c.state &= uint16_t(~kCntPressed);
        RepaintChildImages(index, false);
        return 0;
    }
    MakeHoveredWindow(hwnd, inside);
    if (!(c.state & kCntPressed)) return 0;
    if (IsSliderKind(kind) && (c.state & kCntDragging)) {
        c.state &= uint16_t(~kCntDragging);
        // Ending a drag reports the final position through ChildChange.
        ChildChange(index, c.name, c.position);
    }
    if (kind == kKindToggle) c.state ^= kCntChecked;
    c.state &= uint16_t(~kCntPressed);
    RepaintChildImages(index, true);
    // The click call-back's result decides whether ChildMessage goes on to default handling.
    return ChildClick(index, c.name);
}

void CContent::LeaveStep(int index, HWND hwnd) {
    ForgetHoveredWindow(hwnd);
    CNTCHILD& c = m_children[index];
    const char kind = c.kind();
    // A slider that still holds capture ignores the leave, so a drag continues outside the window.
    if (IsSliderKind(kind) && GetCapture() == hwnd) return;
    // Nothing beyond the checked bit is set, so there is nothing to undo.
    if (!(c.state & ~kCntChecked)) return;
    // Slider, track and radio keep pressed and checked; other kinds keep only checked.
    c.state &= KeepsStateOutside(kind) ? uint16_t(kCntPressed | kCntChecked) : uint16_t(kCntChecked);
    // An unchecked once-kind restarts its timer instead. AnimationTick then plays it to the end
    // and hides it.
    if (kind == kKindOnce && !(c.state & kCntChecked)) {
        if (c.hImage) {
            SetTimer(c.hImage, kAnimationTimer, UINT(m_timerPeriod), nullptr);
            c.timerRunning = 1;
        }
        return;
    }
    if (kind == kKindHoverAnim && c.control.kind == kCntControlNone) StopAnimation(index);
    if (!c.insideImage) ShowWindow(c.hImage, SW_SHOWNA);
    RepaintWindow(c.hImage);
    if (int l = LinkedImageChild(index); l >= 0) RepaintWindow(m_children[l].hImage);
    ChildMoveOut(index, c.name);
}

}  // namespace panel
