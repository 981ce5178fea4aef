/*
 * Shows ExprRes text `id` in an OK box titled with caption text kStrCaption and drops the button's
 * answer.
 */
#include "exportcontrol/savedialog/SaveDialogHost.h"

#include "exportcontrol/savedialog/ResourceIds.h"
#include "platform/win/WinStyles.h"

namespace exportcontrol {

void SaveDialogHost::ShowResourceMessage(int id, platform::win::HWND owner) {
    MessageBox(owner, ResourceString(id), ResourceString(kStrCaption), platform::win::MB_OK);
}

}  // namespace exportcontrol
