/*
 * Shows a modal dialog, built in memory, with a multi-line edit box and Speak and Cancel buttons,
 * in which the user types text. RunTextDialog passes the caller's string pointer as the dialog's
 * creation parameter. The procedure keeps that pointer in the window's user data on WM_INITDIALOG
 * and, on Speak, copies the edit box's text into it.
 */
#include "tools/qvvoice/TextDialog.h"

#include "platform/win/Dialog.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"

namespace qvvoice {

using namespace platform::win;

namespace {

DialogTemplate MakeTemplate() {
    DialogTemplate t;
    t.title = kTextDialogTitle;
    t.cx = 240;
    t.cy = 100;
    t.items.push_back({"EDIT", "", kTypedTextEdit,
                       WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 8, 8, 224, 64, 0});
    t.items.push_back({"BUTTON", "Speak", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 128, 80, 50, 14, 0});
    t.items.push_back({"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 184, 80, 50, 14, 0});
    return t;
}

LRESULT TextDialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtr(dialog, GWLP_USERDATA, l);
        return TRUE;
    }
    // Until WM_INITDIALOG has stored the pointer it reads as null, and every message is left to
    // default handling.
    auto* text = reinterpret_cast<std::string*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
    if (message != WM_COMMAND || !text) return FALSE;
    if (LOWORD(w) == IDOK) {
        *text = GetWindowTextString(GetDlgItem(dialog, kTypedTextEdit));
        // Speak with an empty box ends as IDCANCEL, but *text has already been set to the empty
        // string.
        EndDialog(dialog, text->empty() ? IDCANCEL : IDOK);
        return TRUE;
    }
    if (LOWORD(w) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

bool RunTextDialog(HWND owner, std::string* text) {
    // A null text pointer returns false and shows no dialog.
    return text && DialogBoxIndirectParam(nullptr, MakeTemplate(), owner, TextDialogProc,
                                          reinterpret_cast<LPARAM>(text)) == IDOK;
}

}  // namespace qvvoice
