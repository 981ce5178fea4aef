// Toggles and radio children latched or released by the program look as a click leaves
// them: a latched child shows its pressed image (the '_' child's cell), a released one the
// background again, and a radio latched this way lets go of the others of its ring. The
// face strip's cells encode their index, so a screen pixel tells which cell is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/tests/PanelFixture.h"
#include "panel/window/tests/TracingPanel.h"
#include "platform/win/Gdi.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;

namespace paneltest {
namespace {

enum Child { kToggle, kA1, kA2, kButton, kToggleImage, kA1Image, kA2Image, kButtonImage, kCount };

// Where each child is on the screen (its middle) and the cell its pressed image shows.
struct Place {
    int x, y;
    COLORREF pressed;
};
const Place kPlaces[] = {{17, 17, FaceColour(0, 10)}, {37, 17, FaceColour(10, 10)}, {57, 17, FaceColour(20, 10)}};

COLORREF ScreenPixel(int x, int y) {
    auto screen = ComposeScreen(RGB(0, 0, 0));
    if (!screen) return 0xFFFFFFFF;
    const uint32_t p = screen->at(x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

class CheckedByProgram : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        WriteStandardBitmaps(folder);
        folder.WriteCnt("checks.cnt", ContentWith({
            Rec("%TGL", 10, 10, 15, 15, 0, 0),
            Rec("@A1", 30, 10, 15, 15, 0, 0),
            Rec("@A2", 50, 10, 15, 15, 0, 0),
            Rec("BTN", 70, 10, 15, 15, 0, 0),
            Rec("_00", 10, 10, 15, 15, 0, 10),
            Rec("_01", 30, 10, 15, 15, 10, 10),
            Rec("_02", 50, 10, 15, 15, 20, 10),
            Rec("_03", 70, 10, 15, 15, 30, 10),
        }));
        ASSERT_TRUE(panel.Create(nullptr, 0, 0, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "checks.cnt",
                                 folder.path().c_str(), "bmp", 0));
        ASSERT_EQ(panel.m_count, kCount);
        wintest::Pump();
        panel.Take();
    }
    void TearDown() override {
        panel.Close();
        wintest::Pump();
        PanelTest::TearDown();
    }
    // Which of the three latching children look pressed.
    std::vector<bool> Pressed() {
        wintest::Pump();
        std::vector<bool> shown;
        for (const Place& p : kPlaces) shown.push_back(ScreenPixel(p.x, p.y) == p.pressed);
        return shown;
    }
    std::vector<bool> Checked() const {
        return {panel.IsChildChecked(kToggle) != 0, panel.IsChildChecked(kA1) != 0, panel.IsChildChecked(kA2) != 0};
    }
    TracingPanel panel;
};

TEST_F(CheckedByProgram, LatchedChildrenLookPressedAndARadioReleasesItsRing) {
    ASSERT_EQ(Pressed(), (std::vector<bool>{false, false, false}));
    const struct {
        const char* what;
        int child, checked;
        std::vector<bool> after;  // toggle, first radio, second radio
    } steps[] = {
        {"toggle latched", kToggle, 1, {true, false, false}},
        {"first radio latched", kA1, 1, {true, true, false}},
        {"second radio latched: the first lets go", kA2, 1, {true, false, true}},
        {"second radio latched again", kA2, 1, {true, false, true}},
        {"toggle released", kToggle, 0, {false, false, true}},
        {"second radio released", kA2, 0, {false, false, false}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(panel.SetChildChecked(s.child, s.checked), 1);
        EXPECT_EQ(Checked(), s.after);
        EXPECT_EQ(Pressed(), s.after);
    }
    // Nothing was reported as a click.
    for (const std::string& line : panel.Take()) EXPECT_EQ(line.rfind("ChildClick", 0), std::string::npos) << line;
}

TEST_F(CheckedByProgram, OnlyTogglesAndRadiosLatch) {
    for (int child : {-1, int(kButton), int(kToggleImage), int(kCount)}) {
        SCOPED_TRACE(child);
        EXPECT_EQ(panel.SetChildChecked(child, 1), 0);
        EXPECT_EQ(panel.IsChildChecked(child), 0);
    }
    EXPECT_EQ(panel.GetChild(kButton)->state, 0);
}

}  // namespace
}  // namespace paneltest
