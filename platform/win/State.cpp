/*
 * Holds the process-wide window state and each thread's message queue. S() owns the window table,
 * queue map and one mutex; a thread gets a ThreadQueue on its first CurrentQueue() call, and when
 * the thread ends its top-level windows are destroyed and senders waiting on it released. The
 * remaining helpers answer geometry and state questions from the window table, and Find, NewHandle
 * and the geometry helpers take no lock themselves.
 */
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/win/Internal.h"
#include "platform/win/Presenter.h"
#include "platform/win/Surface.h"

namespace platform::win {

// The thread id is fetched once per thread and cached.
DWORD GetCurrentThreadId() {
    static thread_local DWORD id = DWORD(::syscall(SYS_gettid));
    return id;
}

namespace detail {

// strcasecmp ignores ASCII case, so "VK_F1" and "vk_f1" are one key.
bool LessNoCase::operator()(const std::string& a, const std::string& b) const {
    return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}
bool EqualNoCase(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// A nonblocking eventfd counter; if it cannot be made, wakeFd stays negative and the destructor
// skips close.
ThreadQueue::ThreadQueue() { wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }
ThreadQueue::~ThreadQueue() {
    if (wakeFd >= 0) ::close(wakeFd);
}
void ThreadQueue::wake() {
    // One pending wake-up is enough: the waiter looks at every queue after draining it.
    if (signalled.exchange(true)) return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
}
void ThreadQueue::drainWake() {
    // Drain first, then allow the next write: a wake-up in between finds `signalled` still
    // set and skips its write, but its message is already queued and the caller looks at
    // the queues next.
    uint64_t v;
    // A read returns the counter and resets it to zero, however many writes came before.
    [[maybe_unused]] ssize_t n = ::read(wakeFd, &v, sizeof v);
    signalled = false;
}

State& S() {
    static State* s = new State;  // never destroyed: threads may outlive static destruction
    return *s;
}

namespace {
struct QueueHolder {
    std::shared_ptr<ThreadQueue> q;
    ~QueueHolder() {
        if (!q) return;
        // Windows of an ending thread go away with it; senders waiting on it are released.
        std::vector<HWND> mine;
        {
            std::lock_guard lock(S().m);
            for (auto& [h, w] : S().windows)
                if (w->threadId == q->threadId && IsTopLevel(w.get())) mine.push_back(w->handle);
        }
        // Windows are collected under S().m and destroyed after it is released.
        for (HWND h : mine) DestroyWindow(h);
        std::lock_guard lock(S().m);
        S().queues.erase(q->threadId);
        std::lock_guard ql(q->m);
        q->alive = false;
        // Each message still waiting is marked abandoned and done, and its sender's queue is woken
        // so the sender can see the result.
        for (auto& s : q->sent) {
            s->abandoned = true;
            s->done = true;
            if (s->sender) s->sender->wake();
        }
        q->sent.clear();
    }
};
thread_local QueueHolder t_queue;
}  // namespace

// Made on first call from each thread. The map keeps the queue only weakly, as QueueOf's lock()
// shows; t_queue holds the thread's strong reference.
std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (!t_queue.q) {
        auto q = std::make_shared<ThreadQueue>();
        q->threadId = GetCurrentThreadId();
        std::lock_guard lock(S().m);
        S().queues[q->threadId] = q;
        t_queue.q = q;
    }
    return t_queue.q;
}

std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId) {
    std::lock_guard lock(S().m);
    auto it = S().queues.find(threadId);
    return it == S().queues.end() ? nullptr : it->second.lock();
}

Window* Find(HWND hwnd) {
    auto it = S().windows.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == S().windows.end()) return nullptr;
    return it->second.get();
}

// Consecutive handles differ by 4 and none is given out twice.
HWND NewHandle() {
    uintptr_t h = S().nextHandle;
    S().nextHandle += 4;
    return reinterpret_cast<HWND>(h);
}

void WakeAllQueues() {
    std::lock_guard lock(S().m);
    for (auto& [id, weak] : S().queues)
        if (auto q = weak.lock()) q->wake();
}

// Only a WS_CHILD window with a parent is a child; a WS_CHILD with no parent counts as top level.
bool IsTopLevel(const Window* w) { return !(w->style & WS_CHILD) || !w->parent; }

// A child whose parent is not found falls back to the top-level list.
WindowList& SiblingList(Window* w) {
    if (!IsTopLevel(w))
        if (Window* p = Find(w->parent)) return p->children;
    return S().topLevels;
}

// Scans from both ends at once, for a list of five checking 0, 4, 1, 3, 2, and removes only the
// first match found.
void RemoveSibling(WindowList& list, HWND hwnd) {
    for (size_t front = 0, back = list.size(); front < back; ++front) {
        if (list[front] == hwnd) {
            list.erase(list.begin() + ptrdiff_t(front));
            return;
        }
        if (list[--back] == hwnd) {
            list.erase(list.begin() + ptrdiff_t(back));
            return;
        }
    }
}

