#pragma once
// Runs a UI script in the main program: once the main window is up, each line in turn as
// simulated input, the next line starting only when the program has handled the previous
// one (its messages served). Dialogs and boxes that the input opens take the queued
// answers. A failing line ends the program with kFailedStatus and says why on stderr.
#include <functional>
#include <string>
#include <vector>

#include "mainapp/uiscript/UiAnswers.h"
#include "mainapp/uiscript/UiScript.h"
#include "platform/win/Dialog.h"

namespace mainapp {
class CMainHostDlg;
}

namespace mainapp::uiscript {

class UiScriptRunner {
public:
    static constexpr int kFailedStatus = 4;

    UiScriptRunner(std::string name, std::vector<UiCommand> commands, CMainHostDlg& host,
                   std::function<void(const std::string&)> trace = nullptr);
    ~UiScriptRunner();
    UiScriptRunner(const UiScriptRunner&) = delete;
    UiScriptRunner& operator=(const UiScriptRunner&) = delete;

    // Takes over the dialog and message-box responders of the window layer.
    void Install();
    bool failed() const { return !failure_.empty(); }
    // "NAME:LINE: what went wrong", or empty.
    const std::string& failure() const { return failure_; }
    // Lines run so far.
    int linesRun() const { return linesRun_; }

private:
    void OnDialog(platform::win::HWND dialog);
    int OnBox(const platform::win::MessageBoxRecord& box);
    // Runs the lines from the next one on, until the script ends, fails or quits, or
    // (inside a panel dialog) until that dialog ends.
    void RunAll();
    // Whether the next line belongs inside this freshly shown dialog: a panel dialog (the
    // format or create dialogs) whose child the next line clicks, or a shot of it.
    bool NextLineIsFor(platform::win::HWND dialog) const;
    // Where clicks look for children: the innermost panel dialog the lines run in, else
    // the current page's window (null for a page without one of its own).
    platform::win::HWND ClickRoot() const;
    // Empty when the line did what it says; else why not.
    std::string Run(const UiCommand& c);
    std::string Click(const std::string& child, platform::win::HWND* response = nullptr);
    std::string Type(const std::string& child, const std::string& text);
    std::string Combo(const std::string& child, const std::string& text);
    std::string Shot(const std::string& path);
    void AnswerFileDialog(platform::win::HWND dialog);
    void Fail(const UiCommand& c, const std::string& why);

    std::string name_;
    std::vector<UiCommand> commands_;
    CMainHostDlg& host_;
    std::function<void(const std::string&)> trace_;
    UiAnswers answers_;
    bool started_ = false;
    bool quit_ = false;
    int linesRun_ = 0;
    size_t next_ = 0;  // the next line to run
    std::vector<platform::win::HWND> dialogs_;  // the panel dialogs the lines run in, innermost last
    std::string failure_;
    // A dialog the answers could not satisfy (the line that opened it fails).
    std::string dialogProblem_;
};

// Serves the thread's messages until none has come for a short while (at most limitMs).
void PumpUntilIdle(int limitMs = 3000);
// Serves the thread's messages for ms milliseconds.
void PumpFor(int ms);
// Moves the pointer to a screen point, presses and releases the left button there, and
// serves what each step brings.
void ClickAt(int x, int y);

}  // namespace mainapp::uiscript
