// Classes, window creation and destruction, the window tree, geometry and window data.
#include <algorithm>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "platform/win/Internal.h"
#include "platform/win/Presenter.h"
#include "platform/win/WindowLimits.h"

namespace platform::win {
using namespace detail;

namespace {

// Reads only the window's own WS_VISIBLE bit, whereas IsWindowVisible goes through
// IsReallyVisible. SetWindowPos uses this one to decide whether WM_SHOWWINDOW is due.
bool IsWindowVisibleFlag(HWND hwnd) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    return w && (w->style & WS_VISIBLE);
}

// Takes no lock, because every caller here already holds S().m. A null name finds nothing rather
// than reaching the map.
std::shared_ptr<WindowClass> FindClass(const char* name) {
    if (!name) return nullptr;
    auto it = S().classes.find(name);
    return it == S().classes.end() ? nullptr : it->second;
}

// Copies at most size - 1 bytes and always terminates: "Button" into a buffer of 4 gives "But" and
// *written = 3. A null buffer, or a size of 0 or less, leaves the buffer untouched and *written at
// 0.
void CopyOut(const std::string& s, char* buffer, int size, int* written) {
    *written = 0;
    if (!buffer || size <= 0) return;
    int n = std::min(int(s.size()), size - 1);
    std::memcpy(buffer, s.data(), size_t(n));
    buffer[n] = 0;
    *written = n;
}

// A null title matches any window; otherwise the comparison is exact and case-sensitive, unlike
// the class-name test in FindWindowEx.
bool MatchesText(const std::string& have, const char* want) { return !want || have == want; }

// `kept`: the place differs from what the desktop asked for (a size kept inside the window's
// limits), so the desktop hears of it too.
void NotifyPresenterMove(Window* w, bool kept = false) {
    // Moves of child windows are never reported. A top-level change that came from the desktop is
    // not echoed back unless its size was clamped.
    if (IsTopLevel(w) && (kept || !FromDesktopNow())) ActivePresenter().windowMoved(w->handle, w->rect);
}

// Asks a top-level window its limits and keeps the smallest size for the window manager.
MINMAXINFO AskLimits(HWND hwnd) {
    // Sends WM_GETMINMAXINFO without the lock held, then looks the window up again, because the
    // procedure may have destroyed it in the meantime.
    const MINMAXINFO limits = TrackLimits(hwnd);
    std::lock_guard lock(S().m);
    if (Window* w = Find(hwnd)) w->minTrack = {limits.ptMinTrackSize.x, limits.ptMinTrackSize.y};
    return limits;
}

}  // namespace

ATOM RegisterClass(const WNDCLASS& wc) {
    EnsurePredefinedClasses();
    // Rejects a missing or empty name, a missing procedure, and extra byte counts outside 0 to
    // 4096. A name already in the table also returns 0.
    if (!wc.lpszClassName || !*wc.lpszClassName || !wc.lpfnWndProc || wc.cbWndExtra < 0 || wc.cbClsExtra < 0 ||
        wc.cbWndExtra > 4096 || wc.cbClsExtra > 4096)
        return 0;
    std::lock_guard lock(S().m);
    if (S().classes.count(wc.lpszClassName)) return 0;
    auto c = std::make_shared<WindowClass>();
    c->wc = wc;
    c->name = wc.lpszClassName;
    // The stored copy drops the caller's name pointers; the strings are kept in name and menuName
    // instead, so the caller's buffers need not outlive the call.
    c->wc.lpszClassName = nullptr;
    if (wc.lpszMenuName) c->menuName = wc.lpszMenuName;
    c->wc.lpszMenuName = nullptr;
    c->instance = wc.hInstance;
    c->clsExtra.assign(size_t(wc.cbClsExtra), 0);
    S().classes[c->name] = c;
    return ATOM(0xC000 + S().classes.size());
}

