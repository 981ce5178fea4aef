// Mouse and keyboard input, focus, activation, capture and mouse-leave tracking.
#include "platform/win/Input.h"

#include <cctype>
#include <cstdlib>

#include "platform/text/LegacyText.h"
#include "platform/win/Clock.h"
#include "platform/win/Drop.h"
#include "platform/win/Internal.h"
#include "platform/win/Presenter.h"

namespace platform::win {
using namespace detail;

namespace {

// Milliseconds between clicks that still count as a double click; GetDoubleClickTime reports the
// same value.
constexpr UINT kDoubleClickTime = 500;
constexpr UINT WM_NCMOUSELEAVE = 0x02A2;

// Deepest visible, enabled window at a screen point that does not answer HTTRANSPARENT.
HWND ChildAt(HWND parentHwnd, POINT screen, int* hit) {
    // Children are copied, and the lock is dropped before each WM_NCHITTEST, because that message
    // runs window code; each child is looked up again since it may be destroyed meanwhile.
    std::vector<HWND> kids;
    {
        std::lock_guard lock(S().m);
        Window* p = Find(parentHwnd);
        if (!p) return nullptr;
        kids.assign(p->children.begin(), p->children.end());
    }
    // Reverse order visits the last child, which is drawn on top, first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        bool inside = false;
        {
            std::lock_guard lock(S().m);
            Window* c = Find(*it);
            if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
            POINT o = WindowOrigin(c);
            int x = screen.x - o.x, y = screen.y - o.y;
            inside = x >= 0 && y >= 0 && x < c->rect.width() && y < c->rect.height() &&
                     (!c->windowRegion || c->windowRegion->contains(x, y));
        }
        if (!inside) continue;
        int h = int(SendMessage(*it, WM_NCHITTEST, 0, MAKELPARAM(unsigned(screen.x), unsigned(screen.y))));
        if (h == HTTRANSPARENT) continue;
        // Only a client-area hit looks deeper; the recursion returns the deepest hit window and
        // its hit code.
        if (h == HTCLIENT) {
            int deeper = 0;
            if (HWND d = ChildAt(*it, screen, &deeper)) {
                *hit = deeper;
                return d;
            }
        }
        *hit = h;
        return *it;
    }
    return nullptr;
}

// Same search over top-level windows, last in the list first. A disabled window under the point
// swallows the hit: it returns null with HTERROR rather than looking at windows below it.
HWND HitTest(POINT screen, int* hit) {
    std::vector<HWND> tops;
    {
        std::lock_guard lock(S().m);
        tops.assign(S().topLevels.begin(), S().topLevels.end());
    }
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        bool inside = false, disabled = false;
        {
            std::lock_guard lock(S().m);
            Window* w = Find(*it);
            if (!w || !(w->style & WS_VISIBLE) || w->iconic) continue;
            int x = screen.x - w->rect.left, y = screen.y - w->rect.top;
            inside = x >= 0 && y >= 0 && x < w->rect.width() && y < w->rect.height() &&
                     (!w->windowRegion || w->windowRegion->contains(x, y));
            disabled = (w->style & WS_DISABLED) != 0;
        }
        if (!inside) continue;
        if (disabled) {
            *hit = HTERROR;
            return nullptr;
        }
        int h = int(SendMessage(*it, WM_NCHITTEST, 0, MAKELPARAM(unsigned(screen.x), unsigned(screen.y))));
        if (h == HTTRANSPARENT) continue;
        if (h == HTCLIENT) {
            int deeper = 0;
            if (HWND d = ChildAt(*it, screen, &deeper)) {
                *hit = deeper;
                return d;
            }
        }
        *hit = h;
        return *it;
    }
    *hit = HTNOWHERE;
    return nullptr;
}

// Reads the global key table, so the caller must hold the state lock.
WPARAM MouseKeyFlags() {
    const uint8_t* k = S().keys;
    WPARAM f = 0;
    if (k[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80) f |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80) f |= MK_CONTROL;
    return f;
}

UINT ButtonVk(input::Button b) {
    return b == input::Button::Left ? VK_LBUTTON : b == input::Button::Right ? VK_RBUTTON : VK_MBUTTON;
}

