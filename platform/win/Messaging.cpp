// Sent and posted messages, the per-thread queues, timers and message-filter hooks.
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "common/ProgressInterface.h"
#include "platform/win/Clock.h"
#include "platform/win/Internal.h"
#include "platform/win/Presenter.h"

namespace platform::win {
using namespace detail;

namespace {

// 0 and 0 accept every message. first > last is a wrapped range: first 0x400 and last 0x100 accept
// anything at or above 0x400 or at or below 0x100.
bool InRange(UINT msg, UINT first, UINT last) {
    if (first == 0 && last == 0) return true;
    if (first <= last) return msg >= first && msg <= last;
    return msg >= first || msg <= last;
}

// Double clicks count as presses too, so DispatchMessage tracks their releases as well.
bool IsButtonPress(UINT msg) {
    return msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK ||
           msg == WM_MBUTTONDOWN || msg == WM_MBUTTONDBLCLK;
}

// Non-client releases count, so a press released over a frame still ends.
bool IsButtonRelease(UINT msg) {
    return msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP || msg == WM_NCLBUTTONUP ||
           msg == WM_NCRBUTTONUP || msg == WM_NCMBUTTONUP;
}

// A null filter accepts all messages; HWND(-1) accepts only thread messages (null hwnd). Any other
// filter accepts that window and windows IsChild reports for it.
bool MatchesWindow(HWND msgHwnd, HWND filter) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(-1)) return msgHwnd == nullptr;
    return msgHwnd == filter || IsChild(filter, msgHwnd);
}

// Finds the first match in queue order and erases it only when remove is set. Returns false, with
// out untouched, when nothing matches.
bool TakeFrom(std::mutex& m, std::deque<MSG>& queue, MSG* out, HWND hwnd, UINT first, UINT last, bool remove) {
    // Window filters need the tree; read it before taking the queue lock (lock order:
    // state first, then queue).
    std::unique_lock stateLock(S().m);
    std::lock_guard lock(m);
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!InRange(it->message, first, last) || !MatchesWindow(it->hwnd, hwnd)) continue;
        *out = *it;
        if (remove) queue.erase(it);
        return true;
    }
    return false;
}

// Queues the message on the target thread and blocks; a negative timeoutMs waits without limit.
// Returns false when the target queue is dead, when the timeout runs out, or when the target finds
// no procedure for the window.
bool SendCrossThread(const std::shared_ptr<ThreadQueue>& target, HWND hwnd, UINT msg, WPARAM w, LPARAM l,
                     int timeoutMs, LRESULT* result) {
    auto me = CurrentQueue();
    auto sm = std::make_shared<SentMessage>();
    sm->hwnd = hwnd;
    sm->msg = msg;
    sm->w = w;
    sm->l = l;
    sm->sender = me;
    {
        std::lock_guard lock(target->m);
        // A queue that is no longer alive takes nothing, so the call fails without waiting.
        if (!target->alive) return false;
        target->sent.push_back(sm);
    }
    target->wake();
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        // The acquire pairs with the release store in ProcessSentMessages, so sm->result is
        // visible once done is seen.
        if (sm->done.load(std::memory_order_acquire)) break;
        // While waiting, this thread still answers messages sent to it (no dead locks
        // between two threads that send to each other).
        ProcessSentMessages(*me);
        if (sm->done.load(std::memory_order_acquire)) break;
        int wait = -1;
        if (timeoutMs >= 0) {
            auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                             .count();
            // A message still queued is withdrawn. One the target already took still runs, but its
            // result is no longer read.
            if (spent >= timeoutMs) {
                std::lock_guard lock(target->m);
                auto it = std::find(target->sent.begin(), target->sent.end(), sm);
                if (it != target->sent.end()) target->sent.erase(it);
                sm->abandoned = true;
                return false;
            }
            // The time left: with a 500 ms timeout and 120 ms spent, poll waits up to 380 ms.
            wait = int(timeoutMs - spent);
        }
        pollfd pfd{me->wakeFd, POLLIN, 0};
        ::poll(&pfd, 1, wait);
        // Clears the wake descriptor so the next poll blocks again.
        me->drainWake();
    }
    // Set by the target when the window had no procedure on its thread.
    if (sm->abandoned) return false;
    if (result) *result = sm->result;
    return true;
}

}  // namespace

