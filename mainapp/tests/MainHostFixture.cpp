/*
 * Builds the MainHost fixture: SetUp makes a private rendezvous folder and a fresh home, saves the
 * XDG variables and points them at that home, switches the start-up tips off, sends wave players
 * to the null backend and fills the HostServices callbacks so traces, exit questions, fatal boxes
 * and the process end are recorded. Run creates the host and, through a one-shot dialog responder,
 * runs a test's steps inside the host's modal loop and then closes the dialog. TearDown clears the
 * responder and the player factory and puts the environment back as it was.
 */
#include "mainapp/tests/MainHostFixture.h"

#include <algorithm>
#include <cstdlib>

#include "kernel/player/WavePlayer.h"
#include "kernel/speech/TtsEngine.h"
#include "mainapp/TipsDlg.h"
#include "platform/io/IniFile.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Clock.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"

namespace mainapptest {

using namespace mainapp;
namespace win = platform::win;

void MainHost::SetUp() {
    ASSERT_TRUE(rendezvous.Create("qv-mainhost-"));
    // The user's folders of a fresh user, whose Tip of the day does not open at start.
    ASSERT_TRUE(home.Create("qv-mainhost-home-"));
    // An unset variable is saved as an empty string, and TearDown unsets it again.
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const char* old = std::getenv(v);
        savedEnv.emplace_back(v, old ? old : "");
    }
    ::setenv("XDG_CONFIG_HOME", (home.path() + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    // Runs only after the XDG variables point at the fresh home, so the tips file it writes lands
    // there.
    SetTipsAtStartUp(false);
    ::setenv("QV_WIN_RENDEZVOUS", rendezvous.path().c_str(), 1);
    kernel::SetWavePlayerFactory(
        [this](kernel::CPlayerBase& p) { return std::make_shared<kernel::CWavePlayer>(&p, &backend); });
    services.probe = MachineProbe{[] { return true; }, [] { return DisplayMode{32, 1024, 768}; }};
    services.trace = [this](const std::string& line) { trace.push_back(line); };
    // Slots 3 and 4 get no page at all; every other slot gets a page logging into `log`, and the
    // page of `failingSlot` answers 0 from InitProc.
    services.makePage = [this](int slot) -> CQVZOProcBase* {
        if (slot == 3 || slot == 4) return nullptr;
        auto* page = new LogPage(slot, &log);
        if (slot == failingSlot) page->init = 0;
        return page;
    };
    // With `reenter` set, a second iReadyToExit is made from inside the open question and must
    // answer 0, so the host may hold only one question at a time.
    services.askExit = [this](CQVZOProcBase*, const std::string& text) {
        asked.push_back(text);
        if (reenter) {
            EXPECT_EQ(host->iReadyToExit(), 0) << "a second question while one is open";
        }
        return answer;
    };
    services.fatalBox = [this](CQVZOProcBase*, const std::string& text) { fatal.push_back(text); };
    // Ending the host dialog with the status makes RunModal return it, as a real process end
    // would.
    services.endProcess = [this](int status) {
        ended = status;
        win::EndDialog(host->dialog(), status);
    };
}

void MainHost::TearDown() {
    win::SetDialogResponder(nullptr);
    kernel::SetWavePlayerFactory(nullptr);
    ::unsetenv("QV_WIN_RENDEZVOUS");
    // An empty saved value is unset, even if the variable had been set to an empty string.
    for (const auto& [name, value] : savedEnv) {
        if (value.empty()) ::unsetenv(name.c_str());
        else ::setenv(name.c_str(), value.c_str(), 1);
    }
}

void MainHost::SetTipsAtStartUp(bool on) {
    platform::io::IniFile tips;
    ASSERT_TRUE(tips.Load(platform::io::InstallFolder() + "/qvzotips.ini"));
    tips.SetString("Config", "StartUp", on ? "1" : "0");
    const std::string path = CTipsDlg::WritePath();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(tips.Save(path));
}

void MainHost::WatchTips() {
    // The responder is called for every dialog that shows; any dialog other than the current tips
    // dialog is left alone. Closing with IDCANCEL returns the tips' modal loop to the caller at
    // once.
    win::SetDialogResponder([this](win::HWND dialog) {
        if (!host->tips() || dialog != host->tips()->dialog()) return;
        tipsShownAt = win::GetTickCount();
        tipsText = host->tips()->tipText();
        win::EndDialog(dialog, win::IDCANCEL);
    });
}

void MainHost::Pump() {
    win::MSG m;
    // Dispatches only what is already queued and returns once the queue is empty; it never waits.
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
}

win::INT_PTR MainHost::Run(const std::function<void()>& steps, MainOptions options) {
    host = std::make_unique<CMainHostDlg>(options, services);
    // Clearing the responder first means dialogs opened by the steps, such as the tips, do not run
    // the steps again unless a step installs its own responder.
    win::SetDialogResponder([this, steps](win::HWND dialog) {
        if (dialog != host->dialog()) return;
        win::SetDialogResponder(nullptr);
        steps();
        // Unless the host ended itself.
        const bool hostEnded = !trace.empty() && trace.back().rfind("end ", 0) == 0;
        if (!hostEnded && win::IsWindow(host->dialog())) win::EndDialog(host->dialog(), 0);
    });
    return host->RunModal();
}

// Returns -99 when no child has that name.
int MainHost::Face(const char* child) {
    const int i = host->GetChildByName(child);
    return i < 0 ? -99 : host->GetChild(i)->faceSet;
}

bool MainHost::Traced(const std::string& line) const {
    return std::find(trace.begin(), trace.end(), line) != trace.end();
}

}  // namespace mainapptest
