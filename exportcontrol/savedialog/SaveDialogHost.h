#pragma once
// What the media save dialog needs from the export control: the default folder property,
// the control's window, the ExprRes texts, the install and export folders and message
// boxes. Called on the user-interface thread only.
#include <string>

#include "platform/win/WinTypes.h"

namespace exportcontrol {

class SaveDialogHost {
public:
    virtual ~SaveDialogHost() = default;

    // The DefaultPath property: the folder the save dialogs propose, written back after a choice.
    virtual std::string DefaultPath() const = 0;
    virtual void SetDefaultPath(const std::string& folder) = 0;

    // The control's window: owner of the dialogs (and of the render kernel).
    virtual platform::win::HWND Window() const = 0;

    // ExprRes: loads the bundle when not loaded yet; false when it cannot be.
    virtual bool LoadResourceDll() = 0;
    // The loaded ExprRes bundle: its texts and the dialog templates 136, 168, 169 and 601;
    // null when it is not loaded.
    virtual platform::win::HINSTANCE Resources() const = 0;
    // A text of the loaded ExprRes bundle; "" when it has none. Also called from the
    // kernel's worker during an export, so it must not touch a window.
    virtual std::string ResourceString(int id) const = 0;

    // The full path of `name` in the install folder (MakeInstallPath).
    virtual std::string MakeInstallPath(const std::string& name) const = 0;
    // The folder the save dialogs start in for a proposed one; "" when there is none.
    virtual std::string GetDefaultExportFolder(const std::string& proposal) const = 0;

    // A message box; answers the button pressed. UI thread only.
    virtual int MessageBox(platform::win::HWND owner, const std::string& text, const std::string& caption,
                           platform::win::UINT type) = 0;

    // The box of ExprRes text `id` with caption 61707 and an OK button (UI thread).
    void ShowResourceMessage(int id, platform::win::HWND owner);
};

}  // namespace exportcontrol
