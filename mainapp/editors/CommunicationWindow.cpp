/*
 * Receives WM_COPYDATA on a hidden window and turns each message into a call on the
 * CEditorReplyHost passed as the window's creation parameter. WM_CREATE stores that pointer in the
 * window's user data. OnCopyData reads it back, acts on codes 2 to 4 itself and treats any other
 * code as a save notice read from the reply file.
 */
#include "mainapp/editors/CommunicationWindow.h"

#include <string>
#include <string_view>

#include "mainapp/editors/EditorFiles.h"
#include "platform/diag/Diagnostics.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "platform/win/ipc/Rendezvous.h"

namespace mainapp::editors {

using namespace platform::win;

namespace {

CEditorReplyHost* HostOf(HWND hwnd) { return reinterpret_cast<CEditorReplyHost*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)); }

void RestoreIfMinimised(HWND window) {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
}

// Answers 1 when handled, and 0 when there is no host or data, or when a code 4 block is
// malformed.
LRESULT OnCopyData(HWND hwnd, const COPYDATASTRUCT* data) {
    CEditorReplyHost* host = HostOf(hwnd);
    if (!host || !data) return 0;
    const int code = int(data->dwData);
    HWND main = host->ReplyHostWindow();
    if (code == kComeToFront) {
        RestoreIfMinimised(main);
        HWND popup = GetLastActivePopup(main);
        if (!popup || !SetForegroundWindow(popup)) ShowWindow(main, SW_RESTORE);
        return 1;
    }
    // When the file manager page is already current, code 3 is not handled here and falls through
    // to the save-notice path below.
    if (code == kOpenFileManager && host->ReplyCurrentPage() != kFileManagerPage) {
        RestoreIfMinimised(main);
        BringWindowToTop(main);
        SetForegroundWindow(main);
        FlashWindow(main, FALSE);
        host->ReplyGotoPage(kFileManagerPage);
        return 1;
    }
    if (code == kOpenFiles) {
        // Two NUL-ended strings, checked before use.
        const char* bytes = static_cast<const char*>(data->lpData);
        // The view is bounded by `cbData`, so the search never reads past the copied block; a null
        // `lpData` gives an empty view.
        const std::string_view all(bytes ? bytes : "", bytes ? data->cbData : 0);
        const size_t first = all.find('\0');
        // Example: "a.tjm\0b.tps\0" gives first = 5 and second = 11, so the model is "a.tjm" and
        // the script is "b.tps". A block with only one NUL is refused.
        const size_t second = first == std::string_view::npos ? first : all.find('\0', first + 1);
        if (second == std::string_view::npos) return 0;
        RestoreIfMinimised(main);
        BringWindowToTop(main);
        SetForegroundWindow(main);
        host->ReplyOpenFiles(std::string(all.substr(0, first)), std::string(all.substr(first + 1, second - first - 1)));
        return 1;
    }
    std::string folder, file;
    // Code 0 reads the reply file's model key; any other code reads its script key.
    SplitSavedPath(LastSavedFile(code), &folder, &file);
    if (host->ReplyCurrentPage() >= 0) host->ReplyRefresh(code, folder.c_str(), file.c_str());
    return 1;
}

}  // namespace

LRESULT CommunicationWindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCT*>(l);
            // The creation parameter is the host given to CreateCommunicationWindow.
            SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create ? create->lpCreateParams : nullptr));
            return 0;
        }
        case WM_COPYDATA:
            return OnCopyData(hwnd, reinterpret_cast<const COPYDATASTRUCT*>(l));
        default:
            return DefWindowProc(hwnd, message, w, l);
    }
}

bool RegisterCommunicationClass(HICON icon) {
    WNDCLASS wc{};
    // A class already registered in this process is kept as it is, and that counts as success.
    if (GetClassInfo(nullptr, kCommunicationClass, &wc)) return true;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = CommunicationWindowProc;
    wc.hIcon = icon;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    wc.lpszClassName = kCommunicationClass;
    return RegisterClass(wc) != 0;
}

HWND CreateCommunicationWindow(CEditorReplyHost* host) {
    if (!RegisterCommunicationClass()) return nullptr;
    std::string error;
    // A failed window server is only logged, and the window is still made, but it can then be
    // reached only from this process.
    if (!ipc::StartWindowServer(&error)) platform::diag::Print("editor replies not published: " + error + "\n");
    // A 1x1 tool window with no visible style, so it never shows or appears in the taskbar.
    return CreateWindowEx(WS_EX_TOOLWINDOW, kCommunicationClass, kCommunicationTitle, 0, 0, 0, 1, 1, nullptr, nullptr,
                          nullptr, host);
}

}  // namespace mainapp::editors
