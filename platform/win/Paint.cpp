// Update regions, WM_PAINT and the composition of a top-level window's tree.
#include <algorithm>
#include <atomic>
#include <functional>

#include "platform/win/Gdi.h"
#include "platform/win/GdiInternal.h"
#include "platform/win/Internal.h"
#include "platform/win/Presenter.h"

namespace platform::win {
using namespace detail;

namespace {

// Size less the frame insets, each side clamped at zero: a 100-wide window with 4-pixel side
// insets gives right = 92, and a window narrower than its insets gives an empty rectangle.
RECT ClientRectOf(const Window* w) {
    RECT in = ClientInsets(w);
    return {0, 0, std::max(0, w->rect.width() - in.left - in.right), std::max(0, w->rect.height() - in.top - in.bottom)};
}

// State lock held. `area` in the window's client coordinates.
void InvalidateLocked(Window* w, const Region& area, bool erase, bool children) {
    // The copy is clipped for this window, while each child starts again from the unclipped `area`
    // and is clipped to its own client rectangle in its own call.
    Region a = area;
    a.intersect(ClientRectOf(w));
    if (!a.empty()) {
        w->update.unite(a);
        if (erase) w->erase = true;
        // Waking the owner's queue lets its loop notice the new paint work.
        w->queue->wake();
    }
    if (!children) return;
    for (HWND k : w->children) {
        Window* c = Find(k);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        Region ca = area;
        RECT in = ClientInsets(c);
        // A child's client origin in the parent's client coordinates is its rect origin plus its
        // own insets: a child at (10,20) with 2-pixel insets maps parent point (15,25) to (3,3).
        ca.offset(-(c->rect.left + in.left), -(c->rect.top + in.top));
        // A child with WS_CLIPCHILDREN is invalidated itself but its own children are not.
        InvalidateLocked(c, ca, erase, children && !(c->style & WS_CLIPCHILDREN));
    }
}

void ValidateLocked(Window* w, const Region* area) {
    if (area)
        w->update.subtract(*area);
    else
        w->update.clear();
    // The erase request lasts only while some area is still invalid.
    if (w->update.empty()) w->erase = false;
}

// Once the client area is valid, a pending frame paint is taken here (and sent by the
// caller) rather than left to keep WM_PAINT coming.
bool TakeFramePaint(Window* w) {
    // Only a fully valid window gives up its pending frame paint; its internal paint request is
    // dropped at the same time, so nothing keeps it pending.
    if (!w->update.empty()) return false;
    w->internalPaint = false;
    bool frame = w->ncPaint;
    w->ncPaint = false;
    return frame;
}

bool PaintPending(const Window* w) {
    return (w->style & WS_VISIBLE) && !w->iconic && (!w->update.empty() || w->ncPaint || w->internalPaint);
}

}  // namespace

namespace detail {

// Searches this thread's top-level windows from the back of the list, each depth-first with the
// parent checked before its children and children from the back. A hidden or iconic window hides
// its whole subtree; with `filter`, only the filter window or its descendants are returned, though
// the walk still passes through others.
HWND FindPaintWindow(ThreadQueue& q, HWND filter) {
    std::lock_guard lock(S().m);
    std::function<HWND(HWND)> walk = [&](HWND h) -> HWND {
        Window* w = Find(h);
        if (!w || !(w->style & WS_VISIBLE) || w->iconic) return nullptr;
        if (PaintPending(w) && (!filter || h == filter || IsChild(filter, h))) return h;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            if (HWND r = walk(*it)) return r;
        return nullptr;
    };
    for (auto it = S().topLevels.rbegin(); it != S().topLevels.rend(); ++it) {
        Window* w = Find(*it);
        if (!w || w->threadId != q.threadId) continue;
        if (HWND r = walk(*it)) return r;
    }
    return nullptr;
}

// The compose flag lives on top-level windows, so the parent chain is climbed; if a link cannot be
// found, nothing is marked.
void MarkComposeDirty(HWND hwnd) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    while (w && !IsTopLevel(w)) w = Find(w->parent);
    if (w) {
        w->composeDirty = true;
        w->queue->wake();
    }
}

}  // namespace detail

