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
    void RunAll();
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
