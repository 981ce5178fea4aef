/*
 * Each template is built once, on the first call, in a function-local static. That initialisation
 * is thread-safe, and the returned reference stays valid for the rest of the program. Sizes and
 * positions are in dialog units.
 */
#include "exportcontrol/stages/StageDialogTemplates.h"

#include "platform/win/Controls.h"

namespace exportcontrol {

namespace win = platform::win;

const win::DialogTemplate& ProgressDialogTemplate() {
    static const win::DialogTemplate t = [] {
        win::DialogTemplate d;
        // Without WS_SYSMENU the caption has no close box, so the Cancel button
        // (kIdProgressCancel) is the only way for the user to stop.
        d.style = win::WS_POPUP | win::WS_CAPTION | win::DS_MODALFRAME | win::DS_SETFONT | win::DS_CENTER;
        d.cx = 220;
        d.cy = 62;
        d.title = "Export";
        d.items = {
            {win::PROGRESS_CLASS, "", kIdProgressBar, win::WS_VISIBLE, 8, 8, 204, 12},
            {"STATIC", "", kIdProgressText, win::WS_VISIBLE | win::SS_LEFT, 8, 24, 204, 10},
            {"BUTTON", "Cancel", kIdProgressCancel, win::WS_VISIBLE | win::WS_TABSTOP | win::BS_PUSHBUTTON, 85, 40, 50,
             14},
        };
        return d;
    }();
    return t;
}

const win::DialogTemplate& EncodeOptionTemplate() {
    static const win::DialogTemplate t = [] {
        win::DialogTemplate d;
        // WS_SYSMENU gives a close box, which sends IDCANCEL like the Cancel button.
        d.style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME | win::DS_SETFONT | win::DS_CENTER;
        d.cx = 200;
        d.cy = 96;
        d.title = "Encoding";
        d.items = {
            {"COMBOBOX", "", kIdOptionList, win::WS_VISIBLE | win::WS_TABSTOP | win::CBS_DROPDOWNLIST | win::WS_VSCROLL,
             8, 8, 184, 80},
            {"BUTTON", "Make a web page", kIdOptionMakePage, win::WS_VISIBLE | win::WS_TABSTOP | win::BS_AUTOCHECKBOX,
             8, 28, 184, 10},
            {"BUTTON", "Open the web page", kIdOptionOpenPage,
             win::WS_VISIBLE | win::WS_TABSTOP | win::BS_AUTOCHECKBOX, 18, 42, 174, 10},
            {"BUTTON", "OK", win::IDOK, win::WS_VISIBLE | win::WS_TABSTOP | win::BS_DEFPUSHBUTTON, 86, 74, 50, 14},
            {"BUTTON", "Cancel", win::IDCANCEL, win::WS_VISIBLE | win::WS_TABSTOP | win::BS_PUSHBUTTON, 142, 74, 50, 14},
        };
        return d;
    }();
    return t;
}

}  // namespace exportcontrol
