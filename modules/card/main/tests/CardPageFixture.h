#pragma once
// The card page over a small install folder made by the test: the page's skins, the choice
// pages' album files, one complete card with a real layout, a real model and script, two
// tunes and two effects. The host records what the page asks of it; the file dialogs are
// scripted.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/LaunchInfo.h"
#include "framework/QVZOProcInterface.h"
#include "modules/card/CCardMainCnt.h"
#include "modules/card/main/CardDialogs.h"
#include "panel/tests/PanelFixture.h"

namespace cardpagetest {

class Host final : public CQVZOProcInterface {
public:
    explicit Host(platform::win::HWND window) : window_(window) {}
    platform::win::HWND iGetMainHWND() override { return window_; }
    void iErrorExit(const char* text, int code) override {
        fatal.push_back(std::to_string(code) + " " + (text ? text : ""));
    }
    int iGotoProcedure(int page) override {
        gotos.push_back(page);
        return 1;
    }
    int iLaunchDovazoz(QVZOLAUNCHINFO* info, int) override { return Take("fitting", info); }
    int iLaunchExpression(QVZOLAUNCHINFO* info, int) override { return Take("expression", info); }
    void iRegistSubproc(CQVZOProcBase* page) override { subproc = page; }
    void iReleaseSubproc(CQVZOProcBase* page) override {
        if (subproc == page) subproc = nullptr;
    }

    std::vector<std::string> fatal;
    std::vector<int> gotos;
    std::vector<std::string> launches;  // "editor model|script|import|category|function"
    int launchAnswer = 1;
    CQVZOProcBase* subproc = nullptr;

private:
    int Take(const char* editor, QVZOLAUNCHINFO* info);
    platform::win::HWND window_;
};

// Answers the page's file dialogs from queues; an empty queue cancels.
class ScriptedDialogs final : public card::main::CardDialogs {
public:
    bool Choose(modules::LaunchDialog kind, platform::win::HWND, const std::string&, const std::string& folder,
                std::string* chosen) override {
        asked.push_back(std::string(kind == modules::LaunchDialog::Wave ? "wave " : "image ") + folder);
        return Next(chosen);
    }
    bool ChooseMusic(platform::win::HWND, const std::string&, const std::string& folder, std::string* chosen) override {
        asked.push_back("music " + folder);
        return Next(chosen);
    }
    bool ChooseSaveFile(platform::win::HWND, const std::string& filter, const std::string& folder,
                        std::string* chosen) override {
        asked.push_back("save " + filter + " " + folder);
        return Next(chosen);
    }
    std::deque<std::string> answers;
    std::vector<std::string> asked;

private:
    bool Next(std::string* chosen) {
        if (answers.empty()) return false;
        *chosen = answers.front();
        answers.pop_front();
        return true;
    }
};

class CardPageTest : public paneltest::PanelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The install folder (with a trailing '/') and the user's albums.
    std::string Install(const std::string& name = {}) const;
    std::string Albums(const std::string& name = {}) const;
    // The page made, bound and initialised; then entered (StartProc, ActiveProc).
    void Make();
    void Enter();
    void Click(const char* child);
    // The page's skins and the choice pages' files in the install folder, as they were.
    void WriteSkins();
    // The children of the page's layout, without the named one.
    void WritePageLayout(const std::string& without = {});
    // Serves posted messages (closed sub-pages are deleted).
    static void Pump();
    // The item text the cards' album hands over for the card cat1/sunny, with field
    // `field` replaced when given.
    std::string CardItem(int field = -1, const std::string& value = {}) const;
    std::vector<int> Messages() const { return page->messages(); }

    platform::win::HWND window = nullptr;
    std::unique_ptr<Host> host;
    ScriptedDialogs dialogs;
    std::unique_ptr<CCardMainCnt> page;
};

}  // namespace cardpagetest
