/*
 * Answers a skinned message box for a UI script. SkinnedMessageBoxOf recognises such a box by its
 * window procedure and takes the panel from its user data. AnswerSkinnedBox tries, in order, the
 * button names for a queued answer against the box's rows and clicks the first one that is shown
 * and enabled. When none is found, it records a problem and still goes on to the default row. If
 * that also fails, it posts a cancel as the close button. SkinnedBoxText flattens the shown text
 * into one line for traces and problem messages.
 */
#include "mainapp/uiscript/SkinnedBoxAnswer.h"

#include <cstring>
#include <vector>

#include "mainapp/uiscript/UiScript.h"
#include "panel/dialogs/ContentMessageBox.h"
#include "platform/io/Paths.h"
#include "platform/win/User.h"

namespace mainapp::uiscript {

namespace win = platform::win;

namespace {

// The button names that mean each answer: the fixed ones of the typed boxes, then the
// plain words caller rows use.
std::vector<const char*> NamesFor(int answer) {
    // Each answer has the fixed name of the typed boxes first, then the plain word. An answer that
    // is not listed gets an empty list, so it matches no row and is reported as a problem.
    switch (answer) {
    case kAnswerOk: return {"IDOK", "OK"};
    case kAnswerCancel: return {"IDCANCEL", "Cancel"};
    case kAnswerYes: return {"IDYES", "Yes"};
    case kAnswerNo: return {"IDNO", "No"};
    case kAnswerYesAll: return {"Yes_All", "YesAll"};
    default: return {};
    }
}

// These words are the ones a script writes after "answer box"; an unknown number is printed as
// digits.
std::string AnswerWord(int answer) {
    switch (answer) {
    case kAnswerOk: return "ok";
    case kAnswerCancel: return "cancel";
    case kAnswerYes: return "yes";
    case kAnswerNo: return "no";
    case kAnswerYesAll: return "yesall";
    default: return std::to_string(answer);
    }
}

// The name field is a fixed-size array that may fill up without a terminator, so strnlen stops at
// the array's size.
std::string RowName(const panel::MSGBUTTONLIST& row) { return std::string(row.name, strnlen(row.name, sizeof row.name)); }

// Clicks the shown, enabled button child `name`; false when the box has none.
bool ClickButton(panel::CContentMessageBox& box, const std::string& name, const std::function<void(int, int)>& click) {
    // The click lands at the centre of the button's screen rectangle and goes through the caller's
    // click function, as a user's click would.
    const int index = box.GetChildByName(name.c_str());
    win::HWND button = index >= 0 ? box.GetChildResponseHWND(index) : nullptr;
    if (!button || !win::IsWindowVisible(button) || !win::IsWindowEnabled(button)) return false;
    win::RECT r{};
    win::GetWindowRect(button, &r);
    click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return true;
}

}  // namespace

panel::CContentMessageBox* SkinnedMessageBoxOf(win::HWND dialog) {
    // Only a window the panels took over holds a panel in its user data.
    if (!dialog || !win::IsWindow(dialog)) return nullptr;
    // Only a window running the panel procedure holds a CContent in its user data; checking the
    // procedure first keeps other dialogs' user data from being cast.
    if (win::GetWindowLongPtr(dialog, win::GWLP_WNDPROC) != reinterpret_cast<win::LONG_PTR>(&panel::CContent::PanelProc))
        return nullptr;
    auto* content = reinterpret_cast<panel::CContent*>(win::GetWindowLongPtr(dialog, win::GWLP_USERDATA));
    // dynamic_cast returns null for a panel that is not a message box, such as a skinned dialog.
    return dynamic_cast<panel::CContentMessageBox*>(content);
}

SkinnedBoxAnswer AnswerSkinnedBox(panel::CContentMessageBox& box, std::optional<int> answer,
                                  const std::function<void(int x, int y)>& click) {
    SkinnedBoxAnswer result;
    const std::vector<panel::MSGBUTTONLIST>& rows = box.Rows();
    if (answer) {
        // The name list is the outer loop, so the name order wins over the row order: for
        // kAnswerOk with rows "OK" then "IDOK", "IDOK" is clicked.
        for (const char* name : NamesFor(*answer)) {
            for (const panel::MSGBUTTONLIST& row : rows) {
                const std::string rowName = RowName(row);
                // A row with the right name whose button is hidden or disabled is passed over, and
                // the search goes on.
                if (!platform::io::EqualsNoCase(rowName, name) || !ClickButton(box, rowName, click)) continue;
                result.button = rowName;
                return result;
            }
        }
        std::string names;
        for (const panel::MSGBUTTONLIST& row : rows) names += (names.empty() ? "" : ", ") + RowName(row);
        result.problem = "the box \"" + SkinnedBoxText(box) + "\" has no button for " + AnswerWord(*answer) +
                         " (it has " + (names.empty() ? std::string("none") : names) + ")";
    }
    // Reached both when no answer was queued and when the queued answer matched nothing; in the
    // second case the problem stays set while the default is still clicked.
    for (const panel::MSGBUTTONLIST& row : rows) {
        if (row.isDefault && ClickButton(box, RowName(row), click)) {
            result.button = RowName(row);
            return result;
        }
    }
    result.button = "close";
    // The cancel is posted rather than sent, so the call returns before the box handles it.
    win::PostMessage(box.DialogWindow(), win::WM_COMMAND, win::IDCANCEL, 0);
    return result;
}

std::string SkinnedBoxText(const panel::CContentMessageBox& box) {
    std::string text;
    // (a wrapped line ends just after a blank: its break adds none)
    for (char c : box.ShownText()) {
        if (c == '\r') continue;
        if (c != '\n') text += c;
        else if (!text.empty() && text.back() != ' ') text += ' ';
    }
    return text;
}

}  // namespace mainapp::uiscript