BOOL UnregisterClass(const char* name, HINSTANCE) {
    std::lock_guard lock(S().m);
    auto c = FindClass(name);
    // System classes stay registered, as does any class still used by a window, even one that is
    // being destroyed. The instance argument is not checked.
    if (!c || c->system) return FALSE;
    for (auto& [h, w] : S().windows)
        if (w->cls == c) return FALSE;
    S().classes.erase(name);
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, const char* name, WNDCLASS* out) {
    EnsurePredefinedClasses();
    std::lock_guard lock(S().m);
    auto c = FindClass(name);
    if (!c) return FALSE;
    // A null out only tests whether the class exists. The returned class name points into the
    // stored string, and the menu name comes back null.
    if (out) {
        *out = c->wc;
        out->lpszClassName = c->name.c_str();
    }
    return TRUE;
}

std::string GetClassNameString(HWND hwnd) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    return w ? w->cls->name : std::string();
}

int GetClassName(HWND hwnd, char* buffer, int size) {
    int n = 0;
    CopyOut(GetClassNameString(hwnd), buffer, size, &n);
    return n;
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (index == GCL_HBRBACKGROUND) return reinterpret_cast<ULONG_PTR>(w->cls->wc.hbrBackground);
    if (index == GCL_STYLE) return w->cls->wc.style;
    if (index == GCLP_HCURSOR) return reinterpret_cast<ULONG_PTR>(w->cls->wc.hCursor);
    // Both icon indices read the single stored icon; any other index reads 0.
    if (index == GCLP_HICON || index == GCLP_HICONSM) return reinterpret_cast<ULONG_PTR>(w->cls->wc.hIcon);
    return 0;
}

ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w) return 0;
    auto swap = [&](auto& field) {
        auto old = reinterpret_cast<ULONG_PTR>(field);
        field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(value);
        return old;
    };
    // Writes the shared class record, so every window of this class sees the new cursor, icon or
    // brush. The old value is returned cast to ULONG_PTR, and 0 is returned for any other index.
    if (index == GCLP_HCURSOR) return swap(w->cls->wc.hCursor);
    if (index == GCLP_HICON || index == GCLP_HICONSM) return swap(w->cls->wc.hIcon);
    if (index == GCL_HBRBACKGROUND) return swap(w->cls->wc.hbrBackground);
    return 0;
}

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
    EnsurePredefinedClasses();
    // The window belongs to the calling thread's queue, and DestroyWindow later refuses calls from
    // any other thread.
    auto queue = CurrentQueue();
    HWND h;
    CREATESTRUCT cs;
    {
        std::lock_guard lock(S().m);
        auto cls = FindClass(className);
        if (!cls) return nullptr;
        // A child needs a live parent; a top-level window given a stale parent is refused as well.
        if ((style & WS_CHILD) && !Find(parent)) return nullptr;
        if (parent && !Find(parent)) return nullptr;
        auto w = std::make_unique<Window>();
        h = NewHandle();
        w->handle = h;
        w->cls = cls;
        w->proc = cls->wc.lpfnWndProc;
        w->title = title ? title : "";
        // WS_VISIBLE is withheld through the creation messages and applied by ShowWindow at the
        // end, so the window is never shown half-built.
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        w->instance = instance;
        w->extra.assign(size_t(cls->wc.cbWndExtra), 0);
        w->queue = queue;
        w->threadId = queue->threadId;
        // CW_USEDEFAULT in x resets both x and y to 0. CW_USEDEFAULT in width gives 400 x 300
        // whatever height says. Negative sizes become 0 below.
        if (x == int(CW_USEDEFAULT)) x = y = 0;
        if (width == int(CW_USEDEFAULT)) width = 400, height = 300;
        w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
        if (style & WS_CHILD) {
            w->parent = parent;
            w->id = LONG_PTR(reinterpret_cast<uintptr_t>(menuOrId));
            // A new child goes to the front of its parent's list, the bottom of the z-order. A new
            // top-level window goes to the back of its list, the top.
            Find(parent)->children.push_front(h);
        } else {
            if (parent) {
                Window* o = Find(parent);
                while (o && !IsTopLevel(o)) o = Find(o->parent);
                // The owner is the nearest top-level ancestor of the given parent, never a child.
                w->owner = o ? o->handle : nullptr;
            }
            w->id = LONG_PTR(reinterpret_cast<uintptr_t>(menuOrId));
            S().topLevels.push_back(h);
        }
        cs = {param, instance, menuOrId, parent, height, width, y, x, LONG(style), title, className, exStyle};
        S().windows[reinterpret_cast<uintptr_t>(h)] = std::move(w);
    }
    bool top = !(style & WS_CHILD);
    if (top) ActivePresenter().windowCreated(h);
    // WM_NCCREATE returning 0 or WM_CREATE returning -1 aborts creation: the half-made window is
    // destroyed and null is returned.
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    // A procedure may destroy its own window while it handles the creation messages.
    if (!IsWindow(h)) return nullptr;
    if (top) AskLimits(h);  // before it is shown: the window manager learns them with it
    RECT rc;
    GetClientRect(h, &rc);
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(unsigned(rc.right), unsigned(rc.bottom)));
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(unsigned(x), unsigned(y)));
    // The parent gets WM_CREATE in the low word and the child's id in the high word of wParam,
    // with the child's handle in lParam.
    if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, unsigned(reinterpret_cast<uintptr_t>(menuOrId))),
                    reinterpret_cast<LPARAM>(h));
    if ((style & WS_VISIBLE) && IsWindow(h)) ShowWindow(h, top ? SW_SHOW : SW_SHOWNA);
    return IsWindow(h) ? h : nullptr;
}

