// What a response window does with focus, key, mouse, drop and leave messages: the
// call-backs first, then the child's steps.
#include "panel/content/Content.h"
#include "panel/window/HoverTracker.h"
#include "platform/win/Drop.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

namespace {
// PointOf keeps full int coordinates for the steps, while X and Y narrow them to short for the
// call-backs.
POINT PointOf(LPARAM l) { return {GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }
short X(LPARAM l) { return short(GET_X_LPARAM(l)); }
short Y(LPARAM l) { return short(GET_Y_LPARAM(l)); }
}  // namespace

// Does nothing when there is no tooltip or it has been destroyed. Otherwise it rebuilds the
// message as a MSG so the tooltip sees the same mouse traffic as the child.
void CContent::RelayToTooltip(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (!m_tooltip || !IsWindow(m_tooltip)) return;
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = w;
    m.lParam = l;
    SendMessage(m_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

// Follows one rule throughout: a call-back returning nonzero lets the child's own step, the
// tooltip relay and DefWindowProc run. Zero swallows the message and returns 1. An unknown index
// goes straight to DefWindowProc, and any message not listed goes to ControlMessage.
LRESULT CContent::ChildMessage(int index, HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    CNTCHILD* c = GetChild(index);
    if (!c) return DefWindowProc(hwnd, msg, w, l);
    const char* name = c->name;
    auto relayAndDefault = [&] {
        RelayToTooltip(hwnd, msg, w, l);
        return DefWindowProc(hwnd, msg, w, l);
    };
    // Right and middle buttons: call-backs only (button 3 right, 2 middle).
    auto otherButton = [&](short button, bool down) -> LRESULT {
        int r = down ? ChildMouseDown(index, name, UINT(w), button, X(l), Y(l))
                     : ChildMouseUp(index, name, UINT(w), button, X(l), Y(l));
        return r ? relayAndDefault() : 1;
    };
    auto otherDouble = [&](short button) -> LRESULT {
        // When double clicks are disabled for the child, a right or middle double click is
        // reported as a second button down.
        if (c->dblClick) return ChildDblClick(index, name, UINT(w), button, X(l), Y(l)) ? relayAndDefault() : 1;
        return otherButton(button, true);
    };
    switch (msg) {
    case WM_SETFOCUS:
        ChildFocus(index, name, UINT(w));
        return DefWindowProc(hwnd, msg, w, l);
    case WM_KILLFOCUS:
        ChildKillFocus(index, name, UINT(w));
        return DefWindowProc(hwnd, msg, w, l);
    case WM_KEYDOWN:
        return ChildKeyDown(index, name, int(w), long(l)) ? DefWindowProc(hwnd, msg, w, l) : 1;
    case WM_MOUSEMOVE:
        // The hover step runs only if the call-back allows it, but the relay and default handling
        // always run for moves.
        if (ChildMouseMove(index, name, UINT(w), X(l), Y(l))) HoverStep(index, hwnd, PointOf(l));
        return relayAndDefault();
    case WM_LBUTTONDBLCLK:
        if (c->dblClick) return ChildDblClick(index, name, UINT(w), 1, X(l), Y(l)) ? relayAndDefault() : 1;
        // Without dblClick the double click falls through and counts as a plain left press, so the
        // press step still runs.
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        // The && short-circuits, so PressStep is skipped when the call-back refuses. Both must
        // return nonzero for default handling; otherwise 1 is returned.
        if (ChildMouseDown(index, name, UINT(w), 1, X(l), Y(l)) && PressStep(index, hwnd, PointOf(l)))
            return relayAndDefault();
        return 1;
    case WM_LBUTTONUP:
        if (ChildMouseUp(index, name, UINT(w), 1, X(l), Y(l)) && ReleaseStep(index, hwnd, PointOf(l)))
            return relayAndDefault();
        return 1;
    case WM_RBUTTONDOWN: return otherButton(3, true);
    case WM_RBUTTONUP: return otherButton(3, false);
    case WM_RBUTTONDBLCLK: return otherDouble(3);
    case WM_MBUTTONDOWN: return otherButton(2, true);
    case WM_MBUTTONUP: return otherButton(2, false);
    case WM_MBUTTONDBLCLK: return otherDouble(2);
    case WM_DROPFILES:
        return ChildDrop(index, reinterpret_cast<HDROP>(w)) ? DefWindowProc(hwnd, msg, w, l) : 1;
    case WM_MOUSELEAVE:
        LeaveStep(index, hwnd);
        return DefWindowProc(hwnd, msg, w, l);
    default: return ControlMessage(index, hwnd, msg, w, l);
    }
}

// Handles input on the panel itself rather than on a child. Button codes here are 1 left, 2 right
// and 16 middle, unlike ChildMessage's 3 and 2. Capture is taken on every down and released on
// every up, and Click follows every MouseUp wherever the cursor is.
void CContent::PanelInput(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_KEYDOWN: KeyDown(int(w), long(l)); break;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off before comparing. This lets Alt-key
        // menu activation reach KeyDown as SC_KEYMENU.
        if ((w & 0xFFF0) == SC_KEYMENU) KeyDown(SC_KEYMENU, long(l));
        break;
    case WM_MOUSEMOVE:
        MouseMove(short(w), X(l), Y(l));
        RelayToTooltip(hwnd, msg, w, l);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        SetCapture(hwnd);
        MouseDown(msg == WM_LBUTTONDOWN ? 1 : msg == WM_RBUTTONDOWN ? 2 : 16, X(l), Y(l));
        RelayToTooltip(hwnd, msg, w, l);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        ReleaseCapture();
        MouseUp(msg == WM_LBUTTONUP ? 1 : msg == WM_RBUTTONUP ? 2 : 16, X(l), Y(l));
        Click();
        RelayToTooltip(hwnd, msg, w, l);
        break;
    default: break;
    }
}

}  // namespace panel
