// Skinned message boxes answered for a UI script: each queued answer clicks the button of
// its meaning (caller rows and typed boxes), no answer takes the default button or closes
// a box without one, an answer the box has no button for is a problem and leaves the
// default; other dialogs are no skinned boxes.
#include <gtest/gtest.h>

#include <optional>

#include "mainapp/uiscript/SkinnedBoxAnswer.h"
#include "mainapp/uiscript/UiScript.h"
#include "mainapp/uiscript/UiScriptRunner.h"
#include "panel/dialogs/ContentDialog.h"
#include "panel/dialogs/ContentMessageBox.h"
#include "panel/dialogs/MessageBoxLayout.h"
#include "panel/dialogs/tests/SkinFixture.h"
#include "panel/tests/PanelFixture.h"
#include "panel/window/tests/TracingPanel.h"
#include "platform/win/Dialog.h"

using namespace mainapp::uiscript;
using namespace platform::win;

namespace {

// Each test gets a skinned owner panel that shows the boxes.
class SkinnedBoxes : public paneltest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        ASSERT_TRUE(paneltest::OpenSkinnedOwner(owner, folder));
    }
    void TearDown() override {
        SetDialogResponder(nullptr);
        owner.Close();
        // Serves the close before the panel fixture is torn down.
        PumpUntilIdle(200);
        PanelTest::TearDown();
    }
    // Shows a box answered with `queued`; its result, with what the answer said.
    int Show(std::optional<int> queued, const std::vector<panel::MSGBUTTONLIST>& rows, unsigned type = 0) {
        // Reset for each call, so a case that never sees a box cannot pass on the last one's
        // results.
        answer = {};
        seen = false;
        SetDialogResponder([&](HWND dialog) {
            panel::CContentMessageBox* box = SkinnedMessageBoxOf(dialog);
            if (!box) {
                ADD_FAILURE() << "the box is not seen as a skinned box";
                // An unrecognised box is ended with -99, so the call still returns and the case
                // fails.
                EndDialog(dialog, -99);
                return;
            }
            seen = true;
            text = SkinnedBoxText(*box);
            answer = AnswerSkinnedBox(*box, queued, ClickAt);
        });
        // Without rows the box's buttons come from type; with them, from the caller's rows.
        if (rows.empty()) return owner.CntMessageBox("Overwrite?\nReally?", "Question", type);
        return owner.CntMessageBox("The file 'a.tjm' already exists.", "Question", rows.data(), int(rows.size()));
    }

    paneltest::TracingPanel owner;
    SkinnedBoxAnswer answer;
    std::string text;
    bool seen = false;
};

// The cases show No as the default of these rows: with no answer the result is 2, No's first
// number.
const std::vector<panel::MSGBUTTONLIST> kOverwrite = {
    panel::MessageButton(0, "Yes", 0, 0), panel::MessageButton(1, "Yes_All", 3, 0),
    panel::MessageButton(2, "No", 1, 1), panel::MessageButton(3, "Cancel", 2, 0)};

TEST_F(SkinnedBoxes, EachAnswerClicksItsButton) {
    const struct {
        const char* what;
        std::vector<panel::MSGBUTTONLIST> rows;
        unsigned type;
        std::optional<int> queued;
        int result;
        const char* button;
        bool problem;
    } cases[] = {
        {"yes to all", kOverwrite, 0, kAnswerYesAll, 1, "Yes_All", false},
        {"yes", kOverwrite, 0, kAnswerYes, 0, "Yes", false},
        {"no", kOverwrite, 0, kAnswerNo, 2, "No", false},
        {"cancel", kOverwrite, 0, kAnswerCancel, 3, "Cancel", false},
        {"none: the default", kOverwrite, 0, std::nullopt, 2, "No", false},
        {"no such button: the default", kOverwrite, 0, kAnswerOk, 2, "No", true},
        {"typed yes", {}, 3, kAnswerYes, 6, "IDYES", false},
        {"typed no", {}, 3, kAnswerNo, 7, "IDNO", false},
        {"typed cancel", {}, 3, kAnswerCancel, 2, "IDCANCEL", false},
        {"typed none", {}, 3, std::nullopt, 6, "IDYES", false},
        {"typed, yes to all missing", {}, 4, kAnswerYesAll, 6, "IDYES", true},
        {"no buttons: closed", {}, 7, std::nullopt, 2, "close", false},
        {"no buttons, an answer: closed", {}, 7, kAnswerOk, 2, "close", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Show(c.queued, c.rows, c.type), c.result);
        EXPECT_TRUE(seen);
        EXPECT_EQ(answer.button, c.button);
        EXPECT_EQ(!answer.problem.empty(), c.problem) << answer.problem;
    }
}

TEST_F(SkinnedBoxes, TheProblemNamesTheBoxAndItsButtons) {
    Show(kAnswerOk, kOverwrite);
    // The problem quotes the box's text and lists its buttons in row order.
    EXPECT_EQ(answer.problem,
              "the box \"The file 'a.tjm' already exists.\" has no button for ok (it has Yes, Yes_All, No, Cancel)");
    Show(std::nullopt, {}, 0);
    EXPECT_EQ(text, "Overwrite? Really?") << "line breaks read as blanks";
    // A text wider than half the screen is wrapped after a blank: still one blank.
    std::string words;
    // Sixty words make a text wider than half the screen, so the box wraps it.
    for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
    words.pop_back();
    answer = {};
    SetDialogResponder([&](HWND dialog) {
        panel::CContentMessageBox* box = SkinnedMessageBoxOf(dialog);
        ASSERT_TRUE(box);
        EXPECT_NE(box->ShownText().find('\n'), std::string::npos) << "the text was not wrapped";
        text = SkinnedBoxText(*box);
        answer = AnswerSkinnedBox(*box, std::nullopt, ClickAt);
    });
    owner.CntMessageBox(words.c_str(), "Question", 0);
    EXPECT_EQ(answer.button, "IDOK");
    // Only the start is compared, so the text read back must keep the original's blanks where the
    // wrap broke the line.
    EXPECT_EQ(text, words.substr(0, text.size()));
}

TEST_F(SkinnedBoxes, OtherDialogsAreNoBoxes) {
    panel::CControlPreload skin{owner.m_controlPreload, owner.m_controlMapping};
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 40;
    t.cy = 30;
    // A plain skinned dialog; the responder ends it with 5, and DoModal returns that.
    panel::CContentDialog dialog(nullptr, t, owner.m_hwnd, &skin);
    bool asked = false;
    SetDialogResponder([&](HWND h) {
        asked = true;
        EXPECT_EQ(SkinnedMessageBoxOf(h), nullptr);
        EndDialog(h, 5);
    });
    EXPECT_EQ(dialog.DoModal(), 5);
    EXPECT_TRUE(asked);
    // The owner panel, and a null window, are not boxes either.
    EXPECT_EQ(SkinnedMessageBoxOf(owner.m_hwnd), nullptr) << "a panel, not a box";
    EXPECT_EQ(SkinnedMessageBoxOf(nullptr), nullptr);
}

}  // namespace