// The up message is the down message plus one for each button.
UINT ButtonMessage(input::Button b, bool down) {
    UINT base = b == input::Button::Left ? WM_LBUTTONDOWN : b == input::Button::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    return down ? base : base + 1;
}

// Records the window now under the pointer. A tracked leave is posted once the pointer is over
// another window or has crossed between client and non-client area. Tracking is one-shot: it is
// cleared before posting.
void CheckLeave(HWND over, int hit) {
    HWND tracked;
    bool nonClient;
    {
        std::lock_guard lock(S().m);
        S().lastHit = over;
        tracked = S().trackLeave;
        nonClient = S().trackNonClient;
        if (!tracked) return;
        if (tracked == over && (hit != HTCLIENT) == nonClient) return;
        S().trackLeave = nullptr;
    }
    PostMessage(tracked, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

// Stamped under the lock, so queue order matches time order; then every thread's queue is woken to
// convert it.
void QueueRaw(RawInput r) {
    {
        std::lock_guard lock(S().m);
        r.time = GetTickCount();
        S().raw.push_back(r);
    }
    WakeAllQueues();
}

// Queues a mouse event; `kind`: 0 move, 1 down, 2 up.
void MouseEvent(int kind, input::Button b, int x, int y) {
    RawInput r;
    {
        std::lock_guard lock(S().m);
        S().cursor = {x, y};
        if (kind == 1) S().keys[ButtonVk(b)] |= 0x80;
        if (kind == 2) S().keys[ButtonVk(b)] &= uint8_t(~0x80);
        r.keyFlags = MouseKeyFlags();
    }
    r.kind = kind;
    r.button = int(b);
    r.pt = {x, y};
    QueueRaw(r);
}

void ConvertMouse(const RawInput& r) {
    int kind = r.kind, x = r.pt.x, y = r.pt.y;
    auto b = input::Button(r.button);
    int hit = HTNOWHERE;
    HWND over = HitTest({x, y}, &hit);
    CheckLeave(over, hit);
    // A capture holder gets every mouse event, treated as a client-area event.
    HWND target = GetCapture();
    if (target) {
        hit = HTCLIENT;
    } else {
        target = over;
    }
    if (!target) return;
    // A button press on an inactive top-level window without WS_EX_NOACTIVATE first asks for
    // WM_MOUSEACTIVATE; the *ANDEAT answers swallow the click.
    if (kind == 1) {
        HWND top = GetAncestor(target, GA_ROOT);
        if (top != GetActiveWindow() && !(GetWindowLongPtr(top, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) {
            LRESULT r = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                    MAKELPARAM(unsigned(hit), ButtonMessage(b, true)));
            if (r != MA_NOACTIVATE && r != MA_NOACTIVATEANDEAT) SetActiveWindow(top);
            if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return;
            // Handlers run during activation may have destroyed the target.
            if (!IsWindow(target)) return;
        }
    }
    UINT msg = kind == 0 ? WM_MOUSEMOVE : ButtonMessage(b, kind == 1);
    // The window under the pointer picks its shape, unless one holds the capture.
    if (!GetCapture()) {
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(unsigned(hit), msg));
        if (!IsWindow(target)) return;
    }
    if (kind == 1) {
        std::lock_guard lock(S().m);
        Window* w = Find(target);
        DWORD now = r.time;
        State& s = S();
        // A click counts as double only on a CS_DBLCLKS class, in the client area, with the same
        // window and button, within 500 ms and 2 pixels, and only when the previous click was not
        // itself a double. So clicks at 1000, 1400 and 1700 ms give down, double click, down.
        bool dbl = w && (w->cls->wc.style & CS_DBLCLKS) && hit == HTCLIENT && !s.lastWasDouble &&
                   s.lastClickWnd == target && s.lastClickMsg == msg && now - s.lastClickTime <= kDoubleClickTime &&
                   std::abs(x - s.lastClickPt.x) <= 2 && std::abs(y - s.lastClickPt.y) <= 2;
        s.lastClickWnd = target;
        s.lastClickMsg = msg;
        s.lastClickTime = now;
        s.lastClickPt = {x, y};
        s.lastWasDouble = dbl;
        // Relies on each double-click message being the down message plus two.
        if (dbl) msg += 2;
    }
    if (hit == HTCLIENT) {
        POINT p{x, y};
        ScreenToClient(target, &p);
        PostInput(target, msg, r.keyFlags, MAKELPARAM(unsigned(p.x), unsigned(p.y)), r.time, r.pt);
    } else if (hit != HTNOWHERE && hit != HTERROR) {
        // The non-client message is derived by offset, so the non-client block must keep the
        // client block's order.
        UINT nc = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        PostInput(target, nc, WPARAM(hit), MAKELPARAM(unsigned(x), unsigned(y)), r.time, r.pt);
    }
}

// Ctrl with a letter gives a control code (Ctrl+C is 3). Shift and Caps Lock cancel each other for
// letters. Digits pass only without Ctrl. Any other key gives 0, so TranslateMessage sends no
// character for it.
char KeyChar(UINT vk) {
    const uint8_t* k = S().keys;
    bool shift = (k[VK_SHIFT] & 0x80) != 0, ctrl = (k[VK_CONTROL] & 0x80) != 0;
    // The low bit is the toggle state.
    bool caps = (k[VK_CAPITAL] & 1) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return char(vk - 'A' + 1);
        return char((shift != caps) ? vk : std::tolower(int(vk)));
    }
    if (vk >= '0' && vk <= '9' && !ctrl) return char(vk);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 27;
    }
    return 0;
}

