/*
 * Defines the fixed-width integer aliases, the distinct handle types, the callback signatures and
 * the plain records that the window functions pass around. It also supplies constexpr helpers that
 * pack and unpack the 16-bit halves of message parameters and the bytes of a COLORREF. Every
 * record gives each member a default, so a default-constructed record holds zeros and null
 * handles. The handle types differ from one another only at compile time, and any of them converts
 * implicitly to the untyped HGDIOBJ and HANDLE.
 */
#pragma once
// Basic types, handles and records of the window layer. Handle values are opaque:
// they name an object in a table and a stale handle is refused, never dereferenced.
#include <cstdint>

namespace platform::win {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using BOOL = int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using ULONG_PTR = uintptr_t;
using COLORREF = uint32_t;  // 0x00BBGGRR
using ATOM = uint16_t;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Each use declares an incomplete struct and a pointer to it, so passing one handle kind where
// another is expected is a compile error rather than a silent conversion.
#define QV_WIN_HANDLE(name) struct name##__; using name = name##__*
QV_WIN_HANDLE(HWND);
QV_WIN_HANDLE(HINSTANCE);
QV_WIN_HANDLE(HMENU);
QV_WIN_HANDLE(HACCEL);
QV_WIN_HANDLE(HHOOK);
QV_WIN_HANDLE(HDC);
QV_WIN_HANDLE(HBITMAP);
QV_WIN_HANDLE(HBRUSH);
QV_WIN_HANDLE(HPEN);
QV_WIN_HANDLE(HFONT);
QV_WIN_HANDLE(HRGN);
QV_WIN_HANDLE(HCURSOR);
QV_WIN_HANDLE(HICON);
#undef QV_WIN_HANDLE
using HGDIOBJ = void*;
using HANDLE = void*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using HOOKPROC = LRESULT (*)(int code, WPARAM, LPARAM);

struct POINT {
    LONG x = 0, y = 0;
    bool operator==(const POINT&) const = default;
};
struct SIZE {
    LONG cx = 0, cy = 0;
    bool operator==(const SIZE&) const = default;
};
struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const RECT&) const = default;
    // No normalisation is done: a rect whose right lies left of its left has a negative width, and
    // callers such as GetClientRect clamp it to 0 themselves.
    LONG width() const { return right - left; }
    LONG height() const { return bottom - top; }
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = 0;
    RECT rcPaint;
};

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0, cx = 0, y = 0, x = 0;
    LONG style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;  // a brush, or a system colour index + 1
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

struct WINDOWPOS {
    HWND hwnd = nullptr, hwndInsertAfter = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;
    UINT flags = 0;
};

struct TRACKMOUSEEVENT {
    // Preset to the record's own size, so callers need not fill it in.
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};

struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};

struct COPYDATASTRUCT {
    ULONG_PTR dwData = 0;
    DWORD cbData = 0;
    void* lpData = nullptr;
};

struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

// Owner-drawn list box, combo box and button items.
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    ULONG_PTR itemData = 0;
};
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    ULONG_PTR itemData = 0;
};
struct COMPAREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    HWND hwndItem = nullptr;
    UINT itemID1 = 0;
    ULONG_PTR itemData1 = 0;
    UINT itemID2 = 0;
    ULONG_PTR itemData2 = 0;
    DWORD dwLocaleId = 0;
};
struct DELETEITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    HWND hwndItem = nullptr;
    ULONG_PTR itemData = 0;
};

// Takes bits 0 to 15, and HIWORD takes bits 16 to 31, so both drop any bits above 31 of a 64-bit
// value.
constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE(c >> 16); }
// Each channel is cut to its low byte before it is shifted: RGB(0x12, 0x34, 0x56) gives
// 0x00563412, and RGB(300, 0, 0) gives red 44 (300 & 0xFF).
constexpr COLORREF RGB(int r, int g, int b) { return COLORREF(BYTE(r) | (BYTE(g) << 8) | (BYTE(b) << 16)); }
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) { return WPARAM((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)); }
// Goes through DWORD, so the packed value is zero-extended: MAKELPARAM(0xFFFF, 0xFFFF) is
// 0xFFFFFFFF, a positive LPARAM on a 64-bit build, not -1.
constexpr LPARAM MAKELPARAM(unsigned lo, unsigned hi) { return LPARAM(DWORD((lo & 0xFFFF) | ((hi & 0xFFFF) << 16))); }
// The int16_t cast restores the sign of a packed coordinate: a low word of 0xFFFF yields -1, so
// positions left of or above an origin survive MAKELPARAM.
constexpr int GET_X_LPARAM(LPARAM l) { return int(int16_t(LOWORD(uintptr_t(l)))); }
constexpr int GET_Y_LPARAM(LPARAM l) { return int(int16_t(HIWORD(uintptr_t(l)))); }

// HWND_TOP is null, so SetWindowPos treats a null insert-after handle as a move to the top of the
// sibling list.
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(-3);
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(0xFFFF);

}  // namespace platform::win
