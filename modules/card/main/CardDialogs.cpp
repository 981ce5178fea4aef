/*
 * Runs the window layer's dialogs for the card page. Pictures go through the image-preview dialog.
 * Every other launcher choice, the tune and the save target go through RunFileDialog, with flags
 * fixed for each use.
 */
#include "modules/card/main/CardDialogs.h"

#include "modules/common/CImageFileDialog.h"
#include "modules/common/DialogFilter.h"
#include "platform/win/CommonDialogs.h"

namespace card::main {

namespace win = platform::win;

using modules::RunFileDialog;

bool SystemCardDialogs::Choose(modules::LaunchDialog kind, win::HWND owner, const std::string& filter,
                               const std::string& folder, std::string* chosen) {
    if (kind == modules::LaunchDialog::Image) {
        modules::CImageFileDialog dialog(filter, owner, folder);
        // A cancelled dialog and an empty path both count as no choice, and chosen is not written
        // then.
        if (dialog.DoModal() != win::IDOK || dialog.GetPathName().empty()) return false;
        if (chosen) *chosen = dialog.GetPathName();
        return true;
    }
    return RunFileDialog(false, owner, filter, folder, nullptr, win::OFN_FILEMUSTEXIST | win::OFN_HIDEREADONLY, chosen);
}

bool SystemCardDialogs::ChooseMusic(win::HWND owner, const std::string& filter, const std::string& folder,
                                    std::string* chosen) {
    // The open dialog requires an existing file and path, leaves the process's current folder as
    // it was, and offers "mid" as the default extension.
    return RunFileDialog(false, owner, filter, folder, "mid",
                         win::OFN_FILEMUSTEXIST | win::OFN_PATHMUSTEXIST | win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR,
                         chosen);
}

bool SystemCardDialogs::ChooseSaveFile(win::HWND owner, const std::string& filter, const std::string& folder,
                                       std::string* chosen) {
    // Unlike the two calls above, this one passes true and asks before overwriting an existing
    // file, with "cab" as the default extension.
    return RunFileDialog(true, owner, filter, folder, "cab",
                         win::OFN_OVERWRITEPROMPT | win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR, chosen);
}

}  // namespace card::main
