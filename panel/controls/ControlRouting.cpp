// Messages a response window passes to the control in its child: commands, notices,
// control colours and scrolls.
#include "panel/content/Content.h"
#include "panel/window/Repaint.h"
#include "panel/controls/CntWndControl.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

namespace {
constexpr unsigned short kFocusGain[] = {4, 0x100};  // EN_SETFOCUS, CBN/LBN set-focus
constexpr unsigned short kFocusLoss[] = {5, 0x200};
constexpr int kNotifySetFocus = -7;
constexpr int kNotifyKillFocus = -8;

bool OneOf(unsigned short code, const unsigned short (&codes)[2]) { return code == codes[0] || code == codes[1]; }
}  // namespace

// Finds the child's control object and its owner; kinds 1 to 6 count as real controls. Each branch
// ends with the owner's answer when there is an owner, else DefWindowProc.
LRESULT CContent::ControlMessage(int index, HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    CNTCHILD* c = GetChild(index);
    auto* owned = c ? dynamic_cast<COwnedControl*>(c->control.object) : nullptr;
    CCntControlInterface* owner = owned ? owned->Owner() : nullptr;
    const int kind = c ? c->control.kind : kCntControlNone;
    const bool real = kind >= 1 && kind <= 6;
    switch (msg) {
    case WM_COMMAND: {
        const auto code = static_cast<unsigned short>(HIWORD(w));
        // Gaining the focus on a hover-animation child shows its image window without activating
        // it and starts the animation timer at the panel's period.
        if (real && OneOf(code, kFocusGain) && c->kind() == kKindHoverAnim) {
            ShowWindow(c->hImage, SW_SHOWNA);
            if (c->hImage) {
                SetTimer(c->hImage, kAnimationTimer, UINT(m_timerPeriod), nullptr);
                c->timerRunning = 1;
            }
            if (owned) owned->RepaintNow(false);
        } else if (real && OneOf(code, kFocusLoss)) {
            if (kind == kCntControlDropDown && owned) owned->FocusLost();
            if (c->kind() == kKindHoverAnim) {
                if (c->hImage) KillTimer(c->hImage, kAnimationTimer);
                c->timerRunning = 0;
                if (c->insideImage) {
                    c->currentFrame() = 0;
                    RepaintWindow(c->hImage);
                } else {
                    ShowWindow(c->hImage, SW_HIDE);
                }
            }
            if (owned) owned->RepaintNow(false);
        }
        // The owner's return value becomes the message result; the notification code comes from
        // the high word, the control id from the low word.
        if (owner) return owner->OnCntCommand(&c->control, code, static_cast<unsigned short>(LOWORD(w)),
                                              reinterpret_cast<HWND>(l));
        return DefWindowProc(hwnd, msg, w, l);
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(l);
        // A plain control is repainted with erase on its set-focus notice, and on kill-focus only
        // when the focus has left the response window.
        if (kind == kCntControlPlain && header && owned) {
            const int code = int(header->code);
            if (code == kNotifySetFocus || (code == kNotifyKillFocus && GetFocus() != hwnd)) owned->RepaintNow(true);
        }
        if (owner) return owner->OnCntNotify(&c->control, int(w), header);
        return DefWindowProc(hwnd, msg, w, l);
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        // Real kinds take the wrapper's brush. Other kinds fall through and, like buttons and
        // scroll bars, go to the owner's OnCntMisc.
        if (real) {
            if (auto* wnd = dynamic_cast<CCntWndControl*>(owned))
                return reinterpret_cast<LRESULT>(wnd->ControlColor(*this, index, reinterpret_cast<HDC>(w)));
            return DefWindowProc(hwnd, msg, w, l);
        }
        [[fallthrough]];
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (owner) return owner->OnCntMisc(&c->control, msg, w, l);
        return DefWindowProc(hwnd, msg, w, l);
    default: return DefWindowProc(hwnd, msg, w, l);
    }
}

// Refuses an index past the children, a negative index with backgrounds, a child that already
// holds a control and a background request without a window. A negative index gives an unbound
// wrapper that is not stored and belongs to the caller.
CCntWndControl* CContent::AttachControl(int index, HWND control, BOOL withBackground, CCntControlInterface* owner) {
    if (index >= m_count) return nullptr;
    if (index < 0) return withBackground ? nullptr : new CCntWndControl(nullptr, owner, control);
    CNTCHILD& c = m_children[index];
    if (c.control.kind != kCntControlNone) return nullptr;
    if (withBackground && !control) return nullptr;
    auto* wrapper = new CCntWndControl(&c, owner, control);
    c.control.kind = withBackground ? kCntControlBackground : kCntControlPlain;
    c.control.object = wrapper;
    // Backgrounds are taken only after the wrapper is stored in the child.
    if (withBackground) wrapper->TakeChildBackgrounds(*this, index);
    return wrapper;
}

}  // namespace panel