namespace detail {

// Runs the messages sent to this queue from other threads, in order, until the list is empty. The
// queue lock is dropped while a procedure runs, so sends that arrive meanwhile are handled in the
// same call.
void ProcessSentMessages(ThreadQueue& q) {
    for (;;) {
        std::shared_ptr<SentMessage> sm;
        {
            std::lock_guard lock(q.m);
            if (q.sent.empty()) return;
            sm = q.sent.front();
            q.sent.pop_front();
        }
        WNDPROC proc = nullptr;
        {
            std::lock_guard lock(S().m);
            // The window must still exist and belong to this queue's thread; otherwise the reply
            // is 0 and the send is marked abandoned.
            if (Window* w = Find(sm->hwnd); w && w->threadId == q.threadId) proc = w->proc;
        }
        // sendDepth is what InSendMessage reports.
        ++q.sendDepth;
        LRESULT r = proc ? proc(sm->hwnd, sm->msg, sm->w, sm->l) : 0;
        --q.sendDepth;
        sm->result = r;
        if (!proc) sm->abandoned = true;
        // Stored after result and abandoned are written, then the sender's poll is woken.
        sm->done.store(true, std::memory_order_release);
        if (sm->sender) sm->sender->wake();
    }
}

// Blocks until the thread's wake descriptor or the display's event descriptor is readable, or
// until timeoutMs passes (-1 waits without limit). When eventFd is negative, only the wake
// descriptor is polled.
void WaitForWork(ThreadQueue& q, int timeoutMs) {
    Presenter& p = ActivePresenter();
    p.pumpEvents();  // events the display library has already read do not wake the descriptor
    pollfd fds[2] = {{q.wakeFd, POLLIN, 0}, {p.eventFd(), POLLIN, 0}};
    int n = fds[1].fd >= 0 ? 2 : 1;
    ::poll(fds, nfds_t(n), timeoutMs);
    q.drainWake();
    if (n == 2 && (fds[1].revents & POLLIN)) p.pumpEvents();
}

// Input for an unknown window is dropped. Input has its own queue, which PeekMessage reads after
// posted messages and WM_QUIT.
void PostInput(HWND hwnd, UINT msg, WPARAM w, LPARAM l, DWORD time, POINT pt) {
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard lock(S().m);
        Window* win = Find(hwnd);
        if (!win) return;
        q = win->queue;
    }
    MSG m{hwnd, msg, w, l, time, pt};
    {
        std::lock_guard lock(q->m);
        q->input.push_back(m);
    }
    q->wake();
}

void RemoveTimersOf(ThreadQueue& q, HWND hwnd) {
    // With a null hwnd this removes the queue's thread timers.
    std::erase_if(q.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace detail

// A broadcast goes to a copy of the top-level list taken under the lock, so handlers may create or
// destroy windows, and it returns 0. On the same thread the procedure is called directly;
// otherwise the call blocks until answered. Unknown windows give 0.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> tops;
        {
            std::lock_guard lock(S().m);
            tops.assign(S().topLevels.begin(), S().topLevels.end());
        }
        for (HWND h : tops) SendMessage(h, msg, w, l);
        return 0;
    }
    std::shared_ptr<ThreadQueue> target;
    WNDPROC proc;
    {
        std::lock_guard lock(S().m);
        Window* win = Find(hwnd);
        if (!win) return 0;
        target = win->queue;
        proc = win->proc;
    }
    if (target->threadId == GetCurrentThreadId()) return proc ? proc(hwnd, msg, w, l) : 0;
    LRESULT r = 0;
    SendCrossThread(target, hwnd, msg, w, l, -1, &r);
    return r;
}

// The timeout only matters across threads; a same-thread send always returns TRUE.
BOOL SendMessageTimeout(HWND hwnd, UINT msg, WPARAM w, LPARAM l, UINT timeoutMs, LRESULT* result) {
    std::shared_ptr<ThreadQueue> target;
    WNDPROC proc;
    {
        std::lock_guard lock(S().m);
        Window* win = Find(hwnd);
        if (!win) return FALSE;
        target = win->queue;
        proc = win->proc;
    }
    if (target->threadId == GetCurrentThreadId()) {
        LRESULT r = proc ? proc(hwnd, msg, w, l) : 0;
        if (result) *result = r;
        return TRUE;
    }
    return SendCrossThread(target, hwnd, msg, w, l, int(timeoutMs), result) ? TRUE : FALSE;
}

