// The panel's message boxes, drawn by the given control skin or by the panel's own.
#include <cstring>
#include <vector>

#include "panel/content/Content.h"
#include "panel/dialogs/ContentMessageBox.h"
#include "panel/dialogs/MessageBoxLayout.h"

namespace panel {

namespace {

// With no skin given, the panel's own control preload and mapping are used, but only when both are
// set; otherwise the box is shown with no skin. The modal result is returned as an int.
int ShowMessageBox(CContent* owner, const char* text, const char* caption, std::vector<MSGBUTTONLIST> rows,
                   CControlPreload* skin) {
    CControlPreload own{owner->m_controlPreload, owner->m_controlMapping};
    if (!skin && own.preload && own.mapping) skin = &own;
    CContentMessageBox box(owner, text, caption, std::move(rows), skin);
    return int(box.DoModal());
}

}  // namespace

void CContent::SetMessageProfile(const char* iniFile, const char* section) {
    // Both buffers are cleared first and then given at most size - 1 characters, so each stays
    // terminated, and a null argument leaves its buffer empty.
    std::memset(m_messageProfile, 0, sizeof m_messageProfile);
    std::memset(m_messageSection, 0, sizeof m_messageSection);
    if (iniFile) std::strncpy(m_messageProfile, iniFile, sizeof m_messageProfile - 1);
    if (section) std::strncpy(m_messageSection, section, sizeof m_messageSection - 1);
}

int CContent::CntMessageBox(const char* text, const char* caption, DWORD type, CControlPreload* skin) {
    return ShowMessageBox(this, text, caption, MessageButtonsForType(type), skin);
}

int CContent::CntMessageBox(const char* text, const char* caption, const MSGBUTTONLIST* buttons, int count,
                            CControlPreload* skin) {
    // A null list, an empty one or more than kMaxMessageButtons entries returns 0 without showing
    // a box; otherwise the buttons are copied into the box.
    if (!buttons || count < 1 || count > kMaxMessageButtons) return 0;
    return ShowMessageBox(this, text, caption, std::vector<MSGBUTTONLIST>(buttons, buttons + count), skin);
}

}  // namespace panel
