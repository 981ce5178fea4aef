#pragma once
// Shared state of the window layer. Only the layer's own sources include this.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/Region.h"
#include "platform/win/Surface.h"
#include "platform/win/User.h"

namespace platform::win::detail {

struct LessNoCase {
    bool operator()(const std::string& a, const std::string& b) const;
};
bool EqualNoCase(const std::string& a, const std::string& b);

struct WindowClass {
    WNDCLASS wc;
    std::string name;
    std::string menuName;
    HINSTANCE instance = nullptr;
    std::vector<uint8_t> clsExtra;
    bool system = false;  // predefined controls and the dialog class
};

struct ThreadQueue;

// Windows in z-order, back to front. A deque: a new child goes to the bottom and a child
// brought to the top goes to the other end, both without moving the others.
using WindowList = std::deque<HWND>;

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    std::string title;
    DWORD style = 0, exStyle = 0;
    HWND parent = nullptr;  // children only
    HWND owner = nullptr;   // top-level windows only
    RECT rect;              // parent client coordinates for children, screen for top-level windows
    WindowList children;  // back to front
    LONG_PTR userData = 0;
    LONG_PTR id = 0;  // control id of a child; the menu of a top-level window
    HINSTANCE instance = nullptr;
    std::vector<uint8_t> extra;
    std::map<std::string, HANDLE, LessNoCase> props;
    std::shared_ptr<ThreadQueue> queue;
    DWORD threadId = 0;
    bool destroying = false;
    bool iconic = false;
    SIZE minTrack{};  // the smallest size a sizable top-level window said it takes (WM_GETMINMAXINFO)
    // Painting.
    Region update;  // client coordinates
    bool erase = false;
    bool ncPaint = false;
    bool internalPaint = false;
    std::unique_ptr<Surface> surface;  // the part of the window that can be seen, retained (SurfaceRect)
    POINT surfaceAt{};                 // where the surface's corner lies in the window
    std::unique_ptr<Region> windowRegion;  // window coordinates
    bool composeDirty = true;       // of a top-level window: its tree changed since it was last presented
    std::unique_ptr<Surface> composed;  // of a top-level window: what it was last composed into, reused
    HWND lastFocusChild = nullptr;  // dialogs remember the control that had the focus
    HICON icons[2] = {};  // WM_SETICON: ICON_SMALL, ICON_BIG
    // FlashWindow: the caption drawn in the other state.
    bool flashed = false;
    HWND lastActivePopup = nullptr;  // of an owner: the owned popup active last
};

struct SentMessage {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM w = 0;
    LPARAM l = 0;
    LRESULT result = 0;
    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};
    std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    DWORD due = 0;
    TIMERPROC proc = nullptr;
};

struct Hook {
    HHOOK handle = nullptr;
    HOOKPROC proc = nullptr;
};

struct ThreadQueue {
    DWORD threadId = 0;
    int wakeFd = -1;  // eventfd
    std::atomic<bool> signalled{false};  // a wake-up is pending in wakeFd
    std::mutex m;     // guards the three queues and the sent list
    std::deque<MSG> posted;
    std::deque<MSG> input;
    std::deque<std::shared_ptr<SentMessage>> sent;
    // Owned by the thread itself.
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    std::vector<Hook> filterHooks;
    HWND focus = nullptr;
    HWND active = nullptr;
    int sendDepth = 0;  // > 0 while handling a message sent from another thread
    MSG lastMsg;
    bool alive = true;
    uint8_t keys[256] = {};  // key state as of the last input message taken (GetKeyState)
    // A button press being dispatched: whether its release was taken from the queue while the
    // press was handled (a panel clearing pending mouse input as it shows takes it).
    int pressDepth = 0;
    bool pressReleased = false;

    ThreadQueue();
    ~ThreadQueue();
    void wake();
    void drainWake();
};

// A mouse or key event as a presenter delivered it; it becomes a message for a window
// only when a thread takes it from the queue, so that capture, focus and the window
// under the cursor are the ones in force at that moment.
struct RawInput {
    int kind = 0;  // 0 move, 1 button down, 2 button up, 3 key down, 4 key up
    int button = 0;
    POINT pt;
    WPARAM keyFlags = 0;
    UINT vk = 0;
    char ch = 0;
    char32_t codepoint = 0;  // a character beyond ASCII (ch is then 0)
    bool wasDown = false, alt = false, ctrl = false;
    DWORD time = 0;
};