bool FramedByDesktop(const Window* w) {
    return IsTopLevel(w) && (w->style & WS_CAPTION) == WS_CAPTION && ActivePresenter().framesCaptionedWindows();
}

// With a desktop frame only a client edge of 2 remains. Otherwise a thick frame with a caption
// gives {4, 22, 4, 4}, and WS_EX_CLIENTEDGE makes it {6, 24, 6, 6}.
RECT ClientInsets(const Window* w) {
    if (FramedByDesktop(w)) {
        int edge = (w->exStyle & WS_EX_CLIENTEDGE) ? 2 : 0;
        return {edge, edge, edge, edge};
    }
    int b = 0;
    if (w->style & WS_THICKFRAME)
        b = 4;
    else if (w->style & WS_DLGFRAME)
        b = 3;
    else if (w->style & WS_BORDER)
        b = 1;
    if (w->exStyle & WS_EX_CLIENTEDGE) b += 2;
    int caption = (w->style & WS_CAPTION) == WS_CAPTION ? 18 : 0;
    return {b, b + caption, b, b};
}

// The part of the window its parent's visible client area leaves in view, in the window's own
// coordinates, never less than 1x1. A 20x20 child at (90, 10) in a top-level 100x100 parent with
// 1-pixel insets gets {0, 0, 8, 20}.
RECT SurfaceRect(const Window* w) {
    const int64_t cx = std::max<LONG>(1, w->rect.width()), cy = std::max<LONG>(1, w->rect.height());
    if (IsTopLevel(w)) return {0, 0, LONG(cx), LONG(cy)};
    const Window* p = Find(w->parent);
    if (!p) return {0, 0, LONG(cx), LONG(cy)};
    // What can be seen of the parent's client area, in the parent's window coordinates,
    // then in this window's.
    const RECT seen = SurfaceRect(p);
    const RECT in = ClientInsets(p);
    const int64_t dx = int64_t(in.left) + w->rect.left, dy = int64_t(in.top) + w->rect.top;
    const int64_t left = std::max<int64_t>(seen.left, in.left) - dx;
    const int64_t top = std::max<int64_t>(seen.top, in.top) - dy;
    const int64_t right = std::min<int64_t>(seen.right, int64_t(p->rect.width()) - in.right) - dx;
    const int64_t bottom = std::min<int64_t>(seen.bottom, int64_t(p->rect.height()) - in.bottom) - dy;
    const int64_t l = std::clamp<int64_t>(left, 0, cx - 1), t = std::clamp<int64_t>(top, 0, cy - 1);
    return {LONG(l), LONG(t), LONG(std::clamp<int64_t>(right, l + 1, cx)), LONG(std::clamp<int64_t>(bottom, t + 1, cy))};
}

bool SurfaceFits(const Window* w, const RECT& r) {
    return w->surface && w->surfaceAt.x == r.left && w->surfaceAt.y == r.top && w->surface->width() == r.right - r.left &&
           w->surface->height() == r.bottom - r.top;
}

// Only an existing surface that no longer fits is dropped; the whole client area is then queued
// for update, erase and nonclient paint, and the owning queue woken.
void RefitSurface(Window* w) {
    if (!w->surface || SurfaceFits(w, SurfaceRect(w))) return;
    w->surface.reset();
    const RECT in = ClientInsets(w);
    w->update = Region(RECT{0, 0, std::max<LONG>(0, w->rect.width() - in.left - in.right),
                            std::max<LONG>(0, w->rect.height() - in.top - in.bottom)});
    w->erase = true;
    w->ncPaint = true;
    if (w->queue) w->queue->wake();
}

void RefitChildSurfaces(Window* w) {
    for (HWND h : w->children)
        if (Window* c = Find(h)) {
            RefitSurface(c);
            RefitChildSurfaces(c);
        }
}

// Screen position: a child adds its rect to the parent's client origin, recursing up to the top
// level.
POINT WindowOrigin(const Window* w) {
    if (IsTopLevel(w)) return {w->rect.left, w->rect.top};
    Window* p = Find(w->parent);
    POINT o = p ? ClientOrigin(p) : POINT{};
    return {o.x + w->rect.left, o.y + w->rect.top};
}

POINT ClientOrigin(const Window* w) {
    POINT o = WindowOrigin(w);
    RECT in = ClientInsets(w);
    return {o.x + in.left, o.y + in.top};
}

// A hidden or iconic window anywhere up the chain hides it; a parent that is not found makes it
// invisible.
bool IsReallyVisible(const Window* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE) || w->iconic) return false;
        if (IsTopLevel(w)) return true;
        w = Find(w->parent);
    }
    return false;
}

bool IsReallyEnabled(const Window* w) {
    while (w) {
        if (w->style & WS_DISABLED) return false;
        if (IsTopLevel(w)) return true;
        w = Find(w->parent);
    }
    return false;
}

}  // namespace detail
}  // namespace platform::win
