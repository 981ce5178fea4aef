/*
 * Shows a modal, in-memory save dialog for a SaveChoice. RunSaveDialog passes a stack DialogState
 * holding the choice and a pointer to the preview callback. The dialog procedure stores that state
 * at WM_INITDIALOG and loads the controls from the choice. Browse and Preview act while the dialog
 * stays open. OK writes the choice back only when a file name is given, and Cancel leaves it as it
 * was.
 */
#include "tools/qvvoice/SaveDialog.h"

#include <algorithm>

#include "platform/win/CommonDialogs.h"
#include "platform/win/Dialog.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"

namespace qvvoice {

using namespace platform::win;

namespace {

struct DialogState {
    SaveChoice* choice;
    const SavePreview* preview;
};

// List position i stands for quality i + 1, so Quality and the CB_SETCURSEL call in the dialog
// procedure depend on this order.
constexpr const char* kQualityNames[4] = {"1 - adaptive delta, best", "2 - adaptive delta", "3 - adaptive delta, small",
                                          "4 - CELP, smallest"};

DialogTemplate MakeTemplate() {
    DialogTemplate t;
    t.title = kSaveDialogTitle;
    t.cx = 240;
    t.cy = 86;
    auto add = [&](const char* cls, const char* text, int id, DWORD style, int x, int y, int cx, int cy) {
        t.items.push_back({cls, text, id, WS_VISIBLE | style, x, y, cx, cy, 0});
    };
    add("STATIC", "File:", -1, SS_LEFT, 8, 10, 36, 10);
    add("EDIT", "", kSaveFileEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 46, 8, 136, 12);
    add("BUTTON", "Browse...", kSaveBrowseButton, BS_PUSHBUTTON | WS_TABSTOP, 186, 7, 48, 14);
    add("STATIC", "Quality:", -1, SS_LEFT, 8, 28, 36, 10);
    add("COMBOBOX", "", kSaveQualityList, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 46, 26, 136, 60);
    add("BUTTON", "Keep the PCM voice as well", kSaveKeepPcmCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 46, 44, 150, 12);
    add("BUTTON", "Preview", kSavePreviewButton, BS_PUSHBUTTON | WS_TABSTOP, 8, 66, 50, 14);
    add("BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 128, 66, 50, 14);
    add("BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 184, 66, 50, 14);
    return t;
}

// The save box opens on whatever the edit currently holds, and its result goes back into the edit
// only when the user confirms. The filter literal ends in an explicit and an implicit NUL, giving
// the double terminator the list needs. The overwrite prompt and the path check are left to the
// common dialog.
void Browse(HWND dialog) {
    char file[4096] = {};
    GetDlgItemText(dialog, kSaveFileEdit, file, sizeof file);
    OPENFILENAME ofn{};
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = "Voice scripts\0*.tps\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrDefExt = "tps";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    if (GetSaveFileName(&ofn)) SetDlgItemText(dialog, kSaveFileEdit, file);
}

// Maps selection 0-3 to quality 1-4. With no selection it answers 2, the same as the SaveChoice
// default.
int Quality(HWND dialog) {
    const LRESULT pick = SendDlgItemMessage(dialog, kSaveQualityList, CB_GETCURSEL, 0, 0);
    return pick < 0 ? 2 : int(pick) + 1;
}

LRESULT SaveDialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtr(dialog, GWLP_USERDATA, l);
        const auto* state = reinterpret_cast<const DialogState*>(l);
        const SaveChoice* choice = state->choice;
        // An empty std::function converts to false, so the Preview button is hidden unless a
        // callback was given.
        if (!*state->preview) ShowWindow(GetDlgItem(dialog, kSavePreviewButton), SW_HIDE);
        SetDlgItemText(dialog, kSaveFileEdit, choice->path.c_str());
        for (const char* name : kQualityNames)
            SendDlgItemMessage(dialog, kSaveQualityList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // An out-of-range quality is pulled into range, so 0 selects item 0 and 7 selects item 3.
        SendDlgItemMessage(dialog, kSaveQualityList, CB_SETCURSEL, WPARAM(std::clamp(choice->quality, 1, 4) - 1), 0);
        CheckDlgButton(dialog, kSaveKeepPcmCheck, choice->keepPcm ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
    if (message != WM_COMMAND || !state) return FALSE;
    SaveChoice* choice = state->choice;
    switch (LOWORD(w)) {
        case kSaveBrowseButton: Browse(dialog); return TRUE;
        case kSavePreviewButton:
            // The callback gets the dialog as its owner and the quality now selected in the list,
            // not the one stored in the choice.
            if (*state->preview) (*state->preview)(dialog, Quality(dialog));
            return TRUE;
        case IDOK: {
            const std::string path = GetWindowTextString(GetDlgItem(dialog, kSaveFileEdit));
            // Returning without EndDialog keeps the dialog open, and the choice stays unchanged
            // until a name is entered.
            if (path.empty()) {
                MessageBox(dialog, "Give the file name of the voice script.", kSaveDialogTitle, MB_OK | MB_ICONEXCLAMATION);
                return TRUE;
            }
            choice->path = path;
            choice->quality = Quality(dialog);
            choice->keepPcm = IsDlgButtonChecked(dialog, kSaveKeepPcmCheck) == BST_CHECKED;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
    }
}

}  // namespace

// A null choice answers false without showing anything. The preview is referenced only while the
// modal dialog runs.
bool RunSaveDialog(HWND owner, SaveChoice* choice, const SavePreview& preview) {
    if (!choice) return false;
    DialogState state{choice, &preview};
    return DialogBoxIndirectParam(nullptr, MakeTemplate(), owner, SaveDialogProc, reinterpret_cast<LPARAM>(&state)) == IDOK;
}

}  // namespace qvvoice
