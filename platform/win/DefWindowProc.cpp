// Default handling of messages, the frame (caption and border) and the caption-move loop.
#include <algorithm>
#include <cstring>

#include "platform/win/CursorInternal.h"
#include "platform/win/Gdi.h"
#include "platform/win/Controls.h"
#include "platform/win/Internal.h"
#include "platform/win/Presenter.h"

namespace platform::win {
using namespace detail;

namespace {

// Width of the close box. NcHitTest and PaintFrame both place it kCloseBox + 2 pixels in from the
// caption's right end, so the hit area and the drawn box move together. For example, a 200-wide
// window with a 3-pixel border reports HTCLOSE from x = 181, and the box is drawn from 181 to 195.
constexpr UINT kCloseBox = 14;  // width of the close box at the caption's right end

// The caption-move loop: follows the cursor until the button goes up (Esc puts the
// window back). Every message first goes to the thread's message filter.
void MoveLoop(HWND hwnd) {
    // The start rectangle and the cursor origin are taken once. Each move then offsets the start
    // by the total cursor travel, so steps never add up. For example, a cursor going from (100,50)
    // to (130,45) puts the window 30 right and 5 up from where it began.
    RECT start;
    GetWindowRect(hwnd, &start);
    POINT origin;
    GetCursorPos(&origin);
    // Paired with the WM_EXITSIZEMOVE at the end, which is sent on every way out of the loop.
    SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    SetCapture(hwnd);
    MSG msg;
    // The loop also ends when capture is taken away, for example by the WM_CANCELMODE default in
    // DefWindowProc.
    while (GetCapture() == hwnd) {
        int r = GetMessage(&msg, nullptr, 0, 0);
        // A return of 0 means WM_QUIT was taken off the queue, so it is posted again for the outer
        // loop to see. A return of -1 only ends the move.
        if (r <= 0) {
            if (r == 0) PostQuitMessage(int(msg.wParam));
            break;
        }
        // A nonzero filter answer means the hook dealt with the message, so it is neither used
        // here nor dispatched.
        if (CallMsgFilter(&msg, MSGF_MOVE)) continue;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            POINT p;
            // The screen position comes from GetCursorPos, not from the message's client
            // coordinates, which shift as the captured window itself moves.
            GetCursorPos(&p);
            RECT r2 = start;
            OffsetRect(&r2, p.x - origin.x, p.y - origin.y);
            // WM_MOVING gets a pointer to r2, so its handler may change the rectangle before
            // SetWindowPos uses it.
            SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r2));
            SetWindowPos(hwnd, nullptr, r2.left, r2.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Button up first applies the last position and only then ends the loop.
            if (msg.message == WM_LBUTTONUP) break;
            continue;
        }
        // Enter keeps the window where it is now; Escape puts it back at the start rectangle.
        if (msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN)) {
            if (msg.wParam == VK_ESCAPE)
                SetWindowPos(hwnd, nullptr, start.left, start.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        // Any other message is dispatched normally, so painting and timers go on during the move.
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Capture is released only if this window still holds it, since another call may already have
    // taken it.
    if (GetCapture() == hwnd) ReleaseCapture();
    SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// Converts the screen point to window-relative coordinates under S().m. Then checks in order:
// outside the window is HTNOWHERE, inside the insets is HTCLIENT, the caption band is HTCLOSE or
// HTCAPTION, and any other point is HTBORDER.
int NcHitTest(HWND hwnd, POINT screen) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w) return HTNOWHERE;
    POINT o = WindowOrigin(w);
    int x = screen.x - o.x, y = screen.y - o.y;
    if (x < 0 || y < 0 || x >= w->rect.width() || y >= w->rect.height()) return HTNOWHERE;
    RECT in = ClientInsets(w);
    if (x >= in.left && y >= in.top && x < w->rect.width() - in.right && y < w->rect.height() - in.bottom)
        return HTCLIENT;
    // Both bits of WS_CAPTION must be set; a style carrying only one of them has no caption.
    bool caption = (w->style & WS_CAPTION) == WS_CAPTION;
    // The left inset is taken as the border width, so the caption band runs from below the top
    // border down to the client's top.
    int b = in.left;
    if (caption && y >= b && y < in.top) {
        if ((w->style & WS_SYSMENU) && x >= w->rect.width() - b - int(kCloseBox) - 2) return HTCLOSE;
        return HTCAPTION;
    }
    return HTBORDER;
}

// Everything the drawing needs is copied out under S().m, and the GDI drawing runs after the lock
// is released.
void PaintFrame(HWND hwnd) {
    RECT in, wr;
    DWORD style;
    bool active;
    HICON icon = nullptr;
    std::string title;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w) return;
        in = ClientInsets(w);
        wr = {0, 0, w->rect.width(), w->rect.height()};
        style = w->style;
        title = w->title;
        // Flashing inverts the caption state. An active window that is flashed is drawn inactive,
        // and an inactive flashed one is drawn active.
        active = (w->queue->active == hwnd) != w->flashed;
        // The small icon (slot 0) is preferred, and the big one (slot 1) is the fallback.
        icon = w->icons[0] ? w->icons[0] : w->icons[1];
    }
    // With no left or top inset there is neither border nor caption to draw.
    if (in.left == 0 && in.top == 0) return;
    HDC dc = GetWindowDC(hwnd);
    int b = in.left;
    if (b > 0) {
        RECT r = wr;
        // A dialog or thick frame is one raised edge. Any other frame is a one-pixel frame line,
        // plus a sunken edge inside it when the border is wider than 1.
        if (style & (WS_DLGFRAME | WS_THICKFRAME)) {
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        } else {
            // A system colour index + 1 passed as a brush is the Win32 convention for system
            // colour brushes.
            FrameRect(dc, &r, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOWFRAME + 1)));
            if (b > 1) {
                InflateRect(&r, -1, -1);
                DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
            }
        }
    }
    if ((style & WS_CAPTION) == WS_CAPTION) {
        RECT cap{b, b, wr.right - b, in.top};
        FillRect(dc, &cap, reinterpret_cast<HBRUSH>(uintptr_t((active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION) + 1)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        RECT text = cap;
        text.left += 4;
        if (icon) {
            // The icon is at most 16 pixels and shrinks to the caption height minus 2, centred
            // vertically. An 18-high caption gives 16 pixels, 1 pixel from the top.
            int side = std::min(16, int(cap.bottom - cap.top) - 2);
            DrawIconEx(dc, cap.left + 2, cap.top + (cap.bottom - cap.top - side) / 2, icon, side, side, 0, nullptr, DI_NORMAL);
            text.left += side + 2;
        }
        // Room for the close box is kept at the title's right end even when there is no
        // WS_SYSMENU.
        text.right -= int(kCloseBox) + 4;
        // Long titles end in an ellipsis, and DT_NOPREFIX shows '&' as written.
        DrawText(dc, title.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        if (style & WS_SYSMENU) {
            RECT box{cap.right - int(kCloseBox) - 2, cap.top + 2, cap.right - 2, cap.bottom - 2};
            DrawEdge(dc, &box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
            // The pen is created per paint. The old pen is put back before DeleteObject, because
            // GDI objects are not deleted while selected.
            HPEN pen = CreatePen(PS_SOLID, 1, 0);
            HGDIOBJ op = SelectObject(dc, pen);
            int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
            MoveToEx(dc, cx - 3, cy - 3, nullptr);
            LineTo(dc, cx + 4, cy + 4);
            MoveToEx(dc, cx + 3, cy - 3, nullptr);
            LineTo(dc, cx - 4, cy + 4);
            SelectObject(dc, op);
            DeleteObject(pen);
        }
        // The original font goes back into the DC before the DC is released.
        SelectObject(dc, old);
    }
    ReleaseDC(hwnd, dc);
}

}  // namespace

// Default answers for the layer's messages. Every message not listed returns 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: {
        {
            std::lock_guard lock(S().m);
            Window* w = Find(hwnd);
            if (!w) return FALSE;
            // A null lParam clears the title. ncPaint plus wake makes the window's thread repaint
            // the caption.
            w->title = lp ? reinterpret_cast<const char*>(lp) : "";
            w->ncPaint = true;
            w->queue->wake();
        }
        // Only non-child windows are reported to the presenter, and only after the lock is
        // released.
        if (!(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD)) ActivePresenter().windowRetitled(hwnd);
        return TRUE;
    }
    case WM_GETTEXT: {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        char* out = reinterpret_cast<char*>(lp);
        // wp is the buffer size including the terminator, so at most wp - 1 characters are copied.
        // For example, the title "Hello" with wp = 4 gives "Hel" and returns 3.
        if (!w || !out || wp == 0) return 0;
        size_t n = std::min(w->title.size(), size_t(wp) - 1);
        std::memcpy(out, w->title.data(), n);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        return w ? LRESULT(w->title.size()) : 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint validate the update region, so WM_PAINT is not sent again for
        // it.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCPAINT: PaintFrame(hwnd); return 0;
    case WM_NCACTIVATE: {
        {
            std::lock_guard lock(S().m);
            if (Window* w = Find(hwnd)) w->ncPaint = true, w->queue->wake();
        }
        return TRUE;
    }
    case WM_ERASEBKGND: {
        // With no class background brush, 0 is returned to mean the background was not erased.
        HBRUSH brush = reinterpret_cast<HBRUSH>(GetClassLongPtr(hwnd, GCL_HBRBACKGROUND));
        if (!brush) return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wp), &rc, brush);
        return 1;
    }
    // GET_X_LPARAM and GET_Y_LPARAM are signed, so points left of or above the screen origin stay
    // negative.
    case WM_NCHITTEST: return NcHitTest(hwnd, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_SETCURSOR: return DefSetCursor(hwnd, wp, lp);
    case WM_SETICON:
    case WM_GETICON: {
        // ICON_SMALL uses slot 0 and any other wp uses slot 1, the same layout PaintFrame reads.
        size_t which = wp == ICON_SMALL ? 0 : 1;
        HICON old;
        bool top;
        {
            std::lock_guard lock(S().m);
            Window* w = Find(hwnd);
            if (!w) return 0;
            old = w->icons[which];
            top = IsTopLevel(w);
            // WM_GETICON returns the current icon and changes nothing.
            if (msg == WM_GETICON) return reinterpret_cast<LRESULT>(old);
            w->icons[which] = reinterpret_cast<HICON>(lp);
            w->ncPaint = true;
            w->queue->wake();
        }
        // Only top-level windows are reported, outside the lock. Setting an icon returns the
        // previous one.
        if (top) ActivePresenter().windowIconChanged(hwnd);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_NCLBUTTONDOWN:
        // A caption press becomes SC_MOVE | HTCAPTION, which the WM_SYSCOMMAND case masks down to
        // SC_MOVE to run MoveLoop.
        if (wp == HTCAPTION) SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lp);
        // The system menu drops at the point (screen); its choice comes as WM_SYSCOMMAND.
        if (wp == HTSYSMENU && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_SYSMENU))
            TrackPopupMenu(GetSystemMenu(hwnd, FALSE), 0, short(LOWORD(lp)), short(HIWORD(lp)), 0, hwnd, nullptr);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        // A double click on the system-menu icon closes the window.
        if (wp == HTSYSMENU && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_SYSMENU))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp);
        return 0;
    case WM_NCLBUTTONUP:
        // The close box acts on button up, not button down.
        if (wp == HTCLOSE) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off, so SC_MOVE | HTCAPTION is taken as
        // SC_MOVE.
        switch (wp & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOVE: MoveLoop(hwnd); break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is the context code that is set while Alt is held. Alt+F4 closes the
        // root window even when a child has the focus.
        if (wp == VK_F4 && (lp & (LPARAM(1) << 29)))
            SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_ACTIVATE:
        // Activation gives the window the keyboard focus, except while it is minimised.
        if (LOWORD(wp) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(hwnd);
        return 0;
    // WM_MOVE and WM_SIZE are built here from WINDOWPOS. The size sent is the client rectangle,
    // not the window size.
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
        if (!pos) return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        // Each coordinate is cut to 16 bits by MAKELPARAM.
        if (!(pos->flags & SWP_NOMOVE)) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(unsigned(pos->x), unsigned(pos->y)));
        if (!(pos->flags & SWP_NOSIZE))
            SendMessage(hwnd, WM_SIZE, IsIconic(hwnd) ? SIZE_MINIMIZED : SIZE_RESTORED,
                        MAKELPARAM(unsigned(rc.right), unsigned(rc.bottom)));
        return 0;
    }
    case WM_MOUSEACTIVATE: {
        // A child asks its parent first, and a nonzero answer from the parent wins. Otherwise the
        // window is activated.
        HWND parent = (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
        if (parent)
            if (LRESULT r = SendMessage(parent, WM_MOUSEACTIVATE, wp, lp)) return r;
        return MA_ACTIVATE;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        // Children pass these messages up to their parent. A parent left on the default passes
        // them up again.
        if (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) return SendMessage(GetParent(hwnd), msg, wp, lp);
        return 0;
    case WM_CANCELMODE:
        // Releasing capture here is what ends MoveLoop's loop.
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    // Message-box, button, dialog, static and scrollbar colours use the button face; edit and list
    // box colours use the window colour.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
        SetTextColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        SetTextColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    return 0;
}

// Screen size comes from GetDeviceCaps with a null DC and is 0 when that reports nothing. The
// other metrics are fixed numbers, and unknown indexes give 0.
int GetSystemMetrics(int index) {
    SIZE sz = GetDeviceCaps(nullptr, HORZRES) ? SIZE{GetDeviceCaps(nullptr, HORZRES), GetDeviceCaps(nullptr, VERTRES)}
                                              : SIZE{};
    switch (index) {
    case SM_CXSCREEN: return sz.cx;
    case SM_CYSCREEN: return sz.cy;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CYCAPTION: return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    }
    return 0;
}

}  // namespace platform::win
