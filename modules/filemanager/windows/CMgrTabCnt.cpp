/*
 * Turns clicks on a tab's launch, create and edit buttons, in any letter case, into the subclass's
 * Click call-back. It sets a hand cursor over the tab's children whose names do not start with
 * '#'. It finds the edit button by the name the subclass gives. Each override then passes on to
 * CContent.
 */
#include "modules/filemanager/windows/CMgrTabCnt.h"

#include <strings.h>

#include "modules/filemanager/windows/CResourceDll.h"
#include "platform/win/Cursor.h"

namespace filemanager {

namespace win = platform::win;

namespace {
constexpr unsigned kHandCursor = 11002;
}

int CMgrTabCnt::ChildClick(int index, const char* name) {
    // Without a page or a name no call-back is made, but the click still reaches CContent.
    if (name && page_) {
        if (strcasecmp(name, "LAUNCH") == 0)
            Click(kLaunch);
        else if (strcasecmp(name, "CREATE") == 0)
            Click(kCreate);
        else if (strcasecmp(name, "EDIT") == 0)
            Click(kEdit);
    }
    return CContent::ChildClick(index, name);
}

int CMgrTabCnt::ChildMouseMove(int index, const char* name, win::UINT keyFlags, short x, short y) {
    if (name && name[0] != '#') {
        // The cursor from the resources (id 11002) is used when it loads; otherwise the system
        // hand is used.
        win::HCURSOR hand = resources_ ? resources_->LoadCursor(kHandCursor) : nullptr;
        win::SetCursor(hand ? hand : win::LoadCursor(nullptr, win::IDC_HAND));
    }
    return CContent::ChildMouseMove(index, name, keyFlags, x, y);
}

void CMgrTabCnt::EnableEdit(bool on) {
    const int index = GetChildByName(EditName());
    // A tab without its edit button is left alone.
    if (index >= 0) EnableChild(index, on ? 1 : 0);
}

}  // namespace filemanager
