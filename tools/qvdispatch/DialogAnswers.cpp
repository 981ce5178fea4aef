/*
 * Answers the modal dialogs and message boxes of the current thread without a user, from answers
 * parsed off the command line. The Parse functions turn option text into SaveAnswer, OptionAnswer,
 * BoxAnswer and DeviceAnswer values. InstallAnswers copies those values into file-scope globals
 * and registers two responders with the platform layer. When a dialog appears, Answer tells it
 * apart by the control ids it carries, fills it in and presses a button. When a message box
 * appears, the box responder picks a button through BoxButton and logs it to stderr. The globals
 * are read only when a dialog or box shows up, so InstallAnswers must run before the control shows
 * one.
 */
#include "tools/qvdispatch/DialogAnswers.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/win/CommonDialogs.h"
#include "platform/win/Dialog.h"

namespace qvdispatch {

using namespace platform::win;

namespace {

// Ids of the export control's dialogs.
constexpr int kPanelWidth = 1039, kPanelHeight = 1040, kPanelRate = 1041;
constexpr int kOptionList = 1080, kMakePage = 1081, kOpenPage = 1082;
constexpr int kSequenceList = 1112;
constexpr int kDeviceList = 1093;

// Only plain decimal digits are accepted, so "0123" reads as 123 while "-1", "+5" and "1e3" fail.
// The nine-digit cap keeps atoi inside int range before the bounds are checked. On failure *out is
// left untouched, so a caller's default such as -1 survives.
bool ReadInt(const std::string& s, int low, int high, int* out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    int v = std::atoi(s.c_str());
    if (v < low || v > high) return false;
    *out = v;
    return true;
}

// Empty fields are kept, because the loop also runs at i == s.size() to emit the last field:
// "a,,b" gives {"a","","b"}, "x," gives {"x",""} and "" gives {""}. The result therefore always
// has at least one element, which ParseOptionAnswer relies on when it reads main[0].
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// A control anywhere inside the dialog (the save dialog's panel is a child dialog).
HWND FindControl(HWND dialog, int id) {
    // The search is depth-first: a direct child of this window is checked first, then each child
    // window in window order is searched recursively. The first match found is returned.
    if (HWND direct = GetDlgItem(dialog, id)) return direct;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (HWND found = FindControl(child, id)) return found;
    return nullptr;
}

// The notification goes to the control's own parent when it has one. A box inside the save
// dialog's child panel therefore notifies that panel rather than the top dialog.
void Command(HWND dialog, HWND control, int id, UINT code) {
    SendMessage(GetParent(control) ? GetParent(control) : dialog, WM_COMMAND, MAKEWPARAM(unsigned(id), code),
                reinterpret_cast<LPARAM>(control));
}

// Clicks the button by sending BN_CLICKED to the dialog itself, so the dialog procedure handles it
// as a user click. lParam is the button's handle, which is null when the dialog has no such
// control.
void Press(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(unsigned(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// A wanted value below 0 leaves the box alone. A click is sent only when the state differs,
// because BM_CLICK toggles: a checked box with wanted 0 gets one click, and with wanted 1 it gets
// none. Clicking rather than setting the check lets the dialog see the change.
void SetCheck(HWND dialog, int id, int wanted) {
    HWND box = GetDlgItem(dialog, id);
    if (!box || wanted < 0 || IsDlgButtonChecked(dialog, id) == UINT(wanted)) return;
    SendMessage(box, BM_CLICK, 0, 0);
}

// A value below 0 (the -1 default) keeps the panel's own value. EN_KILLFOCUS after the new text
// makes the panel read the box as if the user had just left it.
void SetNumber(HWND panel, int id, int value) {
    if (value < 0) return;
    if (HWND edit = GetDlgItem(panel, id)) {
        SetWindowText(edit, std::to_string(value).c_str());
        Command(panel, edit, id, EN_KILLFOCUS);
    }
}

// Selects the file type whose pattern carries the path's extension.
void SelectTypeOf(HWND dialog, const std::string& path) {
    size_t dot = path.rfind('.');
    size_t slash = path.find_last_of("/\\");
    // The extension is taken only from the last path component. For "a.d/file" the last dot lies
    // before the slash, so no type is selected and the dialog keeps its current one.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
    std::string pattern = "*" + path.substr(dot);
    HWND combo = GetDlgItem(dialog, cmb1);
    int count = int(SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[512] = {};
        SendMessage(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        std::string t = text;
        // Each '*' in the entry text is tried as the start of a case-insensitive match of the
        // pattern. For example, "*.avi" matches "AVI movie (*.avi)" at its '*'. The first entry
        // that matches is selected and announced to the dialog with CBN_SELCHANGE.
        for (size_t at = 0; (at = t.find(pattern.substr(0, 1), at)) != std::string::npos; ++at)
            if (::strncasecmp(t.c_str() + at, pattern.c_str(), pattern.size()) == 0) {
                SendMessage(combo, CB_SETCURSEL, WPARAM(i), 0);
                Command(dialog, combo, cmb1, CBN_SELCHANGE);
                return;
            }
    }
}

// Set by InstallAnswers and read by Answer and the box responder each time a dialog or box
// appears.
SaveAnswer g_save;
OptionAnswer g_option;
BoxAnswer g_box = BoxAnswer::Default;
DeviceAnswer g_device;

const char* ButtonName(int id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
    }
}

// The kinds are tried in a fixed order: save dialog (both edt1 and cmb1 present), encoder option
// list, device list, then sequence list. The first kind whose controls are present decides the
// answer.
void Answer(HWND dialog) {
    if (GetDlgItem(dialog, edt1) && GetDlgItem(dialog, cmb1)) {
        // With --device but no --save, pressing OK accepts the name the device's save dialog
        // proposes. The queued Cancel ends the dialog if that name is refused.
        if (!g_save.given && g_device.given) {
            // The device's save dialog: the name it proposes.
            Press(dialog, IDOK);
            PostMessage(dialog, WM_COMMAND, MAKEWPARAM(unsigned(IDCANCEL), BN_CLICKED), 0);
            return;
        }
        // Without --save the dialog is cancelled and the cancel is logged, so the caller sees an
        // empty choice rather than a run that hangs.
        if (!g_save.given) {
            std::fprintf(stderr, "qvdispatch: save dialog cancelled (no --save)\n");
            Press(dialog, IDCANCEL);
            return;
        }
        SelectTypeOf(dialog, g_save.path);
        // The boxes of the frame panel (whose ids the save dialog itself may also use).
        if (HWND width = FindControl(dialog, kPanelWidth)) {
            HWND panel = GetParent(width);
            SetNumber(panel, kPanelWidth, g_save.width);
            SetNumber(panel, kPanelHeight, g_save.height);
            SetNumber(panel, kPanelRate, g_save.framesPerSecond);
        }
        SetDlgItemText(dialog, edt1, g_save.path.c_str());
        Press(dialog, IDOK);
        // A refused name (its box already answered) would leave the dialog waiting: the
        // Cancel queued behind the OK ends it then. An accepted dialog is gone by the
        // time the Cancel comes, and a message for a window that is gone goes nowhere.
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(unsigned(IDCANCEL), BN_CLICKED), 0);
        return;
    }
    // Without --option the dialog is still confirmed with OK, keeping its own selection and boxes.
    if (GetDlgItem(dialog, kOptionList)) {
        if (g_option.given) {
            SendDlgItemMessage(dialog, kOptionList, CB_SETCURSEL, WPARAM(g_option.index), 0);
            Command(dialog, GetDlgItem(dialog, kOptionList), kOptionList, CBN_SELCHANGE);
            SetCheck(dialog, kMakePage, g_option.makePage);
            SetCheck(dialog, kOpenPage, g_option.openPage);
        }
        Press(dialog, IDOK);
        return;
    }
    if (HWND list = GetDlgItem(dialog, kDeviceList)) {
        const int count = int(SendMessage(list, CB_GETCOUNT, 0, 0));
        // The index is checked against the list's actual count. For example, --device 3 on a
        // three-entry list (entries 0 to 2) cancels the dialog with "no such entry in its list".
        if (!g_device.given || g_device.index >= count) {
            std::fprintf(stderr, "qvdispatch: device dialog cancelled (%s)\n",
                         g_device.given ? "no such entry in its list" : "no --device");
            Press(dialog, IDCANCEL);
            return;
        }
        SendMessage(list, CB_SETCURSEL, WPARAM(g_device.index), 0);
        Command(dialog, list, kDeviceList, CBN_SELCHANGE);
        Press(dialog, IDOK);
        return;
    }
    if (GetDlgItem(dialog, kSequenceList)) {
        // Only a Cancel answer cancels this dialog. Every other box answer, Default included,
        // presses OK.
        Press(dialog, g_box == BoxAnswer::Cancel ? IDCANCEL : IDOK);
        return;
    }
    // Other dialogs (the export's progress) run by themselves.
}

}  // namespace

// The text after the last colon is read as W,H,FPS only when it holds a comma, so "C:\out\a.avi"
// stays a whole path. "/tmp/t.avi:320,240,25" gives path "/tmp/t.avi", width 320, height 240 and
// fps 25. Without that suffix, width, height and fps stay -1. Width and height may range from 0 to
// 99999 and fps from 0 to 999.
bool ParseSaveAnswer(const std::string& text, SaveAnswer* out, std::string* error) {
    SaveAnswer a;
    a.given = true;
    a.path = text;
    size_t colon = text.rfind(':');
    if (colon != std::string::npos && text.find(',', colon) != std::string::npos) {
        auto parts = Split(text.substr(colon + 1), ',');
        if (parts.size() != 3 || !ReadInt(parts[0], 0, 99999, &a.width) || !ReadInt(parts[1], 0, 99999, &a.height) ||
            !ReadInt(parts[2], 0, 999, &a.framesPerSecond)) {
            *error = "--save " + text + ": the frame size and rate must be W,H,FPS in digits";
            return false;
        }
        a.path = text.substr(0, colon);
    }
    // An empty path is rejected, for example "" or ":1,2,3".
    if (a.path.empty()) {
        *error = "--save needs a path";
        return false;
    }
    *out = a;
    return true;
}

// "2:0,1" gives index 2, makePage 0 and openPage 1. "1" gives index 1 with both flags at -1, which
// leaves the boxes as they are. "1:2,0", "1:0" and a second colon all fail.
bool ParseOptionAnswer(const std::string& text, OptionAnswer* out, std::string* error) {
    OptionAnswer a;
    a.given = true;
    auto main = Split(text, ':');
    bool ok = main.size() <= 2 && ReadInt(main[0], 0, 99, &a.index);
    if (ok && main.size() == 2) {
        auto flags = Split(main[1], ',');
        ok = flags.size() == 2 && ReadInt(flags[0], 0, 1, &a.makePage) && ReadInt(flags[1], 0, 1, &a.openPage);
    }
    if (!ok) {
        *error = "--option " + text + ": expected N or N:PAGE,OPEN (PAGE and OPEN 0 or 1)";
        return false;
    }
    *out = a;
    return true;
}

bool ParseBoxAnswer(const std::string& text, BoxAnswer* out, std::string* error) {
    struct Name {
        const char* name;
        BoxAnswer answer;
    };
    static constexpr Name kNames[] = {{"default", BoxAnswer::Default}, {"ok", BoxAnswer::Ok},
                                      {"cancel", BoxAnswer::Cancel},   {"retry", BoxAnswer::Retry},
                                      {"yes", BoxAnswer::Yes},         {"no", BoxAnswer::No}};
    // Names match case-insensitively, so "OK" and "Cancel" are accepted too.
    for (const Name& n : kNames)
        if (::strcasecmp(text.c_str(), n.name) == 0) {
            *out = n.answer;
            return true;
        }
    *error = "--box " + text + ": expected ok, cancel, retry, yes, no or default";
    return false;
}

bool ParseDeviceAnswer(const std::string& text, DeviceAnswer* out, std::string* error) {
    DeviceAnswer a;
    a.given = true;
    // Index 0 to 99. Whether that entry exists is checked only when the dialog shows its list.
    if (!ReadInt(text, 0, 99, &a.index)) {
        *error = "--device " + text + ": expected the list entry N (0 to 99)";
        return false;
    }
    *out = a;
    return true;
}

int BoxButton(BoxAnswer answer, UINT type) {
    // The table is indexed by the box kind in the order MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE,
    // MB_YESNOCANCEL, MB_YESNO, MB_RETRYCANCEL. Any other kind falls back to the single OK button.
    static const std::vector<int> kButtons[] = {
        {IDOK}, {IDOK, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO},
        {IDRETRY, IDCANCEL},
    };
    UINT kind = type & MB_TYPEMASK;
    const std::vector<int>& buttons = kind < std::size(kButtons) ? kButtons[kind] : kButtons[0];
    // The default-button bits shifted right by 8 give a zero-based index, clamped to the last
    // button. For example, MB_YESNO | MB_DEFBUTTON3 gives index 2, clamped to 1, which is IDNO.
    size_t def = std::min<size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
    int wanted = 0;
    switch (answer) {
    case BoxAnswer::Default: return buttons[def];
    case BoxAnswer::Ok: wanted = IDOK; break;
    case BoxAnswer::Cancel: wanted = IDCANCEL; break;
    case BoxAnswer::Retry: wanted = IDRETRY; break;
    case BoxAnswer::Yes: wanted = IDYES; break;
    case BoxAnswer::No: wanted = IDNO; break;
    }
    for (int b : buttons)
        if (b == wanted) return b;
    // When the box lacks the asked button, it gets its default: Retry on an MB_OK box returns
    // IDOK.
    return buttons[def];
}

// Each call replaces the earlier answers and re-registers both responders. The device answer
// defaults to "not given".
void InstallAnswers(const SaveAnswer& save, const OptionAnswer& option, BoxAnswer box, const DeviceAnswer& device) {
    g_device = device;
    g_save = save;
    g_option = option;
    g_box = box;
    // The lambda captures nothing and reads g_box each time a box appears, so a later
    // InstallAnswers changes the answer for boxes still to come. Newlines in the text are
    // flattened so each box logs on one stderr line.
    SetMessageBoxResponder([](const MessageBoxRecord& r) {
        int button = BoxButton(g_box, r.type);
        std::string text = r.text;
        for (char& c : text)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "qvdispatch: box \"%s\": %s: %s\n", r.caption.c_str(), text.c_str(), ButtonName(button));
        return button;
    });
    SetDialogResponder(&Answer);
}

}  // namespace qvdispatch
