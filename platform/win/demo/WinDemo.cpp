// A small program on the window layer: a shaped panel with a caption, a button, an edit
// box and a tooltip over the button. Under QV_PRESENTER=x11 it shows on the X display.
//   win_demo [--capture file.png] [--ready file] [--hold ms]
// --capture writes the composed screen; --ready names a file created once everything is
// shown; --hold keeps the windows up (and answering) that long.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win/Clock.h"
#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Png.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"
#include "platform/io/DataRootOption.h"

using namespace platform::win;

namespace {

// On erase, fills the client area with a light colour and a 6-pixel blue band across the top. Both
// brushes are made and deleted within each erase. A command from id 1, the button, changes the
// text of id 2, the edit box. Destroying the panel posts the quit message.
LRESULT PanelProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(h, &rc);
        HBRUSH b = CreateSolidBrush(RGB(236, 233, 216));
        FillRect(reinterpret_cast<HDC>(w), &rc, b);
        DeleteObject(b);
        HBRUSH band = CreateSolidBrush(RGB(90, 140, 200));
        RECT top{0, 0, rc.right, 6};
        FillRect(reinterpret_cast<HDC>(w), &top, band);
        DeleteObject(band);
        return 1;
    }
    case WM_COMMAND:
        if (LOWORD(w) == 1) SetWindowText(GetDlgItem(h, 2), "Pressed");
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProc(h, msg, w, l);
}

// PeekMessage never waits, so the loop stops at an empty queue. PaintPendingNow then runs once,
// after every message it let through.
void PumpAll() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    PaintPendingNow();
}

}  // namespace

int main(int argc, char** argv) {
    // The data-root option is taken first. On failure, the comma expression prints the reason and
    // returns 2.
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "win_demo: %s\n", e.c_str()), 2;
    std::string capture, ready;
    int holdMs = 0;
    // Arguments are read in name/value pairs, stepping by two. An unknown name is skipped together
    // with the word after it, and an odd last word is ignored. atoi turns a non-numeric hold into
    // 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--capture")) capture = argv[i + 1];
        if (!std::strcmp(argv[i], "--ready")) ready = argv[i + 1];
        if (!std::strcmp(argv[i], "--hold")) holdMs = std::atoi(argv[i + 1]);
    }
    UseVirtualClock(1000);  // the tooltip delay is stepped, so every run looks the same
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = PanelProc;
    wc.lpszClassName = "DemoPanel";
    RegisterClass(wc);
    HWND panel = CreateWindowEx(0, "DemoPanel", "Window layer demo", WS_POPUP | WS_CAPTION | WS_SYSMENU, 60, 50, 320,
                                200, nullptr, nullptr, nullptr, nullptr);
    // Cut the corners: an octagon of bands.
    HRGN shape = CreateRectRgn(0, 16, 320, 184);
    // The middle rectangle covers rows 16..183 at full width. Each pass adds one row at the top
    // (y=k) and one at the bottom (y=199-k) that widen by a pixel per step. At k=0 they span x
    // 16..304, and at k=15 they span x 1..319, cutting a 16-pixel diagonal off each corner.
    for (int k = 0; k < 16; ++k) {
        HRGN top = CreateRectRgn(16 - k, k, 304 + k, k + 1);
        HRGN bottom = CreateRectRgn(16 - k, 199 - k, 304 + k, 200 - k);
        CombineRgn(shape, shape, top, RGN_OR);
        CombineRgn(shape, shape, bottom, RGN_OR);
        DeleteObject(top);
        DeleteObject(bottom);
    }
    // The window takes over the region, so shape is not deleted here.
    SetWindowRgn(panel, shape, TRUE);
    HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Shell Dlg");
    HWND button = CreateWindowEx(0, "BUTTON", "Press me", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 30,
                                 40, 110, 30, panel, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", "Hello from the layer", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 30,
                               90, 250, 26, panel, reinterpret_cast<HMENU>(2), nullptr, nullptr);
    SendMessage(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The tip is a top-level popup with no owner, so it is destroyed on its own at the end.
    HWND tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, nullptr,
                              nullptr, nullptr, nullptr);
    SendMessage(tip, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    TOOLINFO ti;
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = panel;
    // TTF_IDISHWND makes uId the button's handle, and hwnd names the window that contains it.
    ti.uId = reinterpret_cast<UINT_PTR>(button);
    ti.lpszText = "Starts the talking head";
    SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    ShowWindow(panel, SW_SHOW);
    PumpAll();
    // Hover over the button long enough for the tip.
    input::MouseMove(130, 118);
    MSG m;
    // The tooltip sees the hover only through the relayed WM_MOUSEMOVE, because no subclassing
    // flag is set on the tool.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_MOUSEMOVE) SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
        DispatchMessage(&m);
    }
    // Stepping the virtual clock 600 ms lets the hover delay run out without waiting in real time.
    // The next pump shows the tip.
    AdvanceClock(600);
    PumpAll();
    if (!capture.empty()) {
        auto screen = ComposeScreen(RGB(0, 0, 0));
        std::string err;
        if (!WritePng(capture, *screen, true, &err)) {
            std::fprintf(stderr, "win_demo: %s\n", err.c_str());
            return 1;
        }
    }
    // The ready file is written only after the capture and holds the active presenter's name. A
    // script can watch for it.
    if (!ready.empty()) std::ofstream(ready) << ActivePresenter().name() << "\n";
    // A hold of 0 skips the loop. Otherwise the windows keep answering every 20 ms of real time
    // until the hold ends.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
    while (std::chrono::steady_clock::now() < until) {
        PumpAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    DestroyWindow(tip);
    DestroyWindow(panel);
    DeleteObject(font);
    return 0;
}
