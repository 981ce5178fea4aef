/*
 * Implements the bitmap button window class. The procedure creates a ButtonRecord on WM_CREATE,
 * keeps it in the window's first extra slot and deletes it on WM_DESTROY. Mouse messages and a
 * hover timer choose one of four looks, and painting copies that look's frame from the shared
 * picture strip. A press captures the mouse, and the release sends WM_COMMAND to the parent only
 * if the press began on the enabled button and the release also lies on it. The exported functions
 * find the record through RecordOf, which checks the class name, so they do nothing for other
 * windows.
 */
#include "voxbench/window/BitmapButton.h"


#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "voxbench/window/TooltipRelay.h"

namespace voxbench::window {

using namespace platform::win;

namespace {

struct ButtonRecord {
    HWND window = nullptr;
    HBITMAP picture = nullptr;  // not owned
    // width is the number of columns copied and frameWidth the step between frames in the strip;
    // the layout passes 29 and 30.
    int imageIndex = 0, width = 0, frameWidth = 0;
    int look = kLookDisabled;
    // The low word of the creation parameter becomes the WM_COMMAND identifier.
    WORD identifier = 0;
    bool polling = false;
    bool pressed = false;
    // A new button starts disabled with look 0, so it neither polls nor clicks until EnableButton
    // turns it on.
    bool disabled = true;
};

// Checks the class name before reading the slot, so a foreign window gives null.
ButtonRecord* RecordOf(HWND h) {
    if (!h || GetClassNameString(h) != kButtonClass) return nullptr;
    return reinterpret_cast<ButtonRecord*>(GetWindowLongPtr(h, 0));
}

void SetLook(ButtonRecord* r, int look, bool repaintAlways = false) {
    if (r->look == look && !repaintAlways) return;
    r->look = look;
    InvalidateRect(r->window, nullptr, FALSE);
}

void StartPolling(ButtonRecord* r) {
    if (r->polling) return;
    // polling becomes true only if SetTimer succeeds, so a failed start leaves it false and the
    // next mouse move tries again.
    r->polling = SetTimer(r->window, kHoverTimer, kHoverPeriodMs, nullptr) != 0;
}

void StopPolling(ButtonRecord* r) {
    if (!r->polling) return;
    KillTimer(r->window, kHoverTimer);
    r->polling = false;
}

// The pointer lies on the button: inside its rectangle and the window under it is the
// button itself (not another window covering it).
bool PointerOnButton(HWND h) {
    RECT rc;
    POINT p;
    if (!GetWindowRect(h, &rc) || !GetCursorPos(&p)) return false;
    return PtInRect(&rc, p) && WindowFromPoint(p) == h;
}

// Unpressed, the button shows hover while the pointer is on it; when the pointer leaves, it
// returns to normal and polling stops. Pressed, it shows the pressed look over the button and
// hover off it, and polling goes on until release.
void PollHover(ButtonRecord* r) {
    if (r->disabled) {
        StopPolling(r);
        return;
    }
    const bool on = PointerOnButton(r->window);
    if (!r->pressed) {
        if (on) {
            SetLook(r, kLookHover);
        } else if (r->look != kLookNormal) {
            SetLook(r, kLookNormal, true);
            StopPolling(r);
        }
    } else if (on) {
        SetLook(r, kLookPressed);
    } else if (r->look != kLookNormal) {
        SetLook(r, kLookHover);
    }
}

void Paint(HWND h, ButtonRecord* r) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    BITMAP bm;
    if (r->picture && GetObject(r->picture, sizeof bm, &bm)) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, r->picture);
        // For example, the hover look (2) of image 2 with 30-pixel frames starts at (2 + 8) x 30 =
        // 300.
        const int x = (r->look + 4 * r->imageIndex) * r->frameWidth;
        // Copies `width` columns at the bitmap's full height to the top-left corner.
        BitBlt(dc, 0, 0, r->width, bm.bmHeight, mem, x, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    EndPaint(h, &ps);
}

}  // namespace

