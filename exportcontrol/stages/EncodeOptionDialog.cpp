/*
 * Runs the modal encoding-option dialog for WMV, RealMedia and other movie exports. DoModal hands
 * the object to DialogBoxParam as its parameter, and Proc keeps it in the window's user data from
 * WM_INITDIALOG on. OnInit fills the combo box and the two switches from the shared export state.
 * The make-page box enables the open-page box as it changes, through m_makePage. OnOk writes the
 * choices back to the state, and to the caller's index, only when OK is pressed.
 */
#include "exportcontrol/stages/EncodeOptionDialog.h"

#include "exportcontrol/savedialog/ResourceIds.h"
#include "exporters/wmv/WmvSink.h"
#include "platform/win/Dialog.h"
#include "platform/win/Resources.h"
#include "platform/win/User.h"

namespace exportcontrol {

namespace win = platform::win;

int CEncodeOptionDialog::RealMediaAudienceOf(int choice) {
    // The six texts 61854.. name these audiences of the encoder: 56k modem, dual ISDN,
    // corporate LAN, 256k, 384k and 512k DSL or cable.
    static const int kAudience[kRealMediaChoices] = {1, 3, 4, 5, 6, 7};
    // An out-of-range choice falls back to the first entry: choice 2 gives 4, while -1 or 6 give
    // 1.
    return choice >= 0 && choice < kRealMediaChoices ? kAudience[choice] : kAudience[0];
}

std::string CEncodeOptionDialog::WmvChoiceText(int choice) { return CWmvSink::ProfileName(choice, true); }

int CEncodeOptionDialog::DoModal(win::HWND owner, int* index) {
    // Kept for OnOk, which runs inside DialogBoxParam before it returns.
    m_pIndex = index;
    const win::INT_PTR r = win::DialogBoxParam(m_host.Resources(), win::MAKEINTRESOURCE(kDlgEncodeOption), owner,
                                              &Proc, reinterpret_cast<win::LPARAM>(this));
    // Cancel, and any failure of DialogBoxParam, read as 0.
    return r == win::IDOK ? 1 : 0;
}

void CEncodeOptionDialog::OnInit(win::HWND dialog) {
    const short type = m_state.output.mediaType;
    int first = kStrOptionFirst, count = 1, selection = 0;
    if (type == kMediaWmv) {
        count = kWmvChoices;
        selection = m_state.wmvOption;
    } else if (type == kMediaRealMedia) {
        count = kRealMediaChoices;
        selection = m_state.realMediaOption;
        win::SetWindowText(dialog, m_host.ResourceString(kStrOptionCaptionRm).c_str());
    } else {
        // Any other type offers a single text, the one just after the six RealMedia texts that
        // start at kStrOptionFirst, with selection 0.
        first = kStrOptionFirst + 6;  // 61860
        win::SetWindowText(dialog, m_host.ResourceString(kStrOptionCaptionMov).c_str());
    }
    // The WMV choices are the profiles themselves, named as the encoder names them.
    for (int i = 0; i < count; ++i) {
        const std::string text = type == kMediaWmv ? WmvChoiceText(i) : m_host.ResourceString(first + i);
        win::SendDlgItemMessage(dialog, kIdOptionList, win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(text.c_str()));
    }
    // A stored option outside the list selects the first entry; for example, wmvOption 7 against
    // five choices gives 0.
    if (selection < 0 || selection >= count) selection = 0;
    win::SendDlgItemMessage(dialog, kIdOptionList, win::CB_SETCURSEL, static_cast<win::WPARAM>(selection), 0);
    m_makePage = m_state.makeWebPage ? 1 : 0;
    win::CheckDlgButton(dialog, kIdOptionMakePage, m_makePage ? win::BST_CHECKED : win::BST_UNCHECKED);
    win::CheckDlgButton(dialog, kIdOptionOpenPage, m_state.openWebPage ? win::BST_CHECKED : win::BST_UNCHECKED);
    // The open-page box is usable only while make-page is checked.
    win::EnableWindow(win::GetDlgItem(dialog, kIdOptionOpenPage), m_makePage);
}

void CEncodeOptionDialog::OnOk(win::HWND dialog) {
    int chosen = static_cast<int>(win::SendDlgItemMessage(dialog, kIdOptionList, win::CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL gives -1 when nothing is selected; that becomes choice 0.
    if (chosen < 0) chosen = 0;
    const short type = m_state.output.mediaType;
    if (type == kMediaWmv) m_state.wmvOption = chosen;
    else m_state.realMediaOption = chosen;
    // m_makePage already follows the checkbox through WM_COMMAND, so the box is not read again
    // here.
    m_state.makeWebPage = m_makePage;
    m_state.openWebPage = win::IsDlgButtonChecked(dialog, kIdOptionOpenPage) == win::BST_CHECKED ? 1 : 0;
    if (type == kMediaWmv && m_pIndex) *m_pIndex = chosen;
    // Only WMV and RealMedia fill *index; for RealMedia it holds the audience code, not the list
    // position.
    if (type == kMediaRealMedia && m_pIndex) *m_pIndex = RealMediaAudienceOf(chosen);
}

win::LRESULT CEncodeOptionDialog::Proc(win::HWND dialog, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    // Null for messages that come before WM_INITDIALOG, hence the checks below.
    auto* self = reinterpret_cast<CEncodeOptionDialog*>(win::GetWindowLongPtr(dialog, win::GWLP_USERDATA));
    switch (msg) {
    case win::WM_INITDIALOG:
        self = reinterpret_cast<CEncodeOptionDialog*>(l);
        win::SetWindowLongPtr(dialog, win::GWLP_USERDATA, l);
        self->OnInit(dialog);
        return 1;
    case win::WM_COMMAND:
        if (!self) return 0;
        switch (win::LOWORD(w)) {
        case kIdOptionMakePage:
            self->m_makePage = win::IsDlgButtonChecked(dialog, kIdOptionMakePage) == win::BST_CHECKED ? 1 : 0;
            win::EnableWindow(win::GetDlgItem(dialog, kIdOptionOpenPage), self->m_makePage);
            return 1;
        case win::IDOK:
            self->OnOk(dialog);
            win::EndDialog(dialog, win::IDOK);
            return 1;
        case win::IDCANCEL:
            win::EndDialog(dialog, win::IDCANCEL);
            return 1;
        }
        return 0;
    }
    return 0;
}

}  // namespace exportcontrol