// A null hwnd posts a thread message to the calling thread. The time and point stamped on the
// message are the current tick count and cursor.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (!hwnd) return PostThreadMessage(GetCurrentThreadId(), msg, w, l);
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> tops;
        {
            std::lock_guard lock(S().m);
            tops.assign(S().topLevels.begin(), S().topLevels.end());
        }
        for (HWND h : tops) PostMessage(h, msg, w, l);
        return TRUE;
    }
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard lock(S().m);
        Window* win = Find(hwnd);
        if (!win) return FALSE;
        q = win->queue;
    }
    {
        std::lock_guard lock(q->m);
        q->posted.push_back(MSG{hwnd, msg, w, l, GetTickCount(), S().cursor});
    }
    q->wake();
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM w, LPARAM l) {
    // Fails when the thread has no queue.
    auto q = threadId == GetCurrentThreadId() ? CurrentQueue() : QueueOf(threadId);
    if (!q) return FALSE;
    {
        std::lock_guard lock(q->m);
        q->posted.push_back(MSG{nullptr, msg, w, l, GetTickCount(), S().cursor});
    }
    q->wake();
    return TRUE;
}

// Sets a flag rather than queuing a message, so a later call replaces the exit code. PeekMessage
// reports WM_QUIT only after matching posted messages.
void PostQuitMessage(int exitCode) {
    auto q = CurrentQueue();
    q->quit = true;
    q->quitCode = exitCode;
    q->wake();
}

// Order of a peek: sent messages run, then posted messages, then WM_QUIT, then input (raw display
// events converted one at a time), then a made-up WM_PAINT, then the earliest due timer. When
// nothing matches, dirty windows are presented and FALSE is returned.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags) {
    auto q = CurrentQueue();
    // What the display has for us (input, the window manager's requests) joins the queues
    // first, so a loop that only peeks still hears the keyboard and the close box.
    if (Presenter* p = ExistingPresenter()) p->pumpEvents();
    bool remove = (flags & PM_REMOVE) != 0;
    ProcessSentMessages(*q);
    MSG m;
    if (TakeFrom(q->m, q->posted, &m, hwnd, first, last, remove)) {
        *msg = m;
        // lastMsg feeds GetMessageTime and GetMessagePos; only removed messages update it, and
        // WM_QUIT and WM_PAINT never do.
        if (remove) q->lastMsg = m;
        return TRUE;
    }
    if (q->quit) {
        *msg = MSG{nullptr, WM_QUIT, WPARAM(q->quitCode), 0, GetTickCount(), S().cursor};
        // With PM_NOREMOVE the flag stays, so the next peek reports WM_QUIT again.
        if (remove) q->quit = false;
        return TRUE;
    }
    for (;;) {
        if (TakeFrom(q->m, q->input, &m, hwnd, first, last, remove)) {
            *msg = m;
            if (remove) {
                q->lastMsg = m;
                // Key state follows removed input only.
                SyncKeyState(*q, m);
                // While a press is being dispatched (pressDepth > 0), a release pulled out by a
                // nested loop is recorded for DispatchMessage.
                if (q->pressDepth > 0 && IsButtonRelease(m.message)) q->pressReleased = true;
            }
            return TRUE;
        }
        // Converts one raw event per pass and filters the result; the loop stops when no raw event
        // is left.
        if (!ConvertOneRawInput()) break;
        // A converted event may have posted a mouse leave, which comes first.
        if (TakeFrom(q->m, q->posted, &m, hwnd, first, last, remove)) {
            *msg = m;
            if (remove) q->lastMsg = m;
            return TRUE;
        }
    }
    if (InRange(WM_PAINT, first, last)) {
        // remove plays no part here, and lastMsg is not updated.
        if (HWND p = FindPaintWindow(*q, hwnd)) {
            *msg = MSG{p, WM_PAINT, 0, 0, GetTickCount(), S().cursor};
            return TRUE;
        }
    }
    if (InRange(WM_TIMER, first, last)) {
        DWORD now = GetTickCount();
        Timer* best = nullptr;
        for (Timer& t : q->timers) {
            // The int32_t difference survives tick wraparound: due 0xFFFFFFF0 and now 0x10 give
            // now - due = 0x20, so the timer is due. The earliest due timer wins, and ties keep
            // the first one found.
            if (int32_t(now - t.due) < 0 || !MatchesWindow(t.hwnd, hwnd)) continue;
            if (!best || int32_t(t.due - best->due) < 0) best = &t;
        }
        if (best) {
            *msg = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now, S().cursor};
            if (remove) {
                best->due = now + best->period;  // a late timer fires once, not once per lost period
                q->lastMsg = *msg;
            }
            return TRUE;
        }
    }
    PresentDirty();
    return FALSE;
}

