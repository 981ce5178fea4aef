/*
 * Shows the modal question about an existing numbered sequence. It lists the folder, the file
 * names and a formatted count. If the user confirms, it resets the files' attributes so they can
 * be overwritten. The dialog comes from the host's resource module, and this object reaches the
 * static dialog procedure through the init parameter.
 */
#include "exportcontrol/savedialog/SequenceDialog.h"

#include "exportcontrol/savedialog/MediaSaveModel.h"
#include "exportcontrol/savedialog/ResourceFormat.h"
#include "exportcontrol/savedialog/ResourceIds.h"
#include "exportcontrol/savedialog/ResourceIds.h"
#include "platform/win/Resources.h"
#include "platform/win/User.h"

namespace exportcontrol {

namespace win = platform::win;

// Passes this object as the init parameter. Proc receives it with WM_INITDIALOG.
bool CSequenceDialog::DoModal(win::HWND owner) {
    const win::INT_PTR r =
        win::DialogBoxParam(m_host.Resources(), win::MAKEINTRESOURCE(kDlgSequence), owner, &Proc,
                            reinterpret_cast<win::LPARAM>(this));
    // Cancel, and any other result that is not IDOK, returns false and leaves the files untouched.
    if (r != win::IDOK) return false;
    // Attributes are reset only after OK, for the same folder and names that the dialog showed.
    CMediaSaveModel::ResetAttributes(m_folder, m_names);
    return true;
}

// The object pointer is read only during WM_INITDIALOG and is not stored, so later messages cannot
// reach the object's fields.
win::LRESULT CSequenceDialog::Proc(win::HWND dialog, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (msg == win::WM_INITDIALOG) {
        auto* self = reinterpret_cast<CSequenceDialog*>(l);
        win::SetDlgItemText(dialog, kIdSequenceFolder, self->m_folder.c_str());
        for (const std::string& name : self->m_names)
            win::SendDlgItemMessage(dialog, kIdSequenceList, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(name.c_str()));
        // The resource text is filled with the number of names. For example, "%d files will be
        // replaced." with three names gives "3 files will be replaced.".
        const std::string count = FormatResource(self->m_host.ResourceString(kStrSequenceCount),
                                                 {std::to_string(self->m_names.size())});
        win::SetDlgItemText(dialog, kIdSequenceCount, count.c_str());
        // Returning 1 from WM_INITDIALOG lets the dialog set the default focus.
        return 1;
    }
    // Both buttons end the dialog with their own ID, and DoModal compares that ID with IDOK.
    if (msg == win::WM_COMMAND && (win::LOWORD(w) == win::IDOK || win::LOWORD(w) == win::IDCANCEL)) {
        win::EndDialog(dialog, win::LOWORD(w));
        return 1;
    }
    // Returning 0 leaves every other message to the default dialog handling.
    return 0;
}

}  // namespace exportcontrol