namespace {

// WM_DESTROY reaches a window before its children, and the children in z-order from the top down.
// Each child list is copied under the lock and walked without it.
void SendDestroyTree(HWND h) {
    SendMessage(h, WM_DESTROY, 0, 0);
    std::vector<HWND> kids;
    {
        std::lock_guard lock(S().m);
        if (Window* w = Find(h)) kids.assign(w->children.begin(), w->children.end());
    }
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) SendDestroyTree(*it);
}

// Works in the reverse order of SendDestroyTree: children are freed before their parent gets
// WM_NCDESTROY, so each child can still find its parent's entry and its destroying flag. After the
// erase the handle is stale.
void FreeTree(HWND h) {
    std::vector<HWND> kids;
    {
        std::lock_guard lock(S().m);
        if (Window* w = Find(h)) kids.assign(w->children.begin(), w->children.end());
    }
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) FreeTree(*it);
    SendMessage(h, WM_NCDESTROY, 0, 0);
    std::lock_guard lock(S().m);
    Window* w = Find(h);
    if (!w) return;
    // Input state and timers are dropped while the Window is still in the table, since
    // RemoveTimersOf needs its queue.
    ForgetWindowInput(h);
    RemoveTimersOf(*w->queue, h);
    // A window whose parent goes too leaves the parent's list to go with the parent, so that
    // freeing many children is not a search through all of them each time.
    Window* parent = IsTopLevel(w) ? nullptr : Find(w->parent);
    if (!parent || !parent->destroying) RemoveSibling(SiblingList(w), h);
    w->children.clear();
    bool top = IsTopLevel(w);
    S().windows.erase(reinterpret_cast<uintptr_t>(h));
    if (top) ActivePresenter().windowDestroyed(h);
}

// Flags the whole subtree, so a second DestroyWindow on any of these windows fails, and
// FindWindowEx skips them while the destruction runs.
void MarkDestroying(Window* w) {
    w->destroying = true;
    for (HWND k : w->children)
        if (Window* c = Find(k)) MarkDestroying(c);
}

}  // namespace

BOOL DestroyWindow(HWND hwnd) {
    std::vector<HWND> owned;
    HWND parent = nullptr;
    bool wasVisible = false, child = false;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        // Refuses an unknown window, a window already being destroyed, and a window that belongs
        // to another thread.
        if (!w || w->destroying || w->threadId != GetCurrentThreadId()) return FALSE;
        if (IsTopLevel(w))  // only top-level windows own others
            for (auto& [k, o] : S().windows)
                if (o->owner == hwnd && !o->destroying) owned.push_back(o->handle);
        MarkDestroying(w);
        wasVisible = IsReallyVisible(w);
        child = !IsTopLevel(w);
        parent = w->parent;
    }
    // Owned windows were gathered before marking and are destroyed first, each through its own
    // full DestroyWindow.
    for (HWND o : owned) DestroyWindow(o);
    if (child && parent && !(GetWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY))
        SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, unsigned(GetDlgCtrlID(hwnd))),
                    reinterpret_cast<LPARAM>(hwnd));
    // A visible window is hidden first, so focus, activation and the presenter let go of it before
    // any WM_DESTROY is sent.
    if (wasVisible) {
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SendDestroyTree(hwnd);
    FreeTree(hwnd);
    if (parent) MarkComposeDirty(parent);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    std::lock_guard lock(S().m);
    return Find(hwnd) != nullptr;
}

