/*
 * Shows a modal dialog built in memory from MakeTemplate rather than from a resource, letting the
 * user edit one YKEDITINFO record. RunExpressionDialog puts the names list and the record into a
 * DialogState on its own stack and passes its address as the dialog's init parameter. The dialog
 * procedure keeps that address in the window's user data, and Fill loads the controls from the
 * record. On OK, Take writes every control back into the same record before the dialog ends.
 * Cancel ends the dialog without touching the record.
 */
#include "tools/qvvoice/ExpressionDialog.h"

#include <algorithm>

#include "platform/win/Dialog.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"

namespace qvvoice {

using namespace platform::win;

namespace {

// Both pointers are borrowed from RunExpressionDialog's caller. They stay valid because the modal
// dialog returns before that function does.
struct DialogState {
    const std::vector<std::string>* names;
    YKEDITINFO* info;
};

// Coordinates are in dialog units. Effect row k sits at y = 76 + 16k, so row 3 is at 124, inside
// the group box spanning 62 to 142. Its controls get ids kEffectCheck + k and kEffectEdit + k, so
// 221-224 and 231-234.
DialogTemplate MakeTemplate() {
    DialogTemplate t;
    t.title = kExpressionDialogTitle;
    t.cx = 220;
    t.cy = 168;
    // Every item is made visible here, so callers pass only the class-specific style bits.
    auto add = [&](const char* cls, const char* text, int id, DWORD style, int x, int y, int cx, int cy) {
        t.items.push_back({cls, text, id, WS_VISIBLE | style, x, y, cx, cy, 0});
    };
    add("STATIC", "Expression:", -1, SS_LEFT, 8, 10, 56, 10);
    add("COMBOBOX", "", kExpressionList, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 66, 8, 80, 120);
    add("BUTTON", "Apply", kApplyExpressionCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 154, 9, 58, 12);
    add("STATIC", "Level (%):", -1, SS_LEFT, 8, 28, 56, 10);
    add("EDIT", "", kLevelEdit, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 66, 26, 40, 12);
    add("BUTTON", "Apply", kApplyLevelCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 154, 27, 58, 12);
    add("BUTTON", "Close mouth", kCloseMouthCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 66, 44, 80, 12);
    add("BUTTON", "Apply", kApplyCloseMouthCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 154, 44, 58, 12);
    add("BUTTON", "Voice effects (%)", -1, BS_GROUPBOX, 4, 62, 212, 80);
    for (int k = 0; k < 4; ++k) {
        add("BUTTON", kEffectNames[k], kEffectCheck + k, BS_AUTOCHECKBOX | WS_TABSTOP, 12, 76 + 16 * k, 80, 12);
        add("EDIT", "", kEffectEdit + k, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 100, 76 + 16 * k, 40, 12);
    }
    add("BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 110, 148, 50, 14);
    add("BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 166, 148, 50, 14);
    return t;
}

// Items are added in the order of names, so a list index is also an expression index. count is at
// least 1 because RunExpressionDialog turns away an empty list. An expression of 25 with 21 names
// selects 20, and -3 selects 0.
void Fill(HWND dialog, const DialogState& s) {
    const YKEDITINFO& info = *s.info;
    for (const std::string& name : *s.names)
        SendDlgItemMessage(dialog, kExpressionList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    const int count = int(s.names->size());
    SendDlgItemMessage(dialog, kExpressionList, CB_SETCURSEL, WPARAM(std::clamp(info.expression, 0, count - 1)), 0);
    // Clamping before the UINT cast keeps a negative level from wrapping to a huge number. It
    // shows as 0 instead.
    SetDlgItemInt(dialog, kLevelEdit, UINT(std::clamp(info.level, 0, 100)), FALSE);
    CheckDlgButton(dialog, kCloseMouthCheck, info.closeMouth ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kApplyExpressionCheck, info.expressionFlag ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kApplyLevelCheck, info.levelFlag ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kApplyCloseMouthCheck, info.closeMouthFlag ? BST_CHECKED : BST_UNCHECKED);
    for (int k = 0; k < 4; ++k) {
        // Bit k of effectBits drives check box k, in kEffectNames order. For example, effectBits 5
        // (binary 0101) checks Pitch and Comb.
        CheckDlgButton(dialog, kEffectCheck + k, (info.effectBits >> k) & 1 ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemInt(dialog, kEffectEdit + k, UINT(std::clamp(info.effectValue[k], 0, 100)), FALSE);
    }
}

// Edits are read as unsigned. Empty or unparsable text makes ok FALSE and gives 0, and "250" is
// capped to 100.
int Percent(HWND dialog, int id) {
    BOOL ok = FALSE;
    const UINT v = GetDlgItemInt(dialog, id, &ok, FALSE);
    return ok ? int(std::min<UINT>(v, 100)) : 0;
}

// Every field is overwritten, and effectBits is rebuilt from 0, so unchecking a box clears its
// bit. Each effect value is kept even when its box is unchecked.
void Take(HWND dialog, const DialogState& s) {
    YKEDITINFO& info = *s.info;
    const LRESULT pick = SendDlgItemMessage(dialog, kExpressionList, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers CB_ERR (-1) when nothing is selected, which is stored as expression 0.
    info.expression = pick < 0 ? 0 : int(pick);
    info.level = Percent(dialog, kLevelEdit);
    info.closeMouth = IsDlgButtonChecked(dialog, kCloseMouthCheck) == BST_CHECKED ? 1 : 0;
    info.expressionFlag = IsDlgButtonChecked(dialog, kApplyExpressionCheck) == BST_CHECKED ? 1 : 0;
    info.levelFlag = IsDlgButtonChecked(dialog, kApplyLevelCheck) == BST_CHECKED ? 1 : 0;
    info.closeMouthFlag = IsDlgButtonChecked(dialog, kApplyCloseMouthCheck) == BST_CHECKED ? 1 : 0;
    info.effectBits = 0;
    for (int k = 0; k < 4; ++k) {
        info.effectValue[k] = Percent(dialog, kEffectEdit + k);
        if (IsDlgButtonChecked(dialog, kEffectCheck + k) == BST_CHECKED) info.effectBits = uint16_t(info.effectBits | (1u << k));
    }
}

// WM_INITDIALOG carries the DialogState pointer in l. Storing it in GWLP_USERDATA lets later
// messages reach it. Messages that come before this still read 0 from the user data and are
// ignored by the state check.
LRESULT ExpressionDialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtr(dialog, GWLP_USERDATA, l);
        Fill(dialog, *reinterpret_cast<DialogState*>(l));
        return TRUE;
    }
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
    if (message == WM_COMMAND && state) {
        // Take runs before EndDialog because the controls are destroyed once the dialog ends.
        if (LOWORD(w) == IDOK) {
            Take(dialog, *state);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(w) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
    }
    // FALSE leaves the message to the default dialog handling.
    return FALSE;
}

}  // namespace

// Answers false without showing anything when info is null or names is empty. Otherwise it answers
// true only when the user closed the dialog with OK.
bool RunExpressionDialog(HWND owner, const std::vector<std::string>& names, YKEDITINFO* info) {
    if (!info || names.empty()) return false;
    DialogState state{&names, info};
    return DialogBoxIndirectParam(nullptr, MakeTemplate(), owner, ExpressionDialogProc,
                                  reinterpret_cast<LPARAM>(&state)) == IDOK;
}

}  // namespace qvvoice
