/*
 * Keeps one tooltip window for the whole process behind a mutex. It is created on the first
 * AddToolTip and forgotten once IsWindow reports it gone. Tips are keyed by button handle
 * (TTF_IDISHWND) under the editor window. Mouse messages handed to RelayToTooltip are passed on as
 * TTM_RELAYEVENT.
 */
#include "voxbench/window/TooltipRelay.h"

#include <mutex>

#include "platform/win/Controls.h"
#include "platform/win/User.h"
#include "voxbench/EditorStrings.h"

namespace voxbench::window {

using namespace platform::win;

namespace {
std::mutex g_lock;
HWND g_tooltip = nullptr;
}  // namespace

HWND EditorTooltipWindow() {
    std::lock_guard lock(g_lock);
    if (g_tooltip && !IsWindow(g_tooltip)) g_tooltip = nullptr;
    return g_tooltip;
}

void AddToolTip(HWND editorWindow, HWND button, int stringNumber) {
    HWND tip = EditorTooltipWindow();
    if (!tip) {
        InitCommonControls();
        tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, editorWindow, nullptr, nullptr, nullptr);
        if (!tip) return;
        SendMessage(tip, TTM_ACTIVATE, TRUE, 0);
        std::lock_guard lock(g_lock);
        g_tooltip = tip;
    }
    // The text lives until the synchronous TTM_ADDTOOL send below returns.
    const std::string text = LoadResString(stringNumber);
    TOOLINFO ti;
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = editorWindow;
    ti.uId = reinterpret_cast<UINT_PTR>(button);
    ti.lpszText = text.c_str();
    SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void RelayToTooltip(HWND window, UINT msg, WPARAM w, LPARAM l) {
    HWND tip = EditorTooltipWindow();
    if (!tip) return;
    MSG m{};
    m.hwnd = window;
    m.message = msg;
    m.wParam = w;
    m.lParam = l;
    m.time = GetMessageTime();
    // A mouse message's lParam holds client coordinates, but MSG.pt must be in screen coordinates.
    POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    ClientToScreen(window, &p);
    m.pt = p;
    SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

}  // namespace voxbench::window