namespace {
// Returns -1 (wait without limit) with a virtual clock or no timers. Otherwise it returns the ms
// until the soonest timer, or 0 if one is overdue.
int NextTimerWait(ThreadQueue& q) {
    if (IsVirtualClock() || q.timers.empty()) return -1;
    DWORD now = GetTickCount();
    int32_t best = INT32_MAX;
    for (const Timer& t : q.timers) best = std::min(best, int32_t(t.due - now));
    return std::max(best, 0);
}
}  // namespace

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    // -1 for a null msg.
    if (!msg) return -1;
    auto q = CurrentQueue();
    for (;;) {
        // Returns 0 for WM_QUIT and 1 otherwise; without a message it keeps waiting.
        if (PeekMessage(msg, hwnd, first, last, PM_REMOVE)) return msg->message == WM_QUIT ? 0 : 1;
        WaitForWork(*q, NextTimerWait(*q));
    }
}

// Returns at once when anything is waiting. Otherwise it waits once and may return after a wake
// that brought no message.
BOOL WaitMessage() {
    auto q = CurrentQueue();
    MSG m;
    if (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
    WaitForWork(*q, NextTimerWait(*q));
    return TRUE;
}

LRESULT DispatchMessage(const MSG* m) {
    if (!m) return 0;
    // Messages the desktop handles never reach a window procedure.
    if (HandleDesktopMessage(*m)) return 0;
    // A timer with a callback skips the window procedure. Its fourth argument is the current tick,
    // and callbacks of destroyed windows are dropped.
    if (m->message == WM_TIMER && m->lParam) {
        if (m->hwnd && !IsWindow(m->hwnd)) return 0;
        reinterpret_cast<TIMERPROC>(m->lParam)(m->hwnd, WM_TIMER, m->wParam, GetTickCount());
        return 0;
    }
    if (!m->hwnd) return 0;
    WNDPROC proc;
    {
        std::lock_guard lock(S().m);
        Window* w = Find(m->hwnd);
        // Only the owning thread dispatches to a window; other threads get 0.
        if (!w || w->threadId != GetCurrentThreadId()) return 0;
        proc = w->proc;
    }
    if (!proc) return 0;
    if (!IsButtonPress(m->message)) return proc(m->hwnd, m->message, m->wParam, m->lParam);
    // A press whose release was taken from the queue while it was handled has no release to
    // come: a capture taken for it would hold every later click (the next press into another
    // field would go to this one, and so would the keys). Such a capture ends with the press.
    auto q = CurrentQueue();
    // Saved and restored so that nested presses each see only their own release, while the outer
    // press still learns of it through released || ended.
    const int depth = q->pressDepth;
    const bool released = q->pressReleased;
    const HWND captureBefore = GetCapture();
    q->pressDepth = depth + 1;
    q->pressReleased = false;
    const LRESULT r = proc(m->hwnd, m->message, m->wParam, m->lParam);
    const bool ended = q->pressReleased;
    q->pressDepth = depth;
    q->pressReleased = released || ended;
    if (ended) {
        const HWND capture = GetCapture();
        // Only a capture taken during this press and owned by this thread is released; a capture
        // held before the press stays.
        if (capture && capture != captureBefore && GetWindowThreadProcessId(capture, nullptr) == q->threadId)
            ReleaseCapture();
    }
    return r;
}

// True only while ProcessSentMessages runs a message sent from another thread; same-thread sends
// call the procedure directly and do not count.
BOOL InSendMessage() { return CurrentQueue()->sendDepth > 0; }
DWORD GetMessageTime() { return CurrentQueue()->lastMsg.time; }
POINT GetMessagePos() { return CurrentQueue()->lastMsg.pt; }

// A window timer needs a window of this thread and returns 1; a thread timer ignores id and
// returns a fresh one. Intervals under 10 ms become 10. Setting an existing window/id pair
// restarts it with the new period and callback.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    auto q = CurrentQueue();
    if (hwnd) {
        std::lock_guard lock(S().m);
        Window* w = Find(hwnd);
        if (!w || w->threadId != q->threadId) return 0;
    } else {
        // Thread timers get an identifier of their own.
        static std::atomic<UINT_PTR> next{0x7F00};
        // The counter never repeats, so the search below never finds an existing thread timer.
        id = ++next;
    }
    elapseMs = std::max<UINT>(elapseMs, 10);
    for (Timer& t : q->timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.period = elapseMs;
            t.due = GetTickCount() + elapseMs;
            t.proc = proc;
            return hwnd ? 1 : id;
        }
    q->timers.push_back(Timer{hwnd, id, elapseMs, GetTickCount() + elapseMs, proc});
    return hwnd ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto q = CurrentQueue();
    auto before = q->timers.size();
    // Both hwnd and id must match; returns FALSE when nothing was removed.
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // A WM_TIMER of this timer that is already waiting is dropped as well.
    return q->timers.size() != before;
}

