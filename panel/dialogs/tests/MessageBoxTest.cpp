// Skinned message boxes shown modally and answered by simulated keys and clicks: results
// by type and by caller rows, Enter, Escape and the close button, refused row counts,
// the button row's layout and the wrapping of long texts.
#include <gtest/gtest.h>

#include <functional>

#include "panel/dialogs/ContentMessageBox.h"
#include "panel/dialogs/MessageBoxLayout.h"
#include "panel/draw/TextBlock.h"
#include "panel/tests/PanelFixture.h"
#include "panel/dialogs/tests/SkinFixture.h"
#include "panel/window/tests/TracingPanel.h"
#include "platform/win/Dialog.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;

namespace paneltest {
namespace {

// Opens an owner panel with the test-made control skin; each responder call answers the one box
// that call shows.
class MessageBoxes : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        ASSERT_TRUE(OpenSkinnedOwner(owner, folder));
    }
    void TearDown() override {
        SetDialogResponder(nullptr);
        owner.Close();
        wintest::Pump();
        PanelTest::TearDown();
    }
    // Replaces the responder with one that answers by how and counts in shown how many boxes
    // opened. The count is reset to 0 first, so each case counts on its own.
    void AnswerWith(const std::string& how) {
        shown = 0;
        SetDialogResponder([this, how](HWND dialog) {
            ++shown;
            Answer(dialog, how);
        });
    }
    TracingPanel owner;
    int shown = 0;
};

// Escape and the close button give 2 whatever the type, while Enter gives the default row's
// answer, 1 or 6.
TEST_F(MessageBoxes, ResultsByType) {
    const struct {
        unsigned type;
        const char* how;
        int result;
    } cases[] = {
        {0, "enter", 1}, {0, "IDOK", 1}, {0, "esc", 2}, {0, "close", 2},
        {1, "enter", 1}, {1, "IDCANCEL", 2}, {1, "IDOK", 1},
        {3, "enter", 6}, {3, "IDYES", 6}, {3, "IDNO", 7}, {3, "IDCANCEL", 2}, {3, "close", 2},
        {4, "enter", 6}, {4, "IDNO", 7}, {4, "esc", 2},
        {2, "esc", 2}, {2, "close", 2}, {2, "enter esc", 2},  // no buttons: Enter does nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " " << c.how);
        // c outlives the box because CntMessageBox blocks until the responder ends it.
        SetDialogResponder([&c](HWND dialog) {
            if (std::string(c.how) == "enter esc") {
                input::KeyPress(VK_RETURN);
                input::KeyPress(VK_ESCAPE);
            } else {
                Answer(dialog, c.how);
            }
        });
        EXPECT_EQ(owner.CntMessageBox("Are you sure?", "Question", c.type), c.result);
    }
}

