/*
 * Builds the two dialog layouts once each, on first call, and hands out references to the same
 * stored templates afterwards. The panel template is a child window holding a title, width, height
 * and rate labels, three edit boxes, a read-only copy for each edit box, a units note, a
 * keep-square check box and a defaults button. The sequence template is a centred modal popup with
 * a folder line, a scrolling list, a count line and OK and Cancel buttons. Every control ID comes
 * from the header, so code that looks controls up by ID depends on these values.
 */
#include "exportcontrol/savedialog/SaveDialogTemplates.h"

namespace exportcontrol {

namespace win = platform::win;

const win::DialogTemplate& SavePanelTemplate() {
    // The lambda runs only on the first call, and C++ makes that first initialisation thread-safe,
    // so later calls just return the stored template.
    static const win::DialogTemplate t = [] {
        // The edit boxes are visible tab stops that scroll sideways, so a longer number can be
        // typed into a narrow box.
        constexpr win::DWORD kEdit = win::WS_VISIBLE | win::WS_TABSTOP | win::WS_BORDER | win::ES_AUTOHSCROLL;
        // The copies have no WS_VISIBLE, so they start hidden. Each copy takes the same rectangle
        // as its edit box (the width pair both sit at 38,14 with size 24x12), so only one of each
        // pair should be shown at a time.
        constexpr win::DWORD kCopy = win::WS_BORDER | win::ES_READONLY;
        win::DialogTemplate d;
        d.style = win::WS_CHILD | win::DS_SETFONT;
        d.cx = 280;
        d.cy = 50;
        // Coordinates are x, y, width and height in dialog units. The edit boxes and their copies
        // start at 128, 128 and 15.
        d.items = {
            {"STATIC", "Frame size and rate", kIdPanelTitle, win::WS_VISIBLE | win::SS_LEFT, 6, 2, 120, 9},
            {"STATIC", "Width:", kIdWidthLabel, win::WS_VISIBLE | win::SS_LEFT, 6, 16, 30, 9},
            {"EDIT", "128", kIdWidthEdit, kEdit, 38, 14, 24, 12},
            {"EDIT", "128", kIdWidthCopy, kCopy, 38, 14, 24, 12},
            {"STATIC", "Height:", kIdHeightLabel, win::WS_VISIBLE | win::SS_LEFT, 70, 16, 32, 9},
            {"EDIT", "128", kIdHeightEdit, kEdit, 104, 14, 24, 12},
            {"EDIT", "128", kIdHeightCopy, kCopy, 104, 14, 24, 12},
            {"STATIC", "Rate:", kIdRateLabel, win::WS_VISIBLE | win::SS_LEFT, 136, 16, 40, 9},
            {"EDIT", "15", kIdRateEdit, kEdit, 178, 14, 18, 12},
            {"EDIT", "15", kIdRateCopy, kCopy, 178, 14, 18, 12},
            {"STATIC", "16 to 999 pixels", kIdUnitLabel, win::WS_VISIBLE | win::SS_LEFT, 136, 33, 100, 9},
            {"BUTTON", "Keep square", kIdKeepSquare, win::WS_VISIBLE | win::WS_TABSTOP | win::BS_CHECKBOX, 6, 32, 60, 10},
            {"BUTTON", "Defaults", kIdDefaults, win::WS_VISIBLE | win::WS_TABSTOP | win::BS_PUSHBUTTON, 70, 30, 58, 14},
        };
        return d;
    }();
    return t;
}

const win::DialogTemplate& SequenceDialogTemplate() {
    static const win::DialogTemplate t = [] {
        win::DialogTemplate d;
        // DS_MODALFRAME, caption and system menu make this a framed top-level dialog, and
        // DS_CENTER places it at the centre of the screen.
        d.style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME | win::DS_SETFONT | win::DS_CENTER;
        d.cx = 220;
        d.cy = 150;
        d.title = "Existing frames";
        // The folder, list and count controls start empty, so their contents must be set when the
        // dialog opens.
        d.items = {
            {"STATIC", "", kIdSequenceFolder, win::WS_VISIBLE | win::SS_LEFT, 8, 6, 204, 9},
            {"LISTBOX", "", kIdSequenceList, win::WS_VISIBLE | win::WS_BORDER | win::WS_VSCROLL | win::LBS_NOINTEGRALHEIGHT,
             8, 18, 204, 90},
            {"STATIC", "", kIdSequenceCount, win::WS_VISIBLE | win::SS_LEFT, 8, 112, 204, 9},
            {"BUTTON", "OK", win::IDOK, win::WS_VISIBLE | win::WS_TABSTOP | win::BS_DEFPUSHBUTTON, 106, 128, 50, 14},
            {"BUTTON", "Cancel", win::IDCANCEL, win::WS_VISIBLE | win::WS_TABSTOP | win::BS_PUSHBUTTON, 162, 128, 50, 14},
        };
        return d;
    }();
    return t;
}

}  // namespace exportcontrol