BOOL IsWindowVisible(HWND hwnd) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    return w && IsReallyVisible(w);
}

BOOL IsWindowEnabled(HWND hwnd) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    return w && w->iconic;
}

// Walks up the parent chain and stops at the first top-level window, so an owner never counts: a
// grandchild is a child of its grandparent, but a popup is not a child of its owner.
BOOL IsChild(HWND parent, HWND hwnd) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    while (w && !IsTopLevel(w)) {
        if (w->parent == parent) return TRUE;
        w = Find(w->parent);
    }
    return FALSE;
}

// Returns whether the window was visible before the call, not whether the command succeeded.
BOOL ShowWindow(HWND hwnd, int cmd) {
    bool wasVisible, top;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        top = IsTopLevel(w);
    }
    switch (cmd) {
    case SW_HIDE:
        if (wasVisible)
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    // Minimizing sets the visible bit directly, without WM_SHOWWINDOW, and gives up activation if
    // the window held it.
    case SW_SHOWMINNOACTIVE: {
        {
            std::lock_guard lock(S().m);
            Window* w = Find(hwnd);
            w->iconic = true;
            w->style |= WS_VISIBLE;
        }
        if (top && !FromDesktopNow()) ActivePresenter().windowIconified(hwnd, true);
        SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        if (GetActiveWindow() == hwnd) SetActiveWindow(nullptr);
        break;
    }
    default: {
        bool wasIconic = false;
        {
            std::lock_guard lock(S().m);
            Window* w = Find(hwnd);
            wasIconic = w->iconic;
            w->iconic = false;
        }
        // Only a top-level window leaving the minimized state gets a WM_SIZE carrying its client
        // size.
        if (wasIconic && top) {
            if (!FromDesktopNow()) ActivePresenter().windowIconified(hwnd, false);
            RECT rc;
            GetClientRect(hwnd, &rc);
            SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(unsigned(rc.right), unsigned(rc.bottom)));
        }
        // Child windows are never activated, and SW_SHOWNA, SW_SHOWNOACTIVATE and WS_EX_NOACTIVATE
        // also leave activation where it is. A window that is already visible is still activated.
        bool activate = top && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE &&
                        !(GetWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
        if (!wasVisible)
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (activate ? 0 : SWP_NOACTIVATE));
        if (activate) SetActiveWindow(hwnd);
        break;
    }
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    bool wasDisabled;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Returns the previous disabled state, nonzero if the window was disabled. Asking for the
        // state it already has sends no WM_ENABLE.
        if (wasDisabled == !enable) return wasDisabled;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    if (!enable) {
        // A disabled window must not keep keyboard focus or the mouse capture, so focus leaves it
        // and any of its descendants.
        HWND f = GetFocus();
        if (f == hwnd || IsChild(hwnd, f)) SetFocus(nullptr);
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

MINMAXINFO TrackLimits(HWND hwnd) {
    MINMAXINFO info{};
    // The maximum defaults to 32768 on each side and is passed on unclamped; only a negative
    // minimum is raised to 0.
    info.ptMaxTrackSize = {1 << 15, 1 << 15};
    // Only a sizable window asks its procedure; the others take any size they are given.
    if (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_THICKFRAME)
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    info.ptMinTrackSize.x = std::max<LONG>(info.ptMinTrackSize.x, 0);
    info.ptMinTrackSize.y = std::max<LONG>(info.ptMinTrackSize.y, 0);
    return info;
}

SIZE MinTrackSize(HWND hwnd) {
    std::lock_guard lock(S().m);
    const Window* w = Find(hwnd);
    return w ? w->minTrack : SIZE{};
}

// The lock is taken twice. The first time fills in the kept position and size. After the limit and
// WM_SHOWWINDOW calls, which run without the lock, it is taken again to apply the change, and the
// window is found afresh in case a procedure destroyed it.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
    bool sized = false, moved = false, shown = false, hidden = false, top = false;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        top = IsTopLevel(w);
        // SWP_NOMOVE and SWP_NOSIZE keep the current values, so the change tests below see no
        // difference on those axes.
        if (flags & SWP_NOMOVE) wp.x = w->rect.left, wp.y = w->rect.top;
        if (flags & SWP_NOSIZE) wp.cx = w->rect.width(), wp.cy = w->rect.height();
    }
    bool kept = false;
    if (top && !(flags & SWP_NOSIZE)) {
        const MINMAXINFO limits = AskLimits(hwnd);
        // Example: limits of min 200 x 100 and max 32768 x 32768 with a request of 150 x 400 give
        // 200 x 400 and kept = true. If a procedure sets the maximum below the minimum, the upper
        // bound becomes the minimum, so std::clamp still gets a valid range.
        const int cx = std::clamp<int>(wp.cx, limits.ptMinTrackSize.x, std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
        const int cy = std::clamp<int>(wp.cy, limits.ptMinTrackSize.y, std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
        kept = cx != wp.cx || cy != wp.cy;
        wp.cx = cx, wp.cy = cy;
    }
    // WM_SHOWWINDOW is sent before the visible bit changes, and only when it is about to change.
    if ((flags & SWP_SHOWWINDOW) && !IsWindowVisibleFlag(hwnd)) SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if ((flags & SWP_HIDEWINDOW) && IsWindowVisibleFlag(hwnd)) SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        wp.cx = std::max(wp.cx, 0);
        wp.cy = std::max(wp.cy, 0);
        RECT nr{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
        sized = nr.width() != w->rect.width() || nr.height() != w->rect.height();
        moved = nr.left != w->rect.left || nr.top != w->rect.top;
        w->rect = nr;
        if (!(flags & SWP_NOZORDER)) {
            auto& sib = SiblingList(w);
            RemoveSibling(sib, hwnd);
            // The back of a sibling list is the top of the z-order. TOPMOST, NOTOPMOST and TOP
            // append the window, while BOTTOM puts it first.
            if (after == HWND_TOPMOST) {
                w->exStyle |= WS_EX_TOPMOST;
                sib.push_back(hwnd);
            } else if (after == HWND_NOTOPMOST) {
                w->exStyle &= ~WS_EX_TOPMOST;
                sib.push_back(hwnd);
            } else if (after == HWND_TOP) {
                sib.push_back(hwnd);
            } else if (after == HWND_BOTTOM) {
                sib.insert(sib.begin(), hwnd);
            } else {
                auto it = std::find(sib.begin(), sib.end(), after);
                // Inserting at after's index leaves hwnd just below it. An after that is not among
                // the siblings puts hwnd on top.
                sib.insert(it == sib.end() ? sib.end() : it, hwnd);  // just below `after`
            }
            if (top) {  // top-most windows stay above the others
                // Puts non-topmost windows first and topmost ones at the back, keeping the order
                // within each group: [A, T, B] with T topmost becomes [A, B, T], so HWND_TOP still
                // leaves a normal window under T.
                std::stable_partition(sib.begin(), sib.end(), [](HWND h) {
                    Window* x = Find(h);
                    return !(x && (x->exStyle & WS_EX_TOPMOST));
                });
            }
        }
        if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
            w->style |= WS_VISIBLE;
            shown = true;
        }
        if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
            w->style &= ~WS_VISIBLE;
            hidden = true;
        }
        // A new size drops the surface and invalidates the whole client area, with erasing and
        // frame painting.
        if (sized) {
            w->surface.reset();
            RECT rc{0, 0, 0, 0};
            RECT in = ClientInsets(w);
            rc.right = std::max(0, w->rect.width() - in.left - in.right);
            rc.bottom = std::max(0, w->rect.height() - in.top - in.bottom);
            w->update = Region(rc);
            w->erase = true;
            w->ncPaint = true;
        }
        // A newly shown window gets its client area added to the update region, and its queue is
        // woken to paint. SWP_NOREDRAW skips only this step.
        if (shown && !(flags & SWP_NOREDRAW)) {
            RECT in = ClientInsets(w);
            RECT rc{0, 0, std::max(0, w->rect.width() - in.left - in.right),
                    std::max(0, w->rect.height() - in.top - in.bottom)};
            w->update.unite(rc);
            w->erase = true;
            w->ncPaint = true;
            w->queue->wake();
        }
        if (moved || sized) {
            // Where a child's surface ends depends on where its parent's does.
            if (!top) RefitSurface(w);
            RefitChildSurfaces(w);
        }
        // kept alone is enough: a clamped request that left the rect unchanged still tells the
        // presenter where the window stays.
        if (top && (moved || sized || kept)) NotifyPresenterMove(w, kept);
    }
    if (top && (shown || hidden)) ActivePresenter().windowShown(hwnd, shown);
    if (top && !(flags & SWP_NOZORDER)) ActivePresenter().windowRestacked(hwnd);
    MarkComposeDirty(hwnd);
    // After hiding, focus leaves the window and its descendants, and a hidden top-level window
    // stops being the active one.
    if (hidden) {
        HWND f = GetFocus();
        if (f == hwnd || IsChild(hwnd, f)) SetFocus(nullptr);
        if (top && GetActiveWindow() == hwnd) SetActiveWindow(nullptr);
    }
    // A pure z-order change sends no WM_WINDOWPOSCHANGED. The record carries the clamped size and
    // the filled-in position.
    if (moved || sized || shown || hidden) SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint) {
    // SWP_NOREDRAW is read only when a window is shown, so a move or resize still invalidates even
    // when repaint is FALSE.
    return SetWindowPos(hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// A top-level window goes to the top of its siblings but stays below any topmost window after the
// partition in SetWindowPos.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Runs entirely under the lock and sends no messages. It returns the old parent, or the desktop
// handle for a top-level window. A stale new parent, the window itself, or one of its descendants
// is refused, while a null new parent makes the window top-level.
HWND SetParent(HWND hwnd, HWND newParent) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w || (newParent && !Find(newParent)) || newParent == hwnd) return nullptr;
    for (Window* p = Find(newParent); p; p = IsTopLevel(p) ? nullptr : Find(p->parent))
        if (p->handle == hwnd) return nullptr;  // would make a cycle
    HWND old = IsTopLevel(w) ? GetDesktopWindow() : w->parent;
    // Composition is marked dirty both before and after the move, covering the old place and the
    // new one.
    MarkComposeDirty(hwnd);
    bool wasTop = IsTopLevel(w);
    RemoveSibling(SiblingList(w), hwnd);
    if (newParent) {
        w->parent = newParent;
        w->style |= WS_CHILD;
        w->style &= ~WS_POPUP;
        Find(newParent)->children.push_back(hwnd);
        // The window joins the top of its new sibling list. A top-level window becoming a child is
        // withdrawn from the presenter, a child becoming top-level is announced to it, and the
        // owner field is left as it was.
        if (wasTop) ActivePresenter().windowDestroyed(hwnd);
    } else {
        w->parent = nullptr;
        w->style &= ~WS_CHILD;
        S().topLevels.push_back(hwnd);
        if (!wasTop) ActivePresenter().windowCreated(hwnd);
    }
    MarkComposeDirty(hwnd);
    return old;
}