// A null rectangle means the whole client area; children are included unless the window has
// WS_CLIPCHILDREN.
BOOL InvalidateRect(HWND hwnd, const RECT* r, BOOL erase) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    Region area(r ? *r : ClientRectOf(w));
    InvalidateLocked(w, area, erase != FALSE, !(w->style & WS_CLIPCHILDREN));
    return TRUE;
}

// A null region means the whole client area; a handle that names no region fails without
// invalidating anything.
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    Region area(ClientRectOf(w));
    if (rgn) {
        const Region* src = RegionOf(rgn);
        if (!src) return FALSE;
        area = *src;
    }
    InvalidateLocked(w, area, erase != FALSE, !(w->style & WS_CLIPCHILDREN));
    return TRUE;
}

// A window validated whole without BeginPaint still gets its frame drawn, and no further
// WM_PAINT comes for it.
BOOL ValidateRect(HWND hwnd, const RECT* r) {
    // The frame paint is taken under the lock but sent after it is released, so the handler runs
    // without the state lock held.
    bool frame = false;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        if (r) {
            Region a(*r);
            ValidateLocked(w, &a);
        } else {
            ValidateLocked(w, nullptr);
        }
        frame = TakeFramePaint(w);
    }
    if (frame) SendMessage(hwnd, WM_NCPAINT, 1, 0);
    return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
    bool frame = false;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        ValidateLocked(w, rgn ? RegionOf(rgn) : nullptr);
        frame = TakeFramePaint(w);
    }
    if (frame) SendMessage(hwnd, WM_NCPAINT, 1, 0);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* r, BOOL) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (r) *r = w->update.bounds();
    return !w->update.empty();
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    Region* out = RegionOf(rgn);
    if (!w || !out) return 0;
    *out = w->update;
    // Returns 1, 2 or 3 for an empty, single-rectangle or multi-rectangle region, and 0 when the
    // window or region handle is unknown.
    return out->empty() ? 1 : (out->rects().size() == 1 ? 2 : 3);
}

// Pending state is read under the lock; WM_PAINT is then sent directly, and only when there is
// paint work.
BOOL UpdateWindow(HWND hwnd) {
    bool pending;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        pending = PaintPending(w);
    }
    if (pending) SendMessage(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

// The area is the region when its handle is known, else the rectangle, else the whole client area.
BOOL RedrawWindow(HWND hwnd, const RECT* r, HRGN rgn, UINT flags) {
    std::vector<HWND> toUpdate;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        Region area(ClientRectOf(w));
        if (rgn && RegionOf(rgn))
            area = *RegionOf(rgn);
        else if (r)
            area = Region(*r);
        // RDW_ALLCHILDREN decides both how deep invalidation goes and whether RDW_UPDATENOW
        // collects descendants.
        bool children = (flags & RDW_ALLCHILDREN) != 0;
        if (flags & RDW_INVALIDATE) InvalidateLocked(w, area, (flags & RDW_ERASE) != 0, children);
        if (flags & RDW_FRAME) w->ncPaint = true;
        if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
        // These run in this order, so RDW_INVALIDATE with RDW_VALIDATE leaves the same area valid.
        if (flags & RDW_VALIDATE) ValidateLocked(w, &area);
        if (flags & RDW_UPDATENOW) {
            // Windows are collected under the lock, each parent before its children, and updated
            // after release because UpdateWindow takes the lock itself.
            std::function<void(HWND)> collect = [&](HWND h) {
                Window* x = Find(h);
                if (!x) return;
                toUpdate.push_back(h);
                if (children)
                    for (auto it = x->children.rbegin(); it != x->children.rend(); ++it) collect(*it);
            };
            collect(hwnd);
        }
    }
    for (HWND h : toUpdate) UpdateWindow(h);
    return TRUE;
}