// Keys go to the focus window of the foreground window's thread, else that thread's active window,
// else nowhere; stale handles are skipped.
HWND KeyTarget() {
    HWND fg = GetForegroundWindow();
    DWORD tid = fg ? GetWindowThreadProcessId(fg, nullptr) : GetCurrentThreadId();
    auto q = tid == GetCurrentThreadId() ? CurrentQueue() : QueueOf(tid);
    if (!q) return nullptr;
    std::lock_guard lock(S().m);
    if (q->focus && Find(q->focus)) return q->focus;
    if (q->active && Find(q->active)) return q->active;
    return nullptr;
}

void KeyEvent(UINT vk, bool down, char ch, char32_t codepoint = 0) {
    RawInput r;
    {
        std::lock_guard lock(S().m);
        vk &= 0xFF;
        uint8_t& state = S().keys[vk];
        r.wasDown = (state & 0x80) != 0;
        if (down) {
            // The toggle bit flips only on the first press, not on auto-repeat: a state of 0
            // becomes 0x81 on press, stays 0x81 on repeat, and is 0x01 after release.
            state = uint8_t((state | 0x80) ^ (r.wasDown ? 0 : 1));
        } else {
            state &= uint8_t(~0x80);
        }
        r.alt = (S().keys[VK_MENU] & 0x80) != 0;
        r.ctrl = (S().keys[VK_CONTROL] & 0x80) != 0;
        // Derived from the key state after this update, only when the caller supplied no
        // character.
        if (down && !ch) ch = KeyChar(vk);
        r.pt = S().cursor;
    }
    r.kind = down ? 3 : 4;
    r.vk = vk;
    r.ch = ch;
    // A non-ASCII character travels only as a code point; the byte is cleared.
    if (down && codepoint >= 0x80) r.ch = 0, r.codepoint = codepoint;
    QueueRaw(r);
}

void ConvertKey(const RawInput& r) {
    HWND target = KeyTarget();
    if (!target) return;
    bool down = r.kind == 3;
    // A system key is one pressed with Alt but without Ctrl, F10, or Alt itself.
    bool sys = (r.alt && !r.ctrl) || r.vk == VK_F10 || (r.vk == VK_MENU && !r.ctrl);
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, with the character byte in bits 16-23. For example, 'a' pressed for the
    // first time without Alt gives 0x00610001.
    LPARAM l = 1 | (LPARAM(uint8_t(r.ch)) << 16);
    if (r.alt) l |= LPARAM(1) << 29;
    if (r.wasDown) l |= LPARAM(1) << 30;
    // A release sets bits 30 and 31.
    if (!down) l |= LPARAM(3) << 30;
    // Truncated to 32 bits so that bits 32 and up are clear before the code point is stored there.
    l = LPARAM(DWORD(l));
    // A character beyond ASCII rides above the 32 bits of the key data.
    if (r.codepoint) l |= LPARAM(uint64_t(r.codepoint) << 32);
    PostInput(target, msg, r.vk, l, r.time, r.pt);
}

}  // namespace

