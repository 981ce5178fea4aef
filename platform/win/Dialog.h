#pragma once
// Dialogs from templates written in C++, modal loops, keyboard navigation, message boxes
// and the scripted responders that answer them in headless runs and tests.
#include <functional>
#include <string>
#include <vector>

#include "platform/win/User.h"

namespace platform::win {

struct DialogItem {
    std::string className;  // "BUTTON", "EDIT", "STATIC", "SCROLLBAR", "msctls_progress32", ...
    std::string text;
    int id = 0;
    DWORD style = 0;  // WS_CHILD is added
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD exStyle = 0;
};

struct DialogTemplate {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string title;
    std::string fontName = "MS Shell Dlg";
    int pointSize = 8;
    std::vector<DialogItem> items;
};

using INT_PTR = intptr_t;

HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param);
// Runs the dialog modally: the owner is disabled, every message passes the thread's
// message filter (MSGF_DIALOGBOX) and IsDialogMessage. -1 when the dialog cannot be made.
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param);
// Ends a modal dialog with a result; may be called from any thread.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Whether EndDialog was called for a modal dialog whose loop has not yet returned (false
// for any other window).
bool IsDialogEnded(HWND dialog);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
BOOL MapDialogRect(HWND dialog, RECT* r);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM w, LPARAM l);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

// Message boxes.
struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string caption;
    std::string text;
    UINT type = 0;
};
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
// Answers every message box without showing it (NULL: show them). Under the headless
// presenter without a responder, boxes are answered with their default button and noted
// in the diagnostics, so that batch runs never wait for a click nobody can give.
using MessageBoxResponder = std::function<int(const MessageBoxRecord&)>;
void SetMessageBoxResponder(MessageBoxResponder responder);
// Called with every modal dialog once it is shown and initialised, from inside its loop
// (tests click, type and end dialogs from here).
using DialogResponder = std::function<void(HWND dialog)>;
void SetDialogResponder(DialogResponder responder);

}  // namespace platform::win