HWND GetParent(HWND hwnd) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    if (!IsTopLevel(w)) return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    // GA_PARENT gives the desktop for a top-level window. Any other flag climbs to the top-level
    // ancestor, and GA_ROOTOWNER then follows owners for as long as they still exist.
    if (flags == GA_PARENT) return IsTopLevel(w) ? GetDesktopWindow() : w->parent;
    while (!IsTopLevel(w)) w = Find(w->parent);
    if (flags == GA_ROOTOWNER)
        while (w->owner && Find(w->owner)) w = Find(w->owner);
    return w->handle;
}

HWND GetDesktopWindow() { return reinterpret_cast<HWND>(uintptr_t(0x10)); }

HWND GetWindow(HWND hwnd, UINT cmd) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    if (cmd == GW_OWNER) return IsTopLevel(w) ? w->owner : nullptr;
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.back();
    // Example with siblings [A, B, C] and C on top: GW_HWNDFIRST is C, GW_HWNDLAST is A,
    // GW_HWNDNEXT of B is A, and GW_HWNDPREV of B is C.
    auto& sib = SiblingList(w);  // back to front; "next" goes down the z-order
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    if (it == sib.end()) return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST: return sib.back();
    case GW_HWNDLAST: return sib.front();
    case GW_HWNDNEXT: return it == sib.begin() ? nullptr : *(it - 1);
    case GW_HWNDPREV: return it + 1 == sib.end() ? nullptr : *(it + 1);
    }
    return nullptr;
}