// The frame paint is taken and sent before the update region is read, so anything the WM_NCPAINT
// handler invalidates falls into this paint; the window is looked up again because the send may
// have destroyed it.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!ps) return nullptr;
    bool nc = false;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w) return nullptr;
        nc = w->ncPaint;
        w->ncPaint = false;
    }
    if (nc) SendMessage(hwnd, WM_NCPAINT, 1, 0);
    Region area;
    bool erase;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w) return nullptr;
        area = w->update;
        erase = w->erase;
        w->update.clear();
        w->erase = false;
        w->internalPaint = false;
    }
    HDC dc = CreateWindowDC(hwnd, false, &area);
    ps->hdc = dc;
    ps->rcPaint = area.bounds();
    // TRUE tells the caller to erase; it becomes FALSE only when WM_ERASEBKGND was sent and
    // returned nonzero.
    ps->fErase = TRUE;
    if (erase && dc) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
    // Marking the top-level window makes the next PresentDirty compose and present the newly
    // painted pixels.
    MarkComposeDirty(hwnd);
    return TRUE;
}

// A null region removes the shape; an unknown handle returns 0 and keeps the old shape. Only
// top-level windows tell the presenter, under the lock, before the caller's handle is deleted.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
    bool top;
    std::unique_ptr<Region> copy;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w) return 0;
        if (region) {
            Region* r = RegionOf(region);
            if (!r) return 0;
            copy = std::make_unique<Region>(*r);
        }
        w->windowRegion = std::move(copy);
        top = IsTopLevel(w);
        if (top) ActivePresenter().windowShapeChanged(hwnd, w->windowRegion.get());
    }
    if (region) DeleteObject(region);  // the window owns it now
    if (redraw) MarkComposeDirty(hwnd);
    return 1;
}

// Returns 0 when the window has no region set, otherwise the same 1/2/3 codes as GetUpdateRgn.
int GetWindowRgn(HWND hwnd, HRGN out) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    Region* r = RegionOf(out);
    if (!w || !r || !w->windowRegion) return 0;
    *r = *w->windowRegion;
    return r->empty() ? 1 : (r->rects().size() == 1 ? 2 : 3);
}

namespace detail {

// Composes the window and its visible children into `target` at (ox, oy), clipped to `clip`
// (target coordinates). State lock held.
void ComposeTree(Window* w, Surface& target, int ox, int oy, const Region& clip) {
    // A hidden window hides its whole subtree.
    if (!(w->style & WS_VISIBLE)) return;
    // This window's visible part: its rectangle at (ox, oy), cut to its shape and to the clip
    // passed down by its parent.
    Region mine(RECT{ox, oy, ox + w->rect.width(), oy + w->rect.height()});
    if (w->windowRegion) {
        Region shape = *w->windowRegion;
        shape.offset(ox, oy);
        mine.intersect(shape);
    }
    mine.intersect(clip);
    if (mine.empty()) return;
    if (w->surface) {
        // The clip is set only for this composite and removed right after, so later windows are
        // not limited by it.
        pixman_image_set_clip_region32(target.image(), mine.raw());
        pixman_image_composite32(PIXMAN_OP_OVER, w->surface->image(), nullptr, target.image(), 0, 0, 0, 0,
                                 ox + w->surfaceAt.x, oy + w->surfaceAt.y, w->surface->width(), w->surface->height());
        pixman_image_set_clip_region32(target.image(), nullptr);
    }
    RECT in = ClientInsets(w);
    Region childClip = mine;
    // Children are clipped to this window's client area inside its insets as well as to its
    // visible part, and drawn in list order, so later children cover earlier ones.
    RECT client{ox + in.left, oy + in.top, ox + w->rect.width() - in.right, oy + w->rect.height() - in.bottom};
    childClip.intersect(client);
    for (HWND k : w->children)
        if (Window* c = Find(k)) ComposeTree(c, target, ox + in.left + c->rect.left, oy + in.top + c->rect.top, childClip);
}

}  // namespace detail