// Only WH_MSGFILTER hooks for the calling thread (threadId 0 or its own id) are accepted. Handles
// come from a shared counter stepping by 4, and the newest hook goes to the front.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
    if (idHook != WH_MSGFILTER || !proc) return nullptr;
    if (threadId != 0 && threadId != GetCurrentThreadId()) return nullptr;
    auto q = CurrentQueue();
    HHOOK h;
    {
        std::lock_guard lock(S().m);
        h = reinterpret_cast<HHOOK>(S().nextHook);
        S().nextHook += 4;
    }
    q->filterHooks.insert(q->filterHooks.begin(), Hook{h, proc});
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto q = CurrentQueue();
    auto before = q->filterHooks.size();
    std::erase_if(q->filterHooks, [hook](const Hook& h) { return h.handle == hook; });
    return q->filterHooks.size() != before;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM w, LPARAM l) {
    auto q = CurrentQueue();
    // Walks a copy, so a hook that unhooks during the call does not disturb the search.
    auto hooks = q->filterHooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [hook](const Hook& h) { return h.handle == hook; });
    // Returns 0 when hook is unknown or is the last in the chain; otherwise the next hook after it
    // is called.
    if (it == hooks.end() || ++it == hooks.end()) return 0;
    return it->proc(code, w, l);
}

// Only the newest hook is called, with wParam 0 and the MSG in lParam; it reaches older hooks
// through CallNextHookEx.
BOOL CallMsgFilter(MSG* msg, int code) {
    auto q = CurrentQueue();
    if (q->filterHooks.empty()) return FALSE;
    Hook first = q->filterHooks.front();
    return first.proc(code, 0, reinterpret_cast<LPARAM>(msg)) ? TRUE : FALSE;
}

namespace {
// The progress reports of long jobs keep a window of the reporting thread responsive:
// at most `limit` messages of that window (and its children) are dispatched, nothing else.
void PumpProgressWindow(void* window, int limit) {
    HWND hwnd = static_cast<HWND>(window);
    // Only windows of the calling thread are pumped; any other window returns at once.
    if (!hwnd || !IsWindow(hwnd) || GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) return;
    MSG m;
    // The window filter leaves other windows' messages and thread messages queued, though sent
    // messages still run inside each peek.
    for (int n = 0; n < limit && PeekMessage(&m, hwnd, 0, 0, PM_REMOVE); ++n) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(int(m.wParam));  // kept for the thread's own loop
            return;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}
// Installs the pump during static initialization; the bool exists only to run the assignment.
[[maybe_unused]] const bool g_pumpInstalled = (qvcommon::ProgressPumpHook() = PumpProgressWindow, true);
}  // namespace

}  // namespace platform::win