LRESULT BitmapButtonProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // The record is null before WM_CREATE and after WM_DESTROY, so each case checks r.
    ButtonRecord* r = reinterpret_cast<ButtonRecord*>(GetWindowLongPtr(h, 0));
    switch (msg) {
        case WM_CREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(l);
            r = new ButtonRecord;
            r->window = h;
            r->identifier = LOWORD(reinterpret_cast<uintptr_t>(cs->lpCreateParams));
            SetWindowLongPtr(h, 0, reinterpret_cast<LONG_PTR>(r));
            return 0;
        }
        case WM_DESTROY:
            if (r) {
                StopPolling(r);
                // Clears the slot before deleting, so any later message finds null and not a freed
                // record.
                SetWindowLongPtr(h, 0, 0);
                delete r;
            }
            return 0;
        case WM_TIMER:
            // Timers with other ids fall through to DefWindowProc.
            if (r && w == kHoverTimer) {
                PollHover(r);
                return 0;
            }
            break;
        case WM_MOUSEMOVE:
            if (r && !r->disabled) {
                StartPolling(r);
                // While the left button is held, the look is left alone so the pressed look stays;
                // the timer updates it instead.
                if (!(w & MK_LBUTTON) && r->look != kLookHover) SetLook(r, kLookHover);
            }
            RelayToTooltip(h, msg, w, l);
            return 0;
        case WM_LBUTTONDOWN:
            SetCapture(h);
            if (r && !r->disabled) {
                r->pressed = true;
                SetLook(r, kLookPressed);
            }
            RelayToTooltip(h, msg, w, l);
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == h) ReleaseCapture();
            if (r && !r->disabled) {
                // A press that began elsewhere and ended here sends no command.
                const bool wasPressed = r->pressed;
                r->pressed = false;
                SetLook(r, kLookHover);
                StartPolling(r);
                POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                // lParam holds client coordinates, signed while captured; they become screen
                // coordinates to test against the window rectangle and WindowFromPoint.
                ClientToScreen(h, &p);
                RECT rc;
                GetWindowRect(h, &rc);
                if (wasPressed && PtInRect(&rc, p) && WindowFromPoint(p) == h)
                    SendMessage(GetParent(h), WM_COMMAND, MAKEWPARAM(r->identifier, 0), reinterpret_cast<LPARAM>(h));
            }
            RelayToTooltip(h, msg, w, l);
            return 0;
        case WM_ERASEBKGND:
            // While a picture is set, erasing is skipped and the paint's copy covers the area.
            if (r && r->picture) return 1;
            break;
        case WM_PAINT:
            if (r && r->picture) {
                Paint(h, r);
                return 0;
            }
            break;
        default: break;
    }
    return DefWindowProc(h, msg, w, l);
}

void SetButtonImage(HWND button, HBITMAP picture, int imageIndex, int width, int frameWidth) {
    if (ButtonRecord* r = RecordOf(button)) {
        r->picture = picture;
        r->imageIndex = imageIndex;
        r->width = width;
        r->frameWidth = frameWidth;
    }
}

void EnableButton(HWND button, bool enable) {
    ButtonRecord* r = RecordOf(button);
    // The call does nothing when the state would not change.
    if (!r || r->disabled == !enable) return;
    r->disabled = !enable;
    if (enable) {
        // Enabling shows the normal look even with the pointer over the button; hover comes with
        // the next mouse move.
        r->look = kLookNormal;
    } else {
        r->look = kLookDisabled;
        r->pressed = false;
        StopPolling(r);
    }
    InvalidateRect(button, nullptr, FALSE);
    // Paints at once rather than waiting for the next paint message.
    UpdateWindow(button);
}

int GetButtonLook(HWND button) {
    const ButtonRecord* r = RecordOf(button);
    return r ? r->look : kLookDisabled;
}

bool IsButtonEnabled(HWND button) {
    const ButtonRecord* r = RecordOf(button);
    return r && !r->disabled;
}

bool IsButtonPolling(HWND button) {
    const ButtonRecord* r = RecordOf(button);
    return r && r->polling;
}

}  // namespace voxbench::window
