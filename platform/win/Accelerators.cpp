/*
 * Keeps accelerator tables in a map keyed by made-up handle numbers under one mutex, and matches
 * key and character messages against them. TranslateAccelerator copies the table out and releases
 * the lock before sending WM_COMMAND. The window's handler may therefore create or destroy tables.
 */
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win/Internal.h"

namespace platform::win {
using namespace detail;

namespace {
std::mutex g_m;
std::unordered_map<uintptr_t, std::vector<ACCEL>> g_tables;
uintptr_t g_next = 0x3000;
}  // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0) return nullptr;
    std::lock_guard lock(g_m);
    // Handles step by 4 from the start value, so a destroyed table's number is not handed out
    // again.
    uintptr_t h = g_next += 4;
    g_tables[h].assign(entries, entries + count);
    return reinterpret_cast<HACCEL>(h);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    std::lock_guard lock(g_m);
    return g_tables.erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
    if (!msg || !IsWindow(hwnd)) return 0;
    bool keyMsg = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyMsg && !charMsg) return 0;
    std::vector<ACCEL> entries;
    {
        std::lock_guard lock(g_m);
        auto it = g_tables.find(reinterpret_cast<uintptr_t>(table));
        if (it == g_tables.end()) return 0;
        entries = it->second;
    }
    BYTE mods = 0;
    // The high bit of GetKeyState marks a key held down; a virtual-key entry's modifiers must
    // match these exactly.
    if (GetKeyState(VK_SHIFT) & 0x8000) mods |= FSHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000) mods |= FCONTROL;
    if (GetKeyState(VK_MENU) & 0x8000) mods |= FALT;
    for (const ACCEL& a : entries) {
        if (a.fVirt & FVIRTKEY) {
            if (!keyMsg || a.key != (msg->wParam & 0xFFFF)) continue;
            if ((a.fVirt & (FSHIFT | FCONTROL | FALT)) != mods) continue;
        } else {
            if (!charMsg || a.key != (msg->wParam & 0xFFFF)) continue;
            // Character entries compare only Alt; Shift and Control are not checked.
            if ((a.fVirt & FALT) != (mods & FALT)) continue;
        }
        // The high word 1 marks the command as coming from an accelerator; the first matching
        // entry wins.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

}  // namespace platform::win