// With no window it gives the top of the top-level list; otherwise it gives the window's top
// child.
HWND GetTopWindow(HWND hwnd) {
    if (!hwnd) {
        std::lock_guard lock(S().m);
        return S().topLevels.empty() ? nullptr : S().topLevels.back();
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetDlgItem(HWND dialog, int id) {
    std::lock_guard lock(S().m);
    Window* w = Find(dialog);
    if (!w) return nullptr;
    // Searches the direct children from the top of the z-order, so if two controls share an id the
    // upper one is found.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (Window* c = Find(*it); c && c->id == id) return *it;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    // Top-level windows report 0, even though GWL_ID stores an id for them.
    return w && !IsTopLevel(w) ? int(w->id) : 0;
}

BOOL GetWindowRect(HWND hwnd, RECT* r) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w || !r) return FALSE;
    POINT o = WindowOrigin(w);
    *r = {o.x, o.y, o.x + w->rect.width(), o.y + w->rect.height()};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* r) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w || !r) return FALSE;
    // Example: a 400 x 300 window with insets 8, 30, 8, 8 has a client rect of 0, 0, 384, 262, and
    // neither side goes below 0.
    RECT in = ClientInsets(w);
    *r = {0, 0, std::max(0, w->rect.width() - in.left - in.right), std::max(0, w->rect.height() - in.top - in.bottom)};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* p) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w || !p) return FALSE;
    POINT o = ClientOrigin(w);
    p->x += o.x;
    p->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* p) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w || !p) return FALSE;
    POINT o = ClientOrigin(w);
    p->x -= o.x;
    p->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    std::lock_guard lock(S().m);
    POINT a{}, b{};
    // A null or stale handle counts as an origin of 0, 0, that is, screen coordinates. The return
    // value packs dx and dy into 16 bits each, and points may be null only when count is 0.
    if (Window* w = Find(from)) a = ClientOrigin(w);
    if (Window* w = Find(to)) b = ClientOrigin(w);
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) points[i].x += dx, points[i].y += dy;
    return MAKELPARAM(unsigned(dx), unsigned(dy));
}

