// Flashing captions, the last active popup of an owner and screen changes.
#include <vector>

#include "platform/win/Internal.h"
#include "platform/win/Presenter.h"

namespace platform::win {
using namespace detail;

// The flash state lives on the root window, so a child handle flashes its top-level window; both
// lookups happen under the one lock.
BOOL FlashWindow(HWND hwnd, BOOL invert) {
    bool wasActive;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        w = Find(GetAncestor(hwnd, GA_ROOT));
        if (!w) return FALSE;
        bool active = w->queue->active == w->handle;
        // The caption is drawn active when real activation and the flashed flag differ: an active
        // window that is already flashed is drawn inactive, so this answers FALSE.
        wasActive = active != w->flashed;
        w->flashed = invert ? !w->flashed : false;
        w->ncPaint = true;
        w->queue->wake();
    }
    // The presenter is told only after the lock is released.
    ActivePresenter().windowFlashed(GetAncestor(hwnd, GA_ROOT), invert != FALSE);
    return wasActive;
}

BOOL MessageBeep(UINT) {
    ActivePresenter().beep();
    return TRUE;
}

HWND GetLastActivePopup(HWND owner) {
    std::lock_guard lock(S().m);
    Window* w = Find(owner);
    if (!w) return nullptr;
    HWND popup = w->lastActivePopup;
    Window* p = popup ? Find(popup) : nullptr;
    if (!p || p->destroying || !(p->style & WS_VISIBLE) || (p->style & WS_DISABLED)) return owner;
    // Still owned by it (ownership may have moved since).
    for (Window* o = p; o && o->owner; o = Find(o->owner))
        if (o->owner == owner) return popup;
    // The popup's owner chain no longer reaches `owner`, so it now belongs to another owner.
    return owner;
}

void BroadcastDisplayChange() {
    Presenter& p = ActivePresenter();
    SIZE size = p.screenSize();
    WPARAM bpp = WPARAM(p.bitsPerPixel());
    std::vector<HWND> tops;
    {
        std::lock_guard lock(S().m);
        // The copy lets the sends run without the lock; windows may be destroyed in between, hence
        // the IsWindow check.
        tops.assign(S().topLevels.begin(), S().topLevels.end());
    }
    for (HWND h : tops) {
        if (!IsWindow(h)) continue;
        LRESULT ignored;
        // Each window gets at most 2000 ms, so a stuck thread delays the broadcast but cannot stop
        // it.
        SendMessageTimeout(h, WM_DISPLAYCHANGE, bpp, MAKELPARAM(unsigned(size.cx), unsigned(size.cy)), 2000, &ignored);
    }
}

}  // namespace platform::win
