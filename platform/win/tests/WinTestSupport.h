#pragma once
// Shared helpers of the window-layer tests: a message trace and a pump.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/User.h"

namespace wintest {

using namespace platform::win;

inline std::mutex traceMutex;
inline std::vector<std::string> trace;

inline void Log(const std::string& s) {
    std::lock_guard lock(traceMutex);
    trace.push_back(s);
}
inline std::vector<std::string> TakeTrace() {
    std::lock_guard lock(traceMutex);
    auto t = std::move(trace);
    trace.clear();
    return t;
}

// Runs every message that is waiting; returns how many it dispatched.
inline int Pump() {
    MSG m;
    int n = 0;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) break;
        TranslateMessage(&m);
        DispatchMessage(&m);
        ++n;
    }
    return n;
}

inline std::string Hex(unsigned v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
}

// Registers a class once (tests run in one process).
inline void EnsureClass(const char* name, WNDPROC proc, UINT style = 0, int extra = 0) {
    WNDCLASS wc;
    if (GetClassInfo(nullptr, name, &wc)) return;
    wc = WNDCLASS{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.lpszClassName = name;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    RegisterClass(wc);
}

}  // namespace wintest