struct State {
    std::deque<RawInput> raw;
    std::recursive_mutex m;
    std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
    WindowList topLevels;  // back to front
    std::map<std::string, std::shared_ptr<WindowClass>, LessNoCase> classes;
    std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> queues;
    uintptr_t nextHandle = 0x10000;
    uintptr_t nextHook = 0x100;
    HWND capture = nullptr;
    HWND foreground = nullptr;
    POINT cursor;
    uint8_t keys[256] = {};  // bit 7 down, bit 0 toggled
    // Mouse tracking (one window at a time, as the system does).
    HWND trackLeave = nullptr;
    bool trackNonClient = false;
    HWND lastHit = nullptr;
    // Double clicks.
    HWND lastClickWnd = nullptr;
    UINT lastClickMsg = 0;
    DWORD lastClickTime = 0;
    POINT lastClickPt;
    bool lastWasDouble = false;
};

State& S();
std::shared_ptr<ThreadQueue> CurrentQueue();
std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId);
// Lookup with the state lock held by the caller.
Window* Find(HWND hwnd);
HWND NewHandle();
void WakeAllQueues();
bool IsTopLevel(const Window* w);
WindowList& SiblingList(Window* w);
// Takes `hwnd` out of its sibling list (searched from both ends: windows are mostly taken
// from near one of them).
void RemoveSibling(WindowList& list, HWND hwnd);
RECT ClientInsets(const Window* w);  // left, top, right, bottom thickness of the frame
// The part of a window its surface holds, in window coordinates: the whole window, cut on
// every side to its parent's client area (as far as the parent itself can be seen); what
// lies past that, above and left of the parent as well as below and right, can never be
// seen. At least 1 x 1, within the window.
RECT SurfaceRect(const Window* w);
// Whether the window's surface is there and holds just `r` (a SurfaceRect).
bool SurfaceFits(const Window* w, const RECT& r);
// A surface that no longer has the size the window needs (it moved, or its parent changed)
// is dropped, and the window is painted again whole; for one window, or all below `w`.
void RefitSurface(Window* w);
void RefitChildSurfaces(Window* w);
// Screen position of the window's top-left corner and of its client area.
POINT WindowOrigin(const Window* w);
POINT ClientOrigin(const Window* w);
bool IsReallyVisible(const Window* w);
bool IsReallyEnabled(const Window* w);
void InitPredefinedClasses();  // the control and dialog classes
void EnsurePredefinedClasses();
// Presentation hooks.
void MarkComposeDirty(HWND hwnd);
void PresentDirty();
void ForgetWindowInput(HWND hwnd);  // capture, focus, tracking on destruction
void RemoveTimersOf(ThreadQueue& q, HWND hwnd);
// Runs the sent messages waiting for the calling thread.
void ProcessSentMessages(ThreadQueue& q);
// Waits until the queue is woken, the presenter has events or `timeoutMs` passed (-1: no limit).
void WaitForWork(ThreadQueue& q, int timeoutMs);
// Queues an input message for the window's thread.
void PostInput(HWND hwnd, UINT msg, WPARAM w, LPARAM l, DWORD time, POINT pt);
// The window of the calling thread that needs painting (within the filter), or NULL.
HWND FindPaintWindow(ThreadQueue& q, HWND filter);
// Turns the oldest raw input event into a message for its window; false when none waits.
bool ConvertOneRawInput();
// Brings the thread's key state up to an input message it takes from its queue.
void SyncKeyState(ThreadQueue& q, const MSG& m);
// What the desktop did to a top-level window, posted by the presenter (DesktopEvents.cpp):
// true when `m` was such a message and has been applied.
inline constexpr UINT WM_QV_DESKTOP = 0x03FE;
bool HandleDesktopMessage(const MSG& m);
// True while the layer applies a change that came from the desktop: the presenter is not
// told of it again.
bool FromDesktopNow();
// True when the desktop's window manager frames this top-level window (Presenter.h).
bool FramedByDesktop(const Window* w);

}  // namespace platform::win::detail
