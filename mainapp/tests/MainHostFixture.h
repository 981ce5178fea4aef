#pragma once
// The main host window headless on the staged install data, for tests: a fresh user's
// folders, the null sound device, recorded answers for the exit question and the fatal
// box, and Run, which drives the host's modal loop with steps run inside it. Module pages
// are logging stand-ins unless a test sets services.makePage after SetUp.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mainapp/MainHostDlg.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/TempDir.h"

namespace mainapptest {

using Log = std::vector<std::string>;

// A module page that logs what the host asks of it and answers as told.
class LogPage : public CQVZOProcBase {
public:
    LogPage(int slot, Log* log) : slot_(slot), log_(log) {}
    int InitProc() override { return Say("init"), init; }
    int StartProc() override { return Say("start"), 1; }
    int LeaveProc() override { return Say("leave"), 1; }
    void DeactiveProc() override { Say("deactivate"); }
    void ActiveProc() override { Say("activate"); }
    int DestroyProc() override { return Say("destroy"), 1; }
    void OnDialogEnter() override { Say("enter"); }
    void OnDialogCancel() override { Say("cancel"); }
    int init = 1;

private:
    void Say(const std::string& what) { log_->push_back("p" + std::to_string(slot_) + " " + what); }
    int slot_;
    Log* log_;
};

class MainHost : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The user's copy of the shipped tips file with its start-up switch.
    void SetTipsAtStartUp(bool on);
    // Answers the Tip of the day when it opens (closes it) and notes the time.
    void WatchTips();
    static void Pump();
    // Runs the host; `steps` run inside its modal loop once it shows, then the dialog ends
    // unless the steps ended it.
    platform::win::INT_PTR Run(const std::function<void()>& steps, mainapp::MainOptions options = {});
    Log Take() { return std::exchange(log, {}); }
    int Face(const char* child);
    // Whether the trace holds that line.
    bool Traced(const std::string& line) const;

    platform::diag::Capture quiet;
    platform::io::PrivateTempDir rendezvous;
    platform::io::PrivateTempDir home;
    std::vector<std::pair<std::string, std::string>> savedEnv;
    platform::win::DWORD tipsShownAt = 0;
    std::string tipsText;
    std::shared_ptr<platform::audio::TestClock> clock = std::make_shared<platform::audio::TestClock>();
    platform::audio::NullAudioBackend backend{clock};
    mainapp::HostServices services;
    std::unique_ptr<mainapp::CMainHostDlg> host;
    Log log, trace, asked, fatal;
    int answer = platform::win::IDYES;
    bool reenter = false;
    int failingSlot = -1;
    int ended = -1;
};

}  // namespace mainapptest
