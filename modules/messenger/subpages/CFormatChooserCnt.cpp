/*
 * Implements the format chooser panel. The constructor fixes the starting format, and SetUp builds
 * the child mapping from kChildren and shows that format's button pressed. The child handlers turn
 * button clicks into a pending format and confirm or cancel the owning dialog by posting it
 * WM_COMMAND. They also drag the dialog by its title strip and set the hand cursor. SetUp looks
 * children up by name, so it runs only after the panel's children exist.
 */
#include "modules/messenger/subpages/CFormatChooserCnt.h"

#include "platform/io/Paths.h"
#include "platform/win/Cursor.h"
#include "platform/win/User.h"

namespace messenger::subpages {

namespace win = platform::win;

namespace {

// Each child's position in this list becomes its id in the mapping.
const char* const kChildren[] = {"@1hd", "@1album", "@1DC", "ok", "cancel", "exit", "#title"};

// A null name never matches; otherwise names are compared ignoring case.
bool Is(const char* name, const char* wanted) { return name && platform::io::EqualsNoCase(name, wanted); }

}  // namespace

// pending_ starts equal to result_, so "ok" with no click confirms the starting format; -1 or 5,
// for example, becomes 4.
CFormatChooserCnt::CFormatChooserCnt(int format)
    : result_(format < 0 || format > 4 ? 4 : format), pending_(result_) {}

CFormatChooserCnt::~CFormatChooserCnt() { Close(); }

const char* CFormatChooserCnt::ButtonOf(int format) {
    switch (format) {
        case 1: return "@1album";
        case 2: return "@1DC";
        case 4: return "@1hd";
        default: return nullptr;
    }
}

int CFormatChooserCnt::SetUp() {
    // The wait cursor shows during set-up, and the Restore guard puts the old cursor back on every
    // return.
    const win::HCURSOR old = win::SetCursor(win::LoadCursor(nullptr, win::IDC_WAIT));
    struct Restore {
        win::HCURSOR cursor;
        ~Restore() { win::SetCursor(cursor); }
    } restore{old};
    SetColumn(2);
    // Cleared first, so a second SetUp does not append a second copy of the children.
    mapping_.clear();
    for (int i = 0; i < int(std::size(kChildren)); ++i) mapping_.push_back({i, kChildren[i], -1});
    mapping_.push_back({panel::kMappingEnd, nullptr, -1});
    if (!PreprocessMapping(mapping_.data(), nullptr)) return 0;
    // Formats 0 and 3 have no button, so nothing is pressed and set-up still succeeds.
    const char* button = ButtonOf(result_);
    if (!button) return 1;
    const int index = GetChildByName(button);
    if (index < 0 || !GetChildResponseHWND(index)) return 0;
    // Latched with its pressed look; the ring lets go of any other format.
    SetChildChecked(index, 1);
    return 1;
}

// Format buttons only change pending_. "ok" copies pending_ into result_ before posting IDOK,
// while "cancel" and "exit" post IDCANCEL and leave result_ as it was. Names handled here return 0
// without calling the base class.
int CFormatChooserCnt::ChildClick(int index, const char* name) {
    if (Is(name, "@1hd")) pending_ = 4;
    else if (Is(name, "@1album")) pending_ = 1;
    else if (Is(name, "@1DC")) pending_ = 2;
    else if (Is(name, "ok")) {
        result_ = pending_;
        if (dialog_) win::PostMessage(dialog_, win::WM_COMMAND, win::IDOK, 0);
        return 0;
    } else if (Is(name, "cancel") || Is(name, "exit")) {
        if (dialog_) win::PostMessage(dialog_, win::WM_COMMAND, win::IDCANCEL, 0);
        return 0;
    }
    return CContent::ChildClick(index, name);
}

int CFormatChooserCnt::ChildMouseDown(int index, const char* name, platform::win::UINT keyFlags, short button, short x, short y) {
    if (button == 1 && Is(name, "#title") && dialog_) {
        // The dialog follows the title strip.
        win::ReleaseCapture();
        win::SendMessage(dialog_, win::WM_NCLBUTTONDOWN, win::HTCAPTION, 0);
        return 0;
    }
    return CContent::ChildMouseDown(index, name, keyFlags, button, x, y);
}

int CFormatChooserCnt::ChildMouseMove(int index, const char* name, platform::win::UINT keyFlags, short x, short y) {
    // Names whose first byte sorts after "#", such as "@1hd" or "ok", get the hand; "#title" does
    // not.
    if (name && static_cast<unsigned char>(name[0]) > '#') win::SetCursor(hand_ ? hand_ : win::LoadCursor(nullptr, win::IDC_HAND));
    return CContent::ChildMouseMove(index, name, keyFlags, x, y);
}

}  // namespace messenger::subpages
