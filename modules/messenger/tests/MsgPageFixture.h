#pragma once
// The messenger page on a small program folder of its own (two frames, two models, two
// scripts, the page's layout, the message skin and the frame-area picture), with a
// recording host, a stand-in export control (registered under the export control's class)
// and recording stand-ins for the frame player, the HTML view and the dialogs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modules/messenger/CMsgMainCnt.h"
#include "modules/messenger/main/MsgPageParts.h"
#include "panel/tests/PanelFixture.h"
#include "platform/dispatch/Interfaces.h"

namespace modules {
class ModuleCursors;
}

namespace msgtest {

// What the stand-ins did, in order, and what they are to answer.
struct Script {
    std::vector<std::string> log;
    int createPlayer = 1;
    int loadTjm = 1, loadTps = 1;
    frameplayer::FRAMEEDITINFO edit{};
    bool formatOk = false;
    int formatChosen = 4;
    std::string saveAs;    // empty: the save dialog is cancelled
    std::string openFile;  // empty: the launch file dialog is cancelled
    int players = 0;       // frame players made so far
    modules::ModuleCursors* playerCursors = nullptr;  // the cursors the last player was given
    std::string formatHand;                           // the format dialog's hand cursor
};

class Host final : public CQVZOProcInterface {
public:
    explicit Host(platform::win::HWND window) : window_(window) {}
    platform::win::HWND iGetMainHWND() override { return window_; }
    int iGotoProcedure(int page) override {
        calls.push_back("goto " + std::to_string(page));
        return 1;
    }
    void iPostExit() override { calls.push_back("exit"); }
    int iLaunchDovazoz(QVZOLAUNCHINFO* info, int) override { return Take("fitting", info); }
    int iLaunchExpression(QVZOLAUNCHINFO* info, int) override { return Take("expression", info); }
    std::vector<std::string> calls;
    int launchAnswer = 1;

private:
    int Take(const char* editor, QVZOLAUNCHINFO* info);
    platform::win::HWND window_;
};

std::unique_ptr<messenger::MsgPageParts> MakeFakeParts(Script& script);
// One instance of the stand-in export control, to read and steer the shared log.
platform::dispatch::IControlObject* Probe();

class MsgPageTest : public paneltest::PanelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The page initialised and entered (StartProc, ActiveProc); Start's answer.
    void Enter();
    // A new page on a new program folder, the stand-ins' script cleared.
    void Fresh();
    // What the export control was asked since the last Clear (all or only its methods).
    std::string ExportLog(bool methodsOnly = false);
    void ClearExport();
    void MakeProgram();
    // A method of the export control answers false (dispatch id).
    void Refuse(int dispid);
    void Click(const char* name);
    std::string Program(const std::string& name = {}) const { return program_ + "/" + name; }

    std::string program_;
    platform::win::HWND main_ = nullptr;
    std::unique_ptr<Host> host_;
    Script script_;
    std::unique_ptr<CMsgMainCnt> page_;
    int startAnswer_ = -1;
};

// The picture of the frame area: black outside a cross of light pixels (width x height).
inline constexpr int kShapeWidth = 12, kShapeHeight = 8;
bool InShape(int x, int y);

}  // namespace msgtest