HWND FindWindowEx(HWND parent, HWND after, const char* className, const char* title) {
    std::lock_guard lock(S().m);
    std::vector<HWND> list;
    if (parent) {
        Window* p = Find(parent);
        if (!p) return nullptr;
        list.assign(p->children.rbegin(), p->children.rend());
    } else {
        list.assign(S().topLevels.rbegin(), S().topLevels.rend());
    }
    // The list runs from the top of the z-order down, and if after is not in it, nothing is found.
    // Class names compare without regard to case, titles exactly.
    bool started = after == nullptr;
    for (HWND h : list) {
        if (!started) {
            started = h == after;
            continue;
        }
        Window* w = Find(h);
        if (!w || w->destroying) continue;
        if (className && !EqualNoCase(w->cls->name, className)) continue;
        if (!MatchesText(w->title, title)) continue;
        return h;
    }
    return nullptr;
}

HWND FindWindow(const char* className, const char* title) { return FindWindowEx(nullptr, nullptr, className, title); }

// The subtree is collected under the lock and the callback runs without it, so the callback may
// create or destroy windows: destroyed ones are skipped and new ones are not visited. Example: P
// with children [A, B], where B holds C, gives B, C, A. Always returns TRUE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
    std::vector<HWND> all;
    {
        std::lock_guard lock(S().m);
        // Depth first, top of the z-order first, the way the system lists them.
        std::function<void(HWND)> walk = [&](HWND h) {
            Window* w = Find(h);
            if (!w) return;
            for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
                all.push_back(*it);
                walk(*it);
            }
        };
        walk(parent);
    }
    for (HWND h : all)
        if (IsWindow(h) && !proc(h, param)) break;
    return TRUE;
}

