#pragma once
// The hidden window "QVZOCommuClass"/"QVZOCOMM" through which the editors answer and a
// second start hands over: WM_COPYDATA with code 0 (a model was saved), 1 (a script was
// saved), 2 (come to the front), 3 (come to the front on the file manager page) or 4 (come
// to the front and open a model and a script: the bytes "model\0script\0", either may be
// empty). The
// layer's window server publishes it to the user's other processes.
#include <string>

#include "platform/win/WinTypes.h"

namespace mainapp::editors {

inline constexpr const char* kCommunicationClass = "QVZOCommuClass";
inline constexpr const char* kCommunicationTitle = "QVZOCOMM";
inline constexpr int kFileManagerPage = 6;

enum EditorNotifyCode { kModelSaved = 0, kScriptSaved = 1, kComeToFront = 2, kOpenFileManager = 3, kOpenFiles = 4 };

// What the window needs of the main program.
class CEditorReplyHost {
public:
    // The main window, restored and brought forward by codes 2 and 3.
    virtual platform::win::HWND ReplyHostWindow() = 0;
    // The current page's slot, -1 when none.
    virtual int ReplyCurrentPage() = 0;
    virtual void ReplyGotoPage(int page) = 0;
    // OnRefresh of the current page.
    virtual void ReplyRefresh(int code, const char* folder, const char* file) = 0;
    // A model and a script (full paths, either may be empty) to open.
    virtual void ReplyOpenFiles(const std::string& model, const std::string& script) = 0;

protected:
    ~CEditorReplyHost() = default;
};

// Registers the class (once per process); false when that fails.
bool RegisterCommunicationClass(platform::win::HICON icon = nullptr);
// Makes the window for the host and publishes it; null when it cannot be made. The window
// server is started here when it does not run yet.
platform::win::HWND CreateCommunicationWindow(CEditorReplyHost* host);
platform::win::LRESULT CommunicationWindowProc(platform::win::HWND hwnd, platform::win::UINT message,
                                               platform::win::WPARAM w, platform::win::LPARAM l);

}  // namespace mainapp::editors