// The window is shown for the duration of the compose so a hidden window can still be captured;
// its visibility is restored afterwards.
std::unique_ptr<Surface> ComposeWindow(HWND hwnd) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    auto out = std::make_unique<Surface>(w->rect.width(), w->rect.height(), 0);
    Region all(RECT{0, 0, w->rect.width(), w->rect.height()});
    bool visible = (w->style & WS_VISIBLE) != 0;
    w->style |= WS_VISIBLE;
    ComposeTree(w, *out, 0, 0, all);
    if (!visible) w->style &= ~WS_VISIBLE;
    return out;
}

std::unique_ptr<Surface> ComposeScreen(COLORREF desktop) {
    SIZE sz = ActivePresenter().screenSize();
    auto out = std::make_unique<Surface>(sz.cx, sz.cy, ToArgb(desktop));
    std::lock_guard lock(S().m);
    Region all(RECT{0, 0, sz.cx, sz.cy});
    // Windows are drawn in list order, later ones over earlier, matching FindPaintWindow, which
    // searches from the back.
    for (HWND h : S().topLevels) {
        Window* w = Find(h);
        if (!w || w->iconic) continue;
        ComposeTree(w, *out, w->rect.left, w->rect.top, all);
    }
    // Every screen pixel is forced opaque after composition.
    for (uint32_t& p : out->pixels()) p |= 0xFF000000u;
    return out;
}

void PaintPendingNow() {
    MSG m;
    auto q = CurrentQueue();
    // The loop stops after 10000 paints even if work keeps appearing.
    for (int guard = 0; guard < 10000; ++guard) {
        HWND h = FindPaintWindow(*q, nullptr);
        if (!h) break;
        SendMessage(h, WM_PAINT, 0, 0);
        std::lock_guard lock(S().m);
        if (Window* w = Find(h); w && PaintPending(w)) {
            w->update.clear();  // a procedure that never validates must not hang this loop
            w->ncPaint = w->internalPaint = false;
        }
    }
    (void)m;
    // Windows painted above are marked by EndPaint, so presenting follows the paints.
    PresentDirty();
}

namespace {

// Counts each compose made for presenting; PresentComposeCount reads it.
std::atomic<uint64_t> g_presentComposes{0};

// Composes a shown top-level window into the surface it keeps for that (made again only when
// the window's size changed) and takes that surface out of the window for presenting; NULL
// for a window that cannot be seen, which stays marked so that it is composed once shown.
std::unique_ptr<Surface> ComposeForPresent(HWND h) {
    std::lock_guard lock(S().m);
    Window* w = Find(h);
    // A window that cannot be seen keeps composeDirty set.
    if (!w || !w->composeDirty || !IsReallyVisible(w)) return nullptr;
    w->composeDirty = false;
    // The kept surface leaves the window while presenting and is reused when its size still
    // matches; otherwise a new transparent one is made.
    std::unique_ptr<Surface> out = std::move(w->composed);
    const int cx = w->rect.width(), cy = w->rect.height();
    if (!out || out->width() != cx || out->height() != cy)
        out = std::make_unique<Surface>(cx, cy, 0);
    else
        out->fill(0);
    ComposeTree(w, *out, 0, 0, Region(RECT{0, 0, cx, cy}));
    ++g_presentComposes;
    return out;
}

}  // namespace

uint64_t PresentComposeCount() { return g_presentComposes; }

namespace detail {
// Only this thread's windows are gathered, under one lock; each is then composed with its own lock
// and presented without one.
void PresentDirty() {
    std::vector<HWND> dirty;
    DWORD me = GetCurrentThreadId();
    {
        std::lock_guard lock(S().m);
        for (HWND h : S().topLevels)
            if (Window* w = Find(h); w && w->composeDirty && w->threadId == me) dirty.push_back(h);
    }
    for (HWND h : dirty) {
        std::unique_ptr<Surface> img = ComposeForPresent(h);
        if (!img) continue;
        // Presented without the state lock (the presenter takes its own); the surface goes
        // back to its window for the next compose.
        ActivePresenter().present(h, *img);
        std::lock_guard lock(S().m);
        // The surface goes back only if the window still exists and holds none; otherwise it is
        // freed here.
        if (Window* w = Find(h); w && !w->composed) w->composed = std::move(img);
    }
}
}  // namespace detail

}  // namespace platform::win