// Goes through the window procedure, which stores or refuses the text; a zero result counts as
// failure.
BOOL SetWindowText(HWND hwnd, const char* text) { return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0; }

int GetWindowText(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

std::string GetWindowTextString(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    // One extra byte holds the terminator. The string is then cut to what WM_GETTEXT actually
    // wrote, which may be shorter if the text changed between the two messages.
    std::string s(size_t(n) + 1, '\0');
    int got = GetWindowText(hwnd, s.data(), n + 1);
    s.resize(size_t(std::max(got, 0)));
    return s;
}

namespace detail {
// The stored title, for DefWindowProc.
std::string& TitleOf(Window* w) { return w->title; }
}  // namespace detail

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(IsTopLevel(w) ? w->owner : w->parent);
    case GWL_ID: return w->id;
    // Style values go through LONG, so a set high bit comes back sign-extended.
    case GWL_STYLE: return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE: return LONG_PTR(LONG(w->exStyle));
    case GWL_USERDATA: return w->userData;
    }
    // A non-negative index reads the extra bytes: a whole LONG_PTR if it fits, otherwise a
    // sign-extended LONG. Example on a 64-bit build with 12 extra bytes: index 8 reads 4 bytes,
    // and index 10 reads nothing and returns 0.
    if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    if (index >= 0 && size_t(index) + sizeof(LONG) <= w->extra.size()) {
        LONG v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    return 0;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    LONG_PTR old = 0;
    bool styleChanged = false;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w) return 0;
        switch (index) {
        case GWL_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(w->proc);
            // A null procedure is ignored, though the current one is still returned.
            if (value) w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWL_HINSTANCE: old = reinterpret_cast<LONG_PTR>(w->instance); w->instance = reinterpret_cast<HINSTANCE>(value); return old;
        case GWL_HWNDPARENT:
            old = reinterpret_cast<LONG_PTR>(w->owner);
            // Only a top-level window's owner changes; for a child the owner is reported but left
            // as it is.
            if (IsTopLevel(w)) w->owner = reinterpret_cast<HWND>(value);
            return old;
        case GWL_ID: old = w->id; w->id = value; return old;
        case GWL_STYLE:
            old = LONG(w->style);
            w->style = DWORD(value);
            styleChanged = true;
            break;
        case GWL_EXSTYLE:
            old = LONG(w->exStyle);
            w->exStyle = DWORD(value);
            styleChanged = true;
            break;
        case GWL_USERDATA: old = w->userData; w->userData = value; return old;
        default:
            // Follows the same width rule as the getter. An index that fits neither width writes
            // nothing and returns 0.
            if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= w->extra.size()) {
                std::memcpy(&old, w->extra.data() + index, sizeof old);
                std::memcpy(w->extra.data() + index, &value, sizeof value);
            } else if (index >= 0 && size_t(index) + sizeof(LONG) <= w->extra.size()) {
                LONG o, v = LONG(value);
                std::memcpy(&o, w->extra.data() + index, sizeof o);
                std::memcpy(w->extra.data() + index, &v, sizeof v);
                old = o;
            }
            return old;
        }
    }
    // Style changes mark the window for recomposition once the lock is released; no other notice
    // is sent.
    if (styleChanged) MarkComposeDirty(hwnd);
    return old;
}

BOOL SetProp(HWND hwnd, const char* name, HANDLE value) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w || !name) return FALSE;
    w->props[name] = value;
    return TRUE;
}

HANDLE GetProp(HWND hwnd, const char* name) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w || !name) return nullptr;
    auto it = w->props.find(name);
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND hwnd, const char* name) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w || !name) return nullptr;
    auto it = w->props.find(name);
    if (it == w->props.end()) return nullptr;
    HANDLE v = it->second;
    w->props.erase(it);
    return v;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w) return 0;
    // Every window reports this process's id; the thread id is that of the thread that created the
    // window.
    if (processId) *processId = DWORD(::getpid());
    return w->threadId;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    return proc ? proc(hwnd, msg, w, l) : 0;
}

}  // namespace platform::win
