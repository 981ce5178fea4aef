// The panel window's and the response windows' procedures: what the loader and the
// painting need (user data, paint from the background, destroy). Input handling joins here.
#include "panel/content/CntWindowTag.h"
#include "panel/content/Content.h"
#include "panel/window/HoverTracker.h"
#include "platform/win/Cursor.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

// A panel with an m_prevProc goes to that procedure. Otherwise, classes registered under the
// content instance with at least DLGWINDOWEXTRA extra bytes go to DefDlgProc, and all others to
// DefWindowProc.
static LRESULT PassOn(CContent* content, HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (content && content->m_prevProc) return CallWindowProc(content->m_prevProc, hwnd, msg, w, l);
    WNDCLASS wc;
    char cls[64];
    GetClassName(hwnd, cls, sizeof cls);
    if (GetClassInfo(ContentInstance(), cls, &wc) && wc.cbWndExtra >= DLGWINDOWEXTRA)
        return DefDlgProc(hwnd, msg, w, l);
    return DefWindowProc(hwnd, msg, w, l);
}

LRESULT CContent::PanelProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    // The panel's user data holds its CContent. Until that is set, messages go straight to the
    // default handling.
    auto* content = reinterpret_cast<CContent*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (!content) return PassOn(nullptr, hwnd, msg, w, l);
    // A nonzero BeforeProc skips everything below, including the WM_DESTROY bookkeeping.
    if (content->BeforeProc(hwnd, msg, w, l)) return PassOn(content, hwnd, msg, w, l);
    switch (msg) {
    case WM_DESTROY:
        // The handles are only cleared here, not deleted, so the content stops using a window that
        // is going away.
        content->m_hwnd = nullptr;
        content->m_region = nullptr;
        return PassOn(content, hwnd, msg, w, l);
    case WM_PAINT:
        // Only the invalid rectangle is copied, from the same coordinates in the background, so
        // background pixel (x, y) lands at client (x, y). The old bitmap is selected back before
        // DeleteDC.
        if (content->m_background) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, content->m_background);
            const RECT& r = ps.rcPaint;
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, r.left, r.top, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
            EndPaint(hwnd, &ps);
            return 0;
        }
        return PassOn(content, hwnd, msg, w, l);
    case WM_ERASEBKGND:
        // Nothing is erased, so the class's white brush does not show before the background is
        // painted.
        return 0;
    default:
        // PanelInput sees every other message, but its result is not used: the message still goes
        // on to PassOn.
        content->PanelInput(hwnd, msg, w, l);
        return PassOn(content, hwnd, msg, w, l);
    }
}

LRESULT CContent::ResponseProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    CntWindowTag* tag = ChildWindowTag(hwnd);
    // An untagged window gets default handling for its creation messages, so creation goes ahead.
    // Other messages get 1 without any handling.
    if (!tag) return msg == WM_NCCREATE || msg == WM_CREATE ? DefWindowProc(hwnd, msg, w, l) : 1;
    CContent* content = tag->owner;
    switch (msg) {
    case WM_DESTROY: {
        // Whichever of the child's two handles is this window is cleared, so the child keeps no
        // destroyed handle. The hover tracker then forgets the window, and its tag is freed.
        if (CNTCHILD* c = content->GetChild(tag->index)) {
            if (c->hResp == hwnd) c->hResp = nullptr;
            if (c->hImage == hwnd) c->hImage = nullptr;
        }
        ForgetHoveredWindow(hwnd);
        UntagChildWindow(hwnd);
        return 1;
    }
    case WM_PAINT:
        // The window is marked valid without drawing anything, so WM_PAINT stops coming.
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_ERASEBKGND:
        // With a child window inside, such as a reparented control, this answers 0 (not erased).
        // With none, it answers 1 without painting.
        return GetWindow(hwnd, GW_CHILD) ? 0 : 1;
    case WM_SETCURSOR:
        // Over a control in the child (the cursor's window is the control, not the child's
        // own window): the content's control cursor, when it has one.
        if (const CNTCHILD* c = content->GetChild(tag->index);
            c && content->controlCursor() && c->control.kind != kCntControlNone && reinterpret_cast<HWND>(w) != hwnd) {
            SetCursor(reinterpret_cast<HCURSOR>(content->controlCursor()));
            return TRUE;
        }
        return content->ChildMessage(tag->index, hwnd, msg, w, l);
    default:
        return content->ChildMessage(tag->index, hwnd, msg, w, l);
    }
}

}  // namespace panel
