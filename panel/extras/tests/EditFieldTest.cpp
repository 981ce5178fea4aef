// Edit fields in children: typing through the layer's EDIT, its notices reaching the owner
// through the child, and the refusals.
#include <gtest/gtest.h>

#include "panel/controls/CntControlInterface.h"
#include "panel/extras/EditControl.h"
#include "panel/tests/PanelFixture.h"
#include "panel/window/tests/TracingPanel.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;

namespace paneltest {
namespace {

class Owner : public panel::CCntControlInterface {
public:
    int changes = 0, backgrounds = 0;
    void InitBackground(int, HBITMAP) override { ++backgrounds; }
    int OnCntCommand(panel::CCntControl*, unsigned short code, unsigned short, HWND) override {
        if (code == EN_CHANGE) ++changes;
        return 1;
    }
};

class EditField : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        WriteStandardBitmaps(folder);
        folder.WriteCnt("edit.cnt", ContentWith({Rec("#EDIT", 10, 10, 60, 16), Rec("!AREA", 10, 40, 20, 20)}));
        ASSERT_TRUE(panel.Create(nullptr, 0, 0, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "edit.cnt",
                                 folder.path().c_str(), "bmp", 0));
    }
    void TearDown() override {
        panel.Close();
        wintest::Pump();
        PanelTest::TearDown();
    }
    TracingPanel panel;
    Owner owner;
};

TEST_F(EditField, TypedTextWithinTheLimitReachesTheOwner) {
    panel::CCntEditControl* edit = panel.CreateEdit(0, 0, &owner, nullptr, 0);
    ASSERT_TRUE(edit);
    EXPECT_EQ(owner.backgrounds, 2);
    EXPECT_EQ(panel.GetChild(0)->control.kind, panel::kCntControlBackground);
    edit->SendMessage(EM_LIMITTEXT, 5, 0);
    SetFocus(edit->ControlWindow());
    for (char ch : std::string("abcdefg")) input::KeyPress(UINT(std::toupper(ch)), ch);
    wintest::Pump();
    EXPECT_EQ(edit->GetText(), "abcde");
    EXPECT_EQ(owner.changes, 5);
    RECT r;
    GetClientRect(edit->ControlWindow(), &r);
    EXPECT_EQ(r.width(), 60);
}

TEST_F(EditField, Refusals) {
    EXPECT_TRUE(panel.CreateEdit(0, 0, &owner, nullptr, 0));
    EXPECT_EQ(panel.CreateEdit(0, 0, &owner, nullptr, 0), nullptr);  // already has a control
    EXPECT_EQ(panel.CreateEdit(1, 0, &owner, nullptr, 0), nullptr);  // a placeholder has no window
    EXPECT_EQ(panel.CreateEdit(2, 0, &owner, nullptr, 0), nullptr);
    EXPECT_EQ(panel.CreateEdit(-1, 0, &owner, nullptr, 0), nullptr);
}

}  // namespace
}  // namespace paneltest
