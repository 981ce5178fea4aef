#pragma once
// Helpers the control implementations share.
#include <string>

#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace platform::win::detail {

// Per-control state kept in the window's extra bytes (slot 0), deleted on WM_NCDESTROY.
template <class T>
T* ControlState(HWND h) {
    auto* p = reinterpret_cast<T*>(GetWindowLongPtr(h, 0));
    if (!p) {
        p = new T;
        SetWindowLongPtr(h, 0, reinterpret_cast<LONG_PTR>(p));
    }
    return p;
}
template <class T>
void FreeControlState(HWND h) {
    delete reinterpret_cast<T*>(GetWindowLongPtr(h, 0));
    SetWindowLongPtr(h, 0, 0);
}

inline void NotifyParent(HWND h, UINT code) {
    if (HWND p = GetParent(h))
        SendMessage(p, WM_COMMAND, MAKEWPARAM(unsigned(GetDlgCtrlID(h)), code), reinterpret_cast<LPARAM>(h));
}

// Asks the parent for the colours and brush of a control (WM_CTLCOLOR*).
inline HBRUSH ControlColors(HWND h, HDC dc, UINT msg) {
    HWND p = GetParent(h);
    LRESULT r = p ? SendMessage(p, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h))
                  : DefWindowProc(h, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
    if (!r) r = DefWindowProc(h, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
    return reinterpret_cast<HBRUSH>(r);
}

void RegisterControl(const char* name, WNDPROC proc, UINT style = CS_DBLCLKS);

}  // namespace platform::win::detail
