/*
 * Runs a parsed UI script against the live main window, one command at a time, as real mouse and
 * key input. Install hands the window layer two responders; the responder call for the host's own
 * dialog starts RunAll, which runs each line through Run and pumps messages after the input, so
 * the next line sees a settled program. A dialog or box that a line opens comes back into OnDialog
 * or OnBox. Those answer it from the queued answers_, run the following lines inside it with the
 * dialogs_ stack and the shared next_ index, or let it take its default. dialogProblem_ carries a
 * dialog's trouble back to the line that opened it. Fail ends the host dialog with kFailedStatus.
 */
#include "mainapp/uiscript/UiScriptRunner.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "mainapp/MainHostDlg.h"
#include "mainapp/uiscript/AlbumItemSelect.h"
#include "mainapp/uiscript/PanelChildFinder.h"
#include "mainapp/uiscript/SkinnedBoxAnswer.h"
#include "panel/content/Content.h"
#include "panel/dialogs/ContentMessageBox.h"
#include "panel/extras/ComboExControl.h"
#include "platform/io/Paths.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Png.h"
#include "platform/win/User.h"

namespace mainapp::uiscript {

namespace win = platform::win;
using Clock = std::chrono::steady_clock;

namespace {

// Serves at most one pending message. Returns false when the queue is empty or the message is
// WM_QUIT.
bool ServeOne() {
    win::MSG m;
    if (!win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) return false;
    if (m.message == win::WM_QUIT) {
        // The quit is posted again so the program's own loop still sees it and ends; served here,
        // it would be lost.
        win::PostQuitMessage(int(m.wParam));
        return false;
    }
    win::TranslateMessage(&m);
    win::DispatchMessage(&m);
    return true;
}

// The first window of a class among window and its descendants.
win::HWND FindOfClass(win::HWND window, const char* cls) {
    // Depth-first, the window itself before its children, with class names compared without regard
    // to case.
    if (!window) return nullptr;
    if (platform::io::EqualsNoCase(win::GetClassNameString(window), cls)) return window;
    for (win::HWND c = win::GetWindow(window, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT))
        if (win::HWND found = FindOfClass(c, cls)) return found;
    return nullptr;
}

}  // namespace

void PumpUntilIdle(int limitMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
    // Counts empty polls in a row. Three of them, about 30 ms with the 10 ms sleeps, end the loop
    // early. A timer or paint never resets the count, so the gaps between timers still add up.
    int quiet = 0;
    while (quiet < 3 && Clock::now() < end) {
        win::MSG m;
        // Timers and repaints come for ever while a face is animated: they are served, but
        // only other messages mean the program is still busy with the input.
        const bool busy = win::PeekMessage(&m, nullptr, 0, 0, win::PM_NOREMOVE) && m.message != win::WM_TIMER &&
                          m.message != win::WM_PAINT;
        if (ServeOne()) {
            if (busy) quiet = 0;
            continue;
        }
        ++quiet;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Runs whichever way the loop stopped, so paints still pending after the time limit are done
    // too.
    win::PaintPendingNow();
}

// Each step is served before the next, so hover, press and release reach the target as separate
// events in order.
void ClickAt(int x, int y) {
    win::input::MouseMove(x, y);
    PumpUntilIdle();
    win::input::ButtonDown(win::input::Button::Left, x, y);
    PumpUntilIdle();
    win::input::ButtonUp(win::input::Button::Left, x, y);
    PumpUntilIdle();
}

// Unlike PumpUntilIdle this never stops early; when the queue is empty it sleeps 5 ms.
void PumpFor(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (!ServeOne()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

UiScriptRunner::UiScriptRunner(std::string name, std::vector<UiCommand> commands, CMainHostDlg& host,
                               std::function<void(const std::string&)> trace)
    : name_(std::move(name)), commands_(std::move(commands)), host_(host), trace_(std::move(trace)) {}

// The responders capture this, so they are cleared before the runner goes away.
UiScriptRunner::~UiScriptRunner() {
    win::SetDialogResponder(nullptr);
    win::SetMessageBoxResponder(nullptr);
}

// The script starts only from the responder call for the host's dialog, so this must come before
// that dialog is shown.
void UiScriptRunner::Install() {
    win::SetDialogResponder([this](win::HWND dialog) { OnDialog(dialog); });
    win::SetMessageBoxResponder([this](const win::MessageBoxRecord& box) { return OnBox(box); });
}

void UiScriptRunner::OnDialog(win::HWND dialog) {
    // The first call for the host's own dialog starts the whole script from inside the responder.
    if (!started_ && dialog == host_.dialog()) {
        started_ = true;
        RunAll();
        return;
    }
    // A file dialog is told apart by its list and edit controls (lst1 and edt1).
    const bool fileDialog = win::GetDlgItem(dialog, win::lst1) && win::GetDlgItem(dialog, win::edt1);
    // A file dialog takes the queued files; with none queued and a screenshot next, the
    // lines go on inside it like in a panel dialog.
    if (fileDialog && (answers_.HasFileAnswer() || !NextLineIsFor(dialog))) {
        AnswerFileDialog(dialog);
        return;
    }
    // A skinned message box: the queued answer clicks its button of that meaning; with
    // none, the lines go on inside it when the next one is for it, else it takes its
    // default.
    if (panel::CContentMessageBox* box = fileDialog ? nullptr : SkinnedMessageBoxOf(dialog)) {
        // Taking the queued answer consumes it. With none queued and a next line for the box,
        // control falls through and the lines run inside it.
        const std::optional<int> queued = answers_.TakeQueuedBox();
        if (queued || !NextLineIsFor(dialog)) {
            const std::string text = SkinnedBoxText(*box);
            const SkinnedBoxAnswer answer = AnswerSkinnedBox(*box, queued, ClickAt);
            if (trace_) trace_("ui box " + answer.button + ": " + text);
            // Kept so the line that opened the box fails once the box is answered.
            if (!answer.problem.empty()) dialogProblem_ = answer.problem;
            return;
        }
    }
    // Any other dialog is a panel dialog (or one the script cannot fill): the queued answer
    // ends it, else its default does.
    if (!fileDialog) {
        // The queued number becomes the end code, e.g. "answer box yes" ends the dialog with 6.
        if (auto answer = answers_.TakeQueuedBox()) {
            win::EndDialog(dialog, *answer);
            return;
        }
    }
    if (NextLineIsFor(dialog)) {
        // The lines go on inside the dialog until it ends; a script that ends or fails in
        // it leaves it cancelled.
        if (trace_) trace_("ui in dialog " + win::GetWindowTextString(dialog));
        // next_ is shared, so lines run inside the dialog are not run again by the outer level.
        dialogs_.push_back(dialog);
        RunAll();
        dialogs_.pop_back();
        if (win::IsWindow(dialog) && !win::IsDialogEnded(dialog)) win::EndDialog(dialog, win::IDCANCEL);
        return;
    }
    // Posted, not sent, so the dialog takes its default button as if Enter were pressed, once its
    // own loop runs.
    win::PostMessage(dialog, win::WM_COMMAND, win::IDOK, 0);
}

int UiScriptRunner::OnBox(const win::MessageBoxRecord& box) {
    // answers_ chooses the answer, given the box's type.
    const int answer = answers_.TakeBox(box.type);
    if (trace_) trace_("ui box " + std::to_string(answer) + ": " + box.text);
    return answer;
}

void UiScriptRunner::AnswerFileDialog(win::HWND dialog) {
    const std::string button = win::GetWindowTextString(win::GetDlgItem(dialog, win::IDOK));
    // Save or open is read from the caption of the OK button.
    const bool save = button.find("Save") != std::string::npos;
    auto answer = answers_.TakeFiles();
    // Without any queued answer the dialog is cancelled silently; only an answer of the wrong kind
    // is recorded as a problem.
    if (!answer || answer->paths.empty() || answer->save != save) {
        if (answer) dialogProblem_ = std::string("a ") + (save ? "save" : "open") + " dialog came, the answer was for " +
                                     (answer->save ? "save" : "open");
        win::PostMessage(dialog, win::WM_COMMAND, win::IDCANCEL, 0);
        return;
    }
    // Sent, so the dialog has handled each button press before the next step.
    auto click = [&](int id) { win::SendMessage(dialog, win::WM_COMMAND, win::MAKEWPARAM(unsigned(id), 0), 0); };
    if (answer->paths.size() == 1) {
        win::SetDlgItemText(dialog, win::edt1, answer->paths[0].c_str());
    } else {
        // For /d/a.tjm and /d/b.tjm: "/d" is typed and OK'd to change into the folder, then
        // "\"a.tjm\" \"b.tjm\"" is typed.
        const std::string& first = answer->paths[0];
        win::SetDlgItemText(dialog, win::edt1, first.substr(0, first.find_last_of('/')).c_str());
        click(win::IDOK);  // into the folder of the files
        std::string names;
        for (const std::string& p : answer->paths) names += (names.empty() ? "\"" : " \"") + p.substr(p.find_last_of('/') + 1) + "\"";
        win::SetDlgItemText(dialog, win::edt1, names.c_str());
    }
    click(win::IDOK);
    // Still open after OK means the dialog refused the name.
    if (win::IsWindow(dialog) && !win::IsDialogEnded(dialog)) {
        dialogProblem_ = "the dialog did not take " + answer->paths[0];
        win::PostMessage(dialog, win::WM_COMMAND, win::IDCANCEL, 0);
    }
}

void UiScriptRunner::Fail(const UiCommand& c, const std::string& why) {
    // Reads as e.g. "demo.ui:7: no child OK on page 2".
    failure_ = name_ + ":" + std::to_string(c.line) + ": " + why;
    std::fprintf(stderr, "QVZOMain: %s\n", failure_.c_str());
    win::EndDialog(host_.dialog(), kFailedStatus);
}

void UiScriptRunner::RunAll() {
    // Lets the window or dialog that was just shown settle before the first line.
    PumpUntilIdle();
    // Captured at entry: each nested level knows the dialog it runs in.
    const win::HWND inside = dialogs_.empty() ? nullptr : dialogs_.back();
    while (next_ < commands_.size()) {
        // (a line that failed or quit inside a dialog ends the lines outside it too)
        if (failed() || quit_) return;
        // This dialog has ended, so the remaining lines belong to the level outside it.
        if (inside && (!win::IsWindow(inside) || win::IsDialogEnded(inside))) return;
        const UiCommand& c = commands_[next_++];
        if (trace_) trace_("ui line " + std::to_string(c.line));
        dialogProblem_.clear();
        std::string why = Run(c);
        // A line that succeeded itself still fails when a dialog it opened could not be answered.
        if (why.empty()) why = dialogProblem_;
        ++linesRun_;
        if (!why.empty()) {
            Fail(c, why);
            return;
        }
        // Stops when a line has closed the main window.
        if (quit_ || !win::IsWindow(host_.dialog())) return;
    }
}

bool UiScriptRunner::NextLineIsFor(win::HWND dialog) const {
    if (next_ >= commands_.size() || failed() || quit_) return false;
    const UiCommand& c = commands_[next_];
    // A shot always belongs to the new dialog; a click does only when the dialog has that child.
    if (c.verb == Verb::Shot) return true;
    return c.verb == Verb::Click && FindPanelChild(dialog, c.words[0]).window != nullptr;
}

win::HWND UiScriptRunner::ClickRoot() const {
    if (!dialogs_.empty()) return dialogs_.back();
    CQVZOProcBase* page = host_.pages().CurrentPage();
    return page ? page->m_hwnd : nullptr;
}

std::string UiScriptRunner::Run(const UiCommand& c) {
    switch (c.verb) {
    case Verb::Page: {
        host_.iGotoProcedure(c.number);
        PumpUntilIdle();
        // Page switching is checked by reading the current slot after the messages are served.
        if (host_.pages().current() != c.number) return "page " + std::to_string(c.number) + " did not open";
        return {};
    }
    case Verb::Click: return Click(c.words[0]);
    case Verb::Select: {
        CQVZOProcBase* page = host_.pages().CurrentPage();
        if (!page) return "no page is shown";
        return SelectAlbumItem(page->m_hwnd, c.words[0], ClickAt);
    }
    case Verb::Type: return Type(c.words[0], c.words[1]);
    case Verb::Combo: return Combo(c.words[0], c.words[1]);
    case Verb::Wait: PumpFor(c.number); return {};
    case Verb::Shot: return Shot(c.words[0]);
    case Verb::Quit:
        quit_ = true;
        // quit_ also stops every outer RunAll level, and 0 is the program's exit status.
        win::EndDialog(host_.dialog(), 0);
        return {};
    case Verb::AnswerOpen:
    // Answers are only queued; they must come before the line that opens the dialog.
    case Verb::AnswerSave: answers_.QueueFiles(c.verb == Verb::AnswerSave, c.words); return {};
    case Verb::AnswerBox: answers_.QueueBox(c.number); return {};
    }
    // Reached only for a value outside the enum.
    return "unknown command";
}

std::string UiScriptRunner::Click(const std::string& child, win::HWND* response) {
    if (dialogs_.empty() && !host_.pages().CurrentPage()) return "no page is shown";
    const PanelChild found = FindPanelChild(ClickRoot(), child);
    if (!found.window)
        return "no child " + child + (dialogs_.empty() ? " on page " + std::to_string(host_.pages().current()) : " in the dialog");
    if (!found.clickable) return "the child " + child + " is not clickable (" + (found.shown ? "disabled" : "hidden") + ")";
    win::RECT r{};
    win::GetWindowRect(found.window, &r);
    // Screen coordinates, as GetWindowRect gives them.
    ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (response) *response = found.window;
    return {};
}

std::string UiScriptRunner::Type(const std::string& child, const std::string& text) {
    if (std::string why = Click(child); !why.empty()) return why;
    // The click leaves the caret where it landed, inside the text already there; the typed
    // text goes after it, as a user would put it.
    if (win::HWND focus = win::GetFocus(); focus && platform::io::EqualsNoCase(win::GetClassNameString(focus), "EDIT"))
        win::SendMessage(focus, win::EM_SETSEL, win::WPARAM(INT32_MAX), win::LPARAM(INT32_MAX));
    for (char ch : text) {
        if (ch == '\n') {
            win::input::KeyPress(win::VK_RETURN, '\r');
            continue;
        }
        const unsigned char u = static_cast<unsigned char>(ch);
        // ASCII letters and digits use their uppercase code as the virtual key ('a' gives 0x41), a
        // blank uses VK_SPACE, anything else gets 0 and only the character.
        const win::UINT vk = std::isalnum(u) && u < 0x80 ? win::UINT(std::toupper(u)) : ch == ' ' ? win::VK_SPACE : 0;
        win::input::KeyPress(vk, ch);
        // Up to one second for each character, so each key is handled before the next.
        PumpUntilIdle(1000);
    }
    PumpUntilIdle();
    return {};
}

std::string UiScriptRunner::Combo(const std::string& child, const std::string& text) {
    CQVZOProcBase* page = host_.pages().CurrentPage();
    // Only the current page is searched, not a dialog the lines run in.
    const PanelChild found = page ? FindPanelChild(page->m_hwnd, child) : PanelChild{};
    if (!found.window) return "no child " + child;
    // A skinned drop-down: the list opened by a click on the child, the line clicked.
    const panel::CNTCHILD* record = found.panel->GetChild(found.index);
    if (record && record->control.kind == panel::kCntControlPopupClick) {
        auto* list = dynamic_cast<panel::CCntComboExControl*>(record->control.object);
        if (!list) return "no drop-down list in " + child;
        int line = -1;
        // The first exact match, case and all.
        for (int i = 0; i < list->ItemCount() && line < 0; ++i)
            if (list->GetItemText(i) == text) line = i;
        if (line < 0) {
            std::string entries;
            // The error lists what is there, e.g. (it has "Low", "High").
            for (int i = 0; i < list->ItemCount(); ++i) entries += (i ? ", \"" : "\"") + list->GetItemText(i) + "\"";
            return "no entry \"" + text + "\" in " + child + " (it has " + (entries.empty() ? "none" : entries) + ")";
        }
        if (!found.clickable) return "the child " + child + " is not clickable";
        list->SetCurSel(line, 0);  // the list opens with the line in view
        win::RECT r{};
        win::GetWindowRect(found.window, &r);
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        const win::RECT place = list->LineOnScreen(line);
        // A line with no height on screen means the click did not open the list.
        if (place.height() <= 0) return "the list of " + child + " did not open";
        ClickAt((place.left + place.right) / 2, (place.top + place.bottom) / 2);
        // Success is judged by the list's selection after the click, not by the click itself.
        return list->GetCurSel() == line ? std::string() : "the click did not choose \"" + text + "\" in " + child;
    }
    win::HWND window = found.window;
    // The combo box may sit below the found child, or beside it under the same parent.
    win::HWND combo = FindOfClass(window, "COMBOBOX");
    if (!combo) combo = FindOfClass(win::GetParent(window), "COMBOBOX");
    if (!combo) return "no drop-down list in " + child;
    const win::LRESULT row =
        win::SendMessage(combo, win::CB_FINDSTRINGEXACT, win::WPARAM(-1), reinterpret_cast<win::LPARAM>(text.c_str()));
    if (row < 0) return "no entry \"" + text + "\" in " + child;
    win::SendMessage(combo, win::CB_SETCURSEL, win::WPARAM(row), 0);
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand as the
    // user's pick would.
    win::SendMessage(win::GetParent(combo), win::WM_COMMAND,
                     win::MAKEWPARAM(unsigned(win::GetDlgCtrlID(combo)), win::CBN_SELCHANGE),
                     reinterpret_cast<win::LPARAM>(combo));
    PumpUntilIdle();
    return {};
}

std::string UiScriptRunner::Shot(const std::string& path) {
    PumpUntilIdle();
    win::PaintPendingNow();
    // Screen areas without a window come out black.
    auto screen = win::ComposeScreen(win::RGB(0, 0, 0));
    std::string error;
    if (!screen) return "the screen cannot be read";
    if (!win::WritePng(path, *screen, true, &error)) return "cannot write " + path + ": " + error;
    return {};
}

}  // namespace mainapp::uiscript
