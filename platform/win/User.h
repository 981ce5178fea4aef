#pragma once
// Windows, classes, message queues, timers, input state and modal-loop hooks: the
// user-interface half of the window layer. Every window belongs to the thread that
// created it; its procedure only ever runs on that thread.
#include <string>

#include "platform/win/WinKeys.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "platform/win/WinTypes.h"

namespace platform::win {

// Classes. Names compare without regard to case. Registering a name twice fails (0).
ATOM RegisterClass(const WNDCLASS& wc);
BOOL UnregisterClass(const char* name, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, const char* name, WNDCLASS* out);
int GetClassName(HWND hwnd, char* buffer, int size);
std::string GetClassNameString(HWND hwnd);
ULONG_PTR GetClassLongPtr(HWND hwnd, int index);
// GCLP_HCURSOR, GCLP_HICON and GCL_HBRBACKGROUND; answers the previous value.
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);

// Windows.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param);
inline HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int w, int h,
                         HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, className, title, style, x, y, w, h, parent, menuOrId, instance, param);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
HWND SetParent(HWND hwnd, HWND newParent);
HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a popup
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);  // NULL: the top-most top-level window
HWND GetDesktopWindow();
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, RECT* r);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* r);
BOOL ClientToScreen(HWND hwnd, POINT* p);
BOOL ScreenToClient(HWND hwnd, POINT* p);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
HWND WindowFromPoint(POINT screen);
HWND ChildWindowFromPointEx(HWND parent, POINT client, UINT flags);
HWND FindWindow(const char* className, const char* title);
HWND FindWindowEx(HWND parent, HWND after, const char* className, const char* title);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size);
int GetWindowTextLength(HWND hwnd);
std::string GetWindowTextString(HWND hwnd);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
inline LONG GetWindowLong(HWND hwnd, int index) { return LONG(GetWindowLongPtr(hwnd, index)); }
inline LONG SetWindowLong(HWND hwnd, int index, LONG v) { return LONG(SetWindowLongPtr(hwnd, index, v)); }
BOOL SetProp(HWND hwnd, const char* name, HANDLE value);
HANDLE GetProp(HWND hwnd, const char* name);
HANDLE RemoveProp(HWND hwnd, const char* name);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
// Window region in window coordinates; the window owns it afterwards (NULL removes it).
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
int GetWindowRgn(HWND hwnd, HRGN out);
BOOL GetUpdateRect(HWND hwnd, RECT* r, BOOL erase);

// Procedures.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM w, LPARAM l);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);

// Messages.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
// Waits at most `timeoutMs` (real time) for a window of another thread; 0 when it timed out.
BOOL SendMessageTimeout(HWND hwnd, UINT msg, WPARAM w, LPARAM l, UINT timeoutMs, LRESULT* result);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM w, LPARAM l);
void PostQuitMessage(int exitCode);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);  // 0 on WM_QUIT, -1 on error
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL InSendMessage();
DWORD GetMessageTime();
POINT GetMessagePos();
DWORD GetCurrentThreadId();

// Timers. Times run on the layer's clock (see Clock.h).
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Focus, activation, capture, mouse tracking and key state.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);
BOOL GetCursorPos(POINT* p);
BOOL SetCursorPos(int x, int y);
short GetKeyState(int vk);
short GetAsyncKeyState(int vk);
UINT GetDoubleClickTime();
int GetSystemMetrics(int index);

// Top-level windows asking for attention, owned popups and the screen.
// Draws the caption in the other state (invert) or back in its real state; answers
// whether it was drawn active before the call.
BOOL FlashWindow(HWND hwnd, BOOL invert);
// The desktop's warning sound (the display's bell); the type is not told apart.
BOOL MessageBeep(UINT type);
// The owned popup (of `owner`'s owner chain) that was active last, when it still exists,
// is visible and enabled; else `owner` itself.
HWND GetLastActivePopup(HWND owner);
// Presenters call this when the screen's size or depth changed: every top-level window
// gets WM_DISPLAYCHANGE (bits per pixel; width and height).
void BroadcastDisplayChange();

// Accelerators.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);

// The message filter of modal loops (dialogs, menus, caption moves): every message such a
// loop takes from the queue is first handed to the thread's hooks; a nonzero answer
// consumes it.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE instance, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM w, LPARAM l);
BOOL CallMsgFilter(MSG* msg, int code);

}  // namespace platform::win
