// Edit fields in children: typing through the layer's EDIT, its notices reaching the owner
// through the child, and the refusals.
#include <gtest/gtest.h>

#include "panel/controls/CntControlInterface.h"
#include "panel/extras/EditControl.h"
#include "panel/tests/PanelFixture.h"
#include "panel/window/tests/TracingPanel.h"
#include "platform/win/Cursor.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;

namespace paneltest {
namespace {

// Counts the edit's change notices and the backgrounds handed to the owner.
class Owner : public panel::CCntControlInterface {
public:
    int changes = 0, backgrounds = 0;
    void InitBackground(int, HBITMAP) override { ++backgrounds; }
    int OnCntCommand(panel::CCntControl*, unsigned short code, unsigned short, HWND) override {
        if (code == EN_CHANGE) ++changes;
        return 1;
    }
};

// Two children: an edit field at 10,10 sized 60x16 and a placeholder at 10,40 sized 20x20, in a
// panel 100x80.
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
    // Creating the edit hands the owner two backgrounds and gives the child a background-kind
    // control.
    EXPECT_EQ(owner.backgrounds, 2);
    EXPECT_EQ(panel.GetChild(0)->control.kind, panel::kCntControlBackground);
    // With the limit at 5, typing seven letters keeps the first five, and each accepted letter
    // sends one EN_CHANGE.
    edit->SendMessage(EM_LIMITTEXT, 5, 0);
    SetFocus(edit->ControlWindow());
    // Each key goes in as the upper-case virtual key with the lower-case character.
    for (char ch : std::string("abcdefg")) input::KeyPress(UINT(std::toupper(ch)), ch);
    wintest::Pump();
    EXPECT_EQ(edit->GetText(), "abcde");
    EXPECT_EQ(owner.changes, 5);
    RECT r;
    GetClientRect(edit->ControlWindow(), &r);
    // The edit window is as wide as its child.
    EXPECT_EQ(r.width(), 60);
}

TEST_F(EditField, Refusals) {
    EXPECT_TRUE(panel.CreateEdit(0, 0, &owner, nullptr, 0));
    EXPECT_EQ(panel.CreateEdit(0, 0, &owner, nullptr, 0), nullptr);  // already has a control
    EXPECT_EQ(panel.CreateEdit(1, 0, &owner, nullptr, 0), nullptr);  // a placeholder has no window
    // Only two children exist, so 2 and -1 are out of range.
    EXPECT_EQ(panel.CreateEdit(2, 0, &owner, nullptr, 0), nullptr);
    EXPECT_EQ(panel.CreateEdit(-1, 0, &owner, nullptr, 0), nullptr);
}

// The panel's further operations on the same panel: rectangles, mapping codes, toggle
// states, and the control cursor over the edit in a child.
TEST_F(EditField, RectanglesCodesStatesAndTheControlCursor) {
    RECT r{};
    // Rectangles are left, top, right and bottom in the panel, so 10,10 plus 60x16 gives
    // 10,10,70,26; a missing child or a null output gives 0.
    ASSERT_EQ(panel.GetChildRect(0, &r), 1);
    EXPECT_EQ(r, (RECT{10, 10, 70, 26}));
    ASSERT_EQ(panel.GetChildRect(1, &r, nullptr), 1);
    EXPECT_EQ(r, (RECT{10, 40, 30, 60}));
    EXPECT_EQ(panel.GetChildRect(2, &r), 0);
    EXPECT_EQ(panel.GetChildRect(0, nullptr), 0);
    ASSERT_EQ(panel.GetRect(&r), 1);
    EXPECT_EQ(r, (RECT{0, 0, 100, 80}));
    // A preload answers from its own children and background.
    panel::CCntPreload* preload = panel.PreloadContent(nullptr, folder.path().c_str(), "edit.cnt",
                                                       folder.path().c_str(), "bmp", panel::kNoWindowRegion);
    ASSERT_NE(preload, nullptr);
    ASSERT_EQ(panel.GetChildRect(1, &r, preload), 1);
    EXPECT_EQ(r, (RECT{10, 40, 30, 60}));
    ASSERT_EQ(panel.GetRect(&r, preload), 1);
    EXPECT_EQ(r, (RECT{0, 0, 100, 80}));
    panel::CContent::DestroyPreload(preload);

    EXPECT_EQ(panel.MappingCode(0), -1);  // no mapping bound yet
    EXPECT_EQ(panel.MappingCode(7), -1);
    // Each entry is a code, a child name and -1, ending with kMappingEnd; afterwards MappingCode
    // of a child index gives that child's code: #EDIT, child 0, has 1 and !AREA, child 1, has 0.
    panel::CCntMapping mapping[] = {{0, "!AREA", -1}, {1, "#EDIT", -1}, {panel::kMappingEnd, nullptr, -1}};
    ASSERT_TRUE(panel.PreprocessMapping(mapping, nullptr));
    EXPECT_EQ(panel.MappingCode(0), 1);
    EXPECT_EQ(panel.MappingCode(1), 0);

    int state = -1;
    EXPECT_EQ(panel.GetChildButtonState(0, &state), 0);  // not a toggle
    EXPECT_EQ(state, 0);

    panel::CCntEditControl* edit = panel.CreateEdit(0, 0, &owner, nullptr, 0);
    ASSERT_TRUE(edit);
    const HCURSOR hand = LoadCursor(nullptr, IDC_HAND), arrow = LoadCursor(nullptr, IDC_ARROW);
    const HWND child = panel.GetChildResponseHWND(0);
    SetCursor(arrow);
    // The message goes to the child's response window as if the mouse were over the edit; only
    // after SetControlCursor does the child answer TRUE and set the given cursor.
    SendMessage(child, WM_SETCURSOR, WPARAM(edit->ControlWindow()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(GetCursor(), hand);  // no control cursor: the windows' own
    panel.SetControlCursor(reinterpret_cast<HICON>(hand));
    EXPECT_EQ(SendMessage(child, WM_SETCURSOR, WPARAM(edit->ControlWindow()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(GetCursor(), hand);
}

// A %-named child is a toggle: it reports 0 with state 0 before SetChildChecked and 1 after it,
// and a null state pointer still gets the result.
TEST_F(EditField, AToggleReportsItsCheckedState) {
    folder.WriteCnt("toggle.cnt", ContentWith({Rec("%T", 10, 10, 10, 10)}));
    // A second panel, created without WS_VISIBLE, so the fixture's panel is left as it is.
    TracingPanel toggles;
    ASSERT_TRUE(toggles.Create(nullptr, 0, 0, WS_POPUP, folder.path().c_str(), "toggle.cnt", folder.path().c_str(),
                               "bmp", 0));
    int state = -1;
    EXPECT_EQ(toggles.GetChildButtonState(0, &state), 0);
    EXPECT_EQ(state, 0);
    toggles.SetChildChecked(0, 1);
    EXPECT_EQ(toggles.GetChildButtonState(0, &state), 1);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(toggles.GetChildButtonState(0, nullptr), 1);
    toggles.Close();
}

}  // namespace
}  // namespace paneltest