namespace detail {
// Converts the oldest raw event, first in first out; the lock is released before converting,
// because conversion sends messages. Answers false when nothing is queued.
bool ConvertOneRawInput() {
    RawInput r;
    {
        std::lock_guard lock(S().m);
        if (S().raw.empty()) return false;
        r = S().raw.front();
        S().raw.pop_front();
    }
    // Kinds 0-2 are mouse events, 3 and 4 are key events.
    if (r.kind <= 2)
        ConvertMouse(r);
    else
        ConvertKey(r);
    return true;
}
}  // namespace detail

namespace input {
void MouseMove(int x, int y) { MouseEvent(0, Button::Left, x, y); }
void ButtonDown(Button b, int x, int y) { MouseEvent(1, b, x, y); }
void ButtonUp(Button b, int x, int y) { MouseEvent(2, b, x, y); }
void Click(Button b, int x, int y) {
    ButtonDown(b, x, y);
    ButtonUp(b, x, y);
}
void KeyDown(UINT vk, char ch) { KeyEvent(vk, true, ch); }
// Characters beyond U+10FFFF or in the surrogate range fall back to KeyChar's character for the
// key.
void KeyDownChar(UINT vk, char32_t codepoint) {
    if (codepoint < 0x80)
        KeyEvent(vk, true, char(codepoint));
    else if (codepoint <= 0x10FFFF && (codepoint < 0xD800 || codepoint > 0xDFFF))
        KeyEvent(vk, true, 0, codepoint);
    else
        KeyEvent(vk, true, 0);
}
void KeyUp(UINT vk) { KeyEvent(vk, false, 0); }
void KeyPress(UINT vk, char ch) {
    KeyDown(vk, ch);
    KeyUp(vk);
}
// Walks up from the window under the point to the first one with WS_EX_ACCEPTFILES, giving up at a
// top-level window. If posting fails, the drop handle is freed here.
BOOL DropFiles(int x, int y, const std::vector<std::string>& files) {
    if (files.empty()) return FALSE;
    int hit = HTNOWHERE;
    HWND w = HitTest({x, y}, &hit);
    while (w && !(GetWindowLongPtr(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) {
        if (!(GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD)) return FALSE;
        w = GetParent(w);
    }
    if (!w) return FALSE;
    POINT p{x, y};
    ScreenToClient(w, &p);
    RECT rc;
    GetClientRect(w, &rc);
    // Tells the receiver whether the drop point lies inside its client area.
    bool inClient = p.x >= rc.left && p.y >= rc.top && p.x < rc.right && p.y < rc.bottom;
    HDROP drop = detail::MakeDrop(files, p, inClient);
    if (PostMessage(w, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) return TRUE;
    DragFinish(drop);
    return FALSE;
}

}  // namespace input

// Turns a key-down into character messages. The character comes from bits 16-23, or from the code
// point above bit 32, as ConvertKey packs them. For example, U+00E9 posts two messages, 0xC3 and
// 0xA9.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    UINT charMsg = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    if (auto cp = char32_t(uint64_t(msg->lParam) >> 32)) {
        // The UTF-8 bytes of the character, one message each, as a multi-byte code page
        // sends its lead and trail bytes.
        std::string bytes;
        platform::text::AppendUtf8(bytes, cp);
        // Only the 32 bits of key data go with each byte.
        LPARAM keyData = LPARAM(DWORD(msg->lParam));
        for (char b : bytes) PostMessage(msg->hwnd, charMsg, WPARAM(uint8_t(b)), keyData);
        return TRUE;
    }
    char ch = char((msg->lParam >> 16) & 0xFF);
    // Keys with no character post nothing and answer FALSE.
    if (!ch) return FALSE;
    PostMessage(msg->hwnd, charMsg, WPARAM(uint8_t(ch)), msg->lParam);
    return TRUE;
}

// Only windows of the calling thread can take focus. Their root is activated first. Handlers run
// during activation may move focus themselves, so focus is checked again and `old` is re-read
// afterwards.
HWND SetFocus(HWND hwnd) {
    auto q = CurrentQueue();
    HWND old = q->focus;
    if (hwnd) {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w || w->threadId != q->threadId) return nullptr;
    }
    if (old == hwnd) return old;
    if (hwnd) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        if (top != q->active) SetActiveWindow(top);
        if (q->focus == hwnd) return old;
        old = q->focus;
    }
    q->focus = hwnd;
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // WM_SETFOCUS is sent only if the WM_KILLFOCUS handler left focus on `hwnd`.
    if (hwnd && q->focus == hwnd && IsWindow(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return CurrentQueue()->focus; }

// Always activates the root window, and only for the calling thread; it also becomes the
// foreground window.
HWND SetActiveWindow(HWND hwnd) {
    auto q = CurrentQueue();
    HWND old = q->active;
    if (hwnd) {
        hwnd = GetAncestor(hwnd, GA_ROOT);
        if (!hwnd || GetWindowThreadProcessId(hwnd, nullptr) != q->threadId) return nullptr;
    }
    if (old == hwnd) return old;
    q->active = hwnd;
    {
        std::lock_guard lock(S().m);
        S().foreground = hwnd;
        // Every owner up the chain remembers its popup that was active last.
        Window* w = hwnd ? Find(hwnd) : nullptr;
        // The depth limit keeps a cyclic owner chain from looping forever.
        for (int depth = 0; w && w->owner && depth < 64; ++depth) {
            Window* owner = Find(w->owner);
            if (!owner) break;
            owner->lastActivePopup = hwnd;
            w = owner;
        }
    }
    if (old && IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
        HWND f = q->focus;
        // Focus inside the window losing activation is dropped, and WM_KILLFOCUS is sent with no
        // successor.
        if (f && (f == old || IsChild(old, f))) {
            q->focus = nullptr;
            SendMessage(f, WM_KILLFOCUS, 0, 0);
        }
    }
    // Activation messages go out only if the old window's handlers did not activate another
    // window.
    if (hwnd && q->active == hwnd) {
        if (!FromDesktopNow()) ActivePresenter().windowActivated(hwnd);
        SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    }
    return old;
}

HWND GetActiveWindow() { return CurrentQueue()->active; }

BOOL SetForegroundWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    hwnd = GetAncestor(hwnd, GA_ROOT);
    BringWindowToTop(hwnd);
    // For another thread's window, only the foreground is recorded; no activation messages are
    // sent.
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) {
        SetActiveWindow(hwnd);
    } else {
        std::lock_guard lock(S().m);
        S().foreground = hwnd;
    }
    return TRUE;
}