// Caller rows keep their ids except for fixed names, so idyes answers 6 rather than 42, while
// Later and Never answer 5 and 9. Enter picks the default idyes row, and Escape or close answer 2
// although no row is a cancel.
TEST_F(MessageBoxes, CallerRows) {
    const panel::MSGBUTTONLIST rows[] = {panel::MessageButton(42, "idyes", 0, 1), panel::MessageButton(5, "Later", 3, 0),
                                         panel::MessageButton(9, "Never", 2, 0)};
    const struct {
        const char* how;
        int result;
    } cases[] = {{"idyes", 6}, {"Later", 5}, {"Never", 9}, {"enter", 6}, {"close", 2}, {"esc", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        AnswerWith(c.how);
        EXPECT_EQ(owner.CntMessageBox("Save the card?", "Card", rows, 3), c.result);
    }
}

// A count of 0, 6 or -1 returns 0 without opening a box, as shown staying 0 proves. A null row
// list with a count of 1 returns 0 as well.
TEST_F(MessageBoxes, RowCountsOutsideOneToFiveShowNothing) {
    std::vector<panel::MSGBUTTONLIST> six(6, panel::MessageButton(1, "IDOK", 0, 1));
    for (int count : {0, 6, -1}) {
        SCOPED_TRACE(count);
        AnswerWith("enter");
        EXPECT_EQ(owner.CntMessageBox("text", "caption", six.data(), count), 0);
        EXPECT_EQ(shown, 0);
    }
    EXPECT_EQ(owner.CntMessageBox("text", "caption", nullptr, 1), 0);
}

// The test skin's buttons are 20 by 10 pixels and its title bar is 12 high, which is where width,
// height and the 12 below come from.
TEST_F(MessageBoxes, ButtonsSitInACentredRowBelowTheText) {
    panel::CControlPreload skin{owner.m_controlPreload, owner.m_controlMapping};
    panel::CContentMessageBox box(&owner, "Keep the changes?", "Question", panel::MessageButtonsForType(3), &skin);
    std::vector<RECT> buttons;
    RECT client{}, text{};
    SetDialogResponder([&](HWND dialog) {
        GetClientRect(dialog, &client);
        for (const char* name : {"IDYES", "IDNO", "IDCANCEL"}) {
            RECT r{};
            HWND b = FindChildNamed(dialog, name);
            EXPECT_TRUE(b) << name;
            GetWindowRect(b, &r);
            // Button rectangles are converted to the dialog's client coordinates, so they compare
            // with the client rectangle.
            POINT o{r.left, r.top};
            ScreenToClient(dialog, &o);
            buttons.push_back({o.x, o.y, o.x + r.width(), o.y + r.height()});
        }
        // The text's rectangle is taken from its content child's resp rectangle.
        const panel::CNTCHILD* t = box.GetChild(box.TextChild());
        ASSERT_TRUE(t);
        text = {t->resp.x, t->resp.y, t->resp.x + t->resp.cx, t->resp.y + t->resp.cy};
        EndDialog(dialog, 0);
    });
    // DoModal runs the responder above, which records the layout and then ends the box with 0.
    box.DoModal();
    ASSERT_EQ(buttons.size(), 3u);
    const int margin = 32, width = 20, height = 10;
    // Every button has the skin's width and the first button's top, and neighbouring buttons start
    // width + margin = 52 pixels apart.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i].width(), width);
        EXPECT_EQ(buttons[i].top, buttons[0].top);
        if (i) {
            EXPECT_EQ(buttons[i].left - buttons[i - 1].left, width + margin);
        }
    }
    // Centred (to a pixel), above the 5-pixel bottom frame by max(height, margin).
    EXPECT_LE(std::abs(buttons[0].left - (client.right - buttons[2].right)), 1);
    EXPECT_EQ(buttons[0].top, client.bottom - 5 - std::max(height, margin));
    // Client: 3 margins, the text and a button below the title bar (12).
    EXPECT_EQ(client.height(), 12 + 3 * margin + (text.height() - 4) + height);
    EXPECT_GE(client.width(), margin + 3 * (width + margin));
    EXPECT_LE(std::abs(text.left - (client.right - text.right)), 1);
    EXPECT_GT(text.top, 12);
    EXPECT_LT(text.bottom, buttons[0].top);
}

// 1000 characters are wrapped into lines and cut once past about 255, so the shown text ends up
// between 255 and 400 characters long.
TEST_F(MessageBoxes, LongTextsAreWrappedAndCut) {
    panel::CControlPreload skin{owner.m_controlPreload, owner.m_controlMapping};
    const std::string longText(1000, 'w');
    panel::CContentMessageBox box(&owner, longText.c_str(), "Long", panel::MessageButtonsForType(0), &skin);
    SetDialogResponder([](HWND dialog) { EndDialog(dialog, 1); });
    box.DoModal();
    const std::string& shown = box.ShownText();
    EXPECT_NE(shown.find("\r\n"), std::string::npos);
    EXPECT_GT(shown.size(), 255u);
    EXPECT_LT(shown.size(), 400u);
    // Every line fits in half the screen.
    EXPECT_LT(shown.find("\r\n"), 320u);
}

// With a null caption, the title comes from the cTBody key of the profile section given to
// SetMessageProfile.
TEST_F(MessageBoxes, TheCaptionComesFromTheMessageProfileWhenNoneIsGiven) {
    folder.WriteText("msg.ini", "[Box]\ncTBody=From the profile\n");
    owner.SetMessageProfile(folder.file("msg.ini").c_str(), "Box");
    panel::CControlPreload skin{owner.m_controlPreload, owner.m_controlMapping};
    panel::CContentMessageBox box(&owner, "text", nullptr, panel::MessageButtonsForType(0), &skin);
    std::string title;
    SetDialogResponder([&](HWND dialog) {
        const panel::CNTCHILD* t = box.GetChild(box.TitleTextChild());
        if (t && t->text) title = t->text->text;
        EndDialog(dialog, 1);
    });
    box.DoModal();
    EXPECT_EQ(title, "From the profile");
}

}  // namespace
}  // namespace paneltest
