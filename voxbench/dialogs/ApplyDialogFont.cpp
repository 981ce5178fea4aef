/*
 * Keeps one process-wide dialog font behind a mutex. ApplyDialogFont rebuilds it on each dialog's
 * window context and pushes it through the window tree. ReleaseDialogFont deletes it, and
 * DialogFont reads its handle.
 */
#include "voxbench/dialogs/ApplyDialogFont.h"

#include <mutex>

#include "platform/text/CodePage.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "voxbench/dialogs/DialogFont.h"

namespace voxbench {

namespace win = platform::win;

namespace {
std::mutex g_m;
// A function-local static, so the font object is made on first use and its destructor releases any
// handle left at exit.
CDialogFont& SharedFont() {
    static CDialogFont font;
    return font;
}
}  // namespace

void SetFontRecursive(win::HWND window, win::HFONT font, bool first) {
    for (win::HWND w = window; w; w = win::GetWindow(w, win::GW_HWNDNEXT)) {
        win::SendMessage(w, win::WM_SETFONT, win::WPARAM(font), 0);
        if (win::HWND child = win::GetWindow(w, win::GW_CHILD)) SetFontRecursive(child, font, false);
        // With first set, the loop stops after the given window and leaves its siblings alone;
        // recursive calls pass false, so each child's siblings are covered too.
        if (first) break;
    }
}

void ApplyDialogFont(win::HWND dialog) {
    if (platform::text::AnsiCodePage() != 932) return;
    win::HFONT font = nullptr;
    {
        std::lock_guard lock(g_m);
        CDialogFont& shared = SharedFont();
        shared.Release();
        win::HDC dc = win::GetWindowDC(dialog);
        shared.Create(dc, "MS Shell Dlg", 120, 120, 0);
        win::ReleaseDC(dialog, dc);
        font = shared.Font();
    }
    if (font) SetFontRecursive(dialog, font);
}

void ReleaseDialogFont() {
    std::lock_guard lock(g_m);
    SharedFont().Release();
}

win::HFONT DialogFont() {
    std::lock_guard lock(g_m);
    return SharedFont().Font();
}

}  // namespace voxbench