HWND GetForegroundWindow() {
    std::lock_guard lock(S().m);
    // A destroyed foreground window reads as null.
    return Find(S().foreground) ? S().foreground : nullptr;
}

HWND SetCapture(HWND hwnd) {
    HWND prev;
    {
        std::lock_guard lock(S().m);
        // Unknown windows are refused; the previous holder is told outside the lock and answered.
        if (hwnd && !Find(hwnd)) return nullptr;
        prev = S().capture;
        S().capture = hwnd;
    }
    if (prev && prev != hwnd) SendMessage(prev, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return prev;
}

BOOL ReleaseCapture() {
    HWND prev;
    {
        std::lock_guard lock(S().m);
        prev = S().capture;
        S().capture = nullptr;
    }
    if (prev) SendMessage(prev, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    std::lock_guard lock(S().m);
    return S().capture;
}

// One window is tracked at a time, and a new request replaces the old one. Cancelling clears
// tracking only for the window that holds it.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
    if (!tme) return FALSE;
    if (tme->dwFlags & TME_QUERY) {
        std::lock_guard lock(S().m);
        tme->hwndTrack = S().trackLeave;
        tme->dwFlags = S().trackLeave ? (TME_LEAVE | (S().trackNonClient ? TME_NONCLIENT : 0)) : 0;
        return TRUE;
    }
    if (!(tme->dwFlags & TME_LEAVE)) return TRUE;
    bool postNow = false;
    {
        std::lock_guard lock(S().m);
        if (!Find(tme->hwndTrack)) return FALSE;
        if (tme->dwFlags & TME_CANCEL) {
            if (S().trackLeave == tme->hwndTrack) S().trackLeave = nullptr;
            return TRUE;
        }
        // lastHit is the deepest window found by the last mouse conversion.
        if (S().lastHit != tme->hwndTrack) {
            postNow = true;  // the cursor is not over the window: the leave comes at once
        } else {
            S().trackLeave = tme->hwndTrack;
            S().trackNonClient = (tme->dwFlags & TME_NONCLIENT) != 0;
        }
    }
    if (postNow) PostMessage(tme->hwndTrack, (tme->dwFlags & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    return TRUE;
}

BOOL GetCursorPos(POINT* p) {
    if (!p) return FALSE;
    *p = S().cursor;
    return TRUE;
}

// Queues a mouse move, so the window under the new position gets WM_MOUSEMOVE once the event is
// converted.
BOOL SetCursorPos(int x, int y) {
    input::MouseMove(x, y);
    return TRUE;
}

namespace detail {
// Keeps a per-queue key table in step with the messages the thread has retrieved. GetKeyState thus
// reflects input already processed, while GetAsyncKeyState reads the global table.
void SyncKeyState(ThreadQueue& q, const MSG& m) {
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        uint8_t& k = q.keys[m.wParam & 0xFF];
        // Toggles only on a press that was not already down.
        if (!(k & 0x80)) k ^= 1;
        k |= 0x80;
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: q.keys[m.wParam & 0xFF] &= uint8_t(~0x80); break;
    default:
        // Only client mouse messages carry button flags in wParam; the button states are rebuilt
        // from them.
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
            auto set = [&](UINT vk, bool on) {
                if (on) q.keys[vk] |= 0x80; else q.keys[vk] &= uint8_t(~0x80);
            };
            set(VK_LBUTTON, m.wParam & MK_LBUTTON);
            set(VK_RBUTTON, m.wParam & MK_RBUTTON);
            set(VK_MBUTTON, m.wParam & MK_MBUTTON);
        }
    }
}
}  // namespace detail

short GetKeyState(int vk) {
    uint8_t s = CurrentQueue()->keys[vk & 0xFF];
    // 0x8000 when down, plus 1 when toggled.
    return short(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

// Answers the global state, which is updated as events are queued, with no toggle bit.
short GetAsyncKeyState(int vk) { return short((S().keys[vk & 0xFF] & 0x80) ? 0x8000 : 0); }

HWND WindowFromPoint(POINT screen) {
    int hit = 0;
    return HitTest(screen, &hit);
}

HWND ChildWindowFromPointEx(HWND parent, POINT client, UINT flags) {
    std::lock_guard lock(S().m);
    Window* p = Find(parent);
    if (!p) return nullptr;
    // The point is in client coordinates; the insets allow points over the non-client frame, and a
    // point outside the parent's whole rectangle answers null.
    RECT in = ClientInsets(p);
    if (client.x < -in.left || client.y < -in.top || client.x >= p->rect.width() - in.left ||
        client.y >= p->rect.height() - in.top)
        return nullptr;
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) {
        Window* c = Find(*it);
        if (!c) continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
        // Child rectangles are compared with the client point as stored; the topmost match wins,
        // and the parent is answered when no child matches.
        if (client.x >= c->rect.left && client.x < c->rect.right && client.y >= c->rect.top && client.y < c->rect.bottom)
            return *it;
    }
    return parent;
}

UINT GetDoubleClickTime() { return kDoubleClickTime; }

namespace detail {
// Clears every global and per-queue reference to a window being destroyed, so no later input or
// focus change targets its handle.
void ForgetWindowInput(HWND hwnd) {
    // State lock held by the caller.
    State& s = S();
    if (s.capture == hwnd) s.capture = nullptr;
    if (s.trackLeave == hwnd) s.trackLeave = nullptr;
    if (s.lastHit == hwnd) s.lastHit = nullptr;
    if (s.foreground == hwnd) s.foreground = nullptr;
    if (s.lastClickWnd == hwnd) s.lastClickWnd = nullptr;
    if (Window* w = Find(hwnd)) {
        if (w->queue->focus == hwnd) w->queue->focus = nullptr;
        if (w->queue->active == hwnd) w->queue->active = nullptr;
    }
}
}  // namespace detail

}  // namespace platform::win
