// Drop-downs on the list-popup protocol: items round trip, the popup opens below its child,
// and the owner hears 7 on opening, then 8 and 9 (a line chosen) or 10 (none).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "panel/controls/CntControlInterface.h"
#include "panel/draw/TextBlock.h"
#include "panel/extras/ComboExControl.h"
#include "panel/tests/PanelFixture.h"
#include "panel/window/tests/TracingPanel.h"
#include "platform/win/Gdi.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;

namespace paneltest {
namespace {

class Owner : public panel::CCntControlInterface {
public:
    std::vector<int> codes;
    int OnCntCommand(panel::CCntControl* c, unsigned short code, unsigned short, HWND) override {
        EXPECT_EQ(c->kind, panel::kCntControlPopupClick);
        codes.push_back(code);
        return 1;
    }
};

class ComboEx : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        UseVirtualClock(1000);
        WriteStandardBitmaps(folder);
        folder.WriteCnt("combo.cnt", ContentWith({Rec("#COMBO", 10, 10, 50, 15), Rec("COMBOBTN", 60, 10, 15, 15)}));
        ASSERT_TRUE(panel.Create(nullptr, 0, 0, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "combo.cnt",
                                 folder.path().c_str(), "bmp", 0));
        combo = panel.CreateComboEx(1, 0, 200, 0, panel::kComboDropDown, &owner, nullptr, 1, nullptr);
        ASSERT_TRUE(combo);
        combo->SetColor(0x224049, 0xBDE4EF, 0);
        const char* names[] = {"Red", "Green", "Blue"};
        for (int i = 0; i < 3; ++i) combo->AddItem(-1, names[i], nullptr, 100 + i, 0);
    }
    void TearDown() override {
        panel.Close();
        wintest::Pump();
        UseRealClock();
        PanelTest::TearDown();
    }
    void ClickAt(int x, int y) {
        AdvanceClock(1000);
        input::MouseMove(x, y);
        input::Click(input::Button::Left, x, y);
        wintest::Pump();
    }
    TracingPanel panel;
    Owner owner;
    panel::CCntComboExControl* combo = nullptr;
};

TEST_F(ComboEx, ItemsRoundTrip) {
    EXPECT_EQ(combo->ItemCount(), 3);
    EXPECT_EQ(combo->AddItem(1, "Amber", nullptr, 99, 0), 1);
    EXPECT_EQ(combo->GetItemText(1), "Amber");
    EXPECT_EQ(combo->GetItemUserData(3), 102);
    EXPECT_EQ(combo->SetCurSel(2, 0), 2);
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(GetWindowTextString(combo->ControlWindow()), "Green");
    EXPECT_EQ(combo->DeleteItem(1), 3);
    EXPECT_EQ(combo->GetCurSel(), 1);  // follows its item
    EXPECT_EQ(combo->GetItemText(7), "");
    EXPECT_EQ(combo->GetItemUserData(-1), 0);
    EXPECT_EQ(combo->SetCurSel(5, 0), -1);
    EXPECT_EQ(panel.CreateComboEx(1, 0, 100, 0, panel::kComboDropDown, &owner, nullptr, 1, nullptr), nullptr);
}

TEST_F(ComboEx, ChoosingALineReportsOpenCloseChosen) {
    ClickAt(67, 17);  // the button child opens the list
    ASSERT_TRUE(combo->IsOpen());
    EXPECT_EQ(owner.codes, (std::vector<int>{7}));
    RECT r;
    GetWindowRect(combo->Popup(), &r);
    // Under the field and its button, not under the button alone.
    EXPECT_EQ(r.left, 10);
    EXPECT_GE(r.right, 75);
    EXPECT_EQ(r.top, 25);
    ClickAt(r.left + 5, r.top + combo->LineHeight() + 3);  // the second line
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(owner.codes, (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(GetWindowTextString(combo->ControlWindow()), "Green");
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboEx, AClickOnALinesPlaceOnTheScreenChoosesIt) {
    EXPECT_EQ(combo->LineOnScreen(0).width(), 0);  // closed: no line has a place
    for (int line : {2, 0, 1}) {
        SCOPED_TRACE(line);
        ClickAt(67, 17);  // the drop button
        ASSERT_TRUE(combo->IsOpen());
        EXPECT_EQ(combo->LineOnScreen(3).width(), 0);  // past the last line
        const RECT r = combo->LineOnScreen(line);
        ASSERT_GT(r.height(), 0);
        owner.codes.clear();
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        EXPECT_EQ(owner.codes, (std::vector<int>{8, 9}));
        EXPECT_EQ(combo->GetCurSel(), line);
    }
}

TEST_F(ComboEx, AClickOutsideClosesWithNothingChosen) {
    ClickAt(67, 17);
    ASSERT_TRUE(combo->IsOpen());
    ClickAt(5, 70);
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(owner.codes, (std::vector<int>{7, 8, 10}));
    EXPECT_EQ(combo->GetCurSel(), -1);
}

TEST_F(ComboEx, TheChosenTextIsDrawnInTheFieldChild) {
    const struct {
        const char* what;
        std::function<void()> choose;
        const char* shown;
    } cases[] = {
        {"set by the program", [this] { combo->SetCurSel(1, 1); }, "Green"},
        {"a line clicked",
         [this] {
             ClickAt(67, 17);
             RECT r;
             GetWindowRect(combo->Popup(), &r);
             ClickAt(r.left + 5, r.top + 2 * combo->LineHeight() + 3);
         },
         "Blue"},
        {"the selection cleared", [this] { combo->SetCurSel(-1, 1); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.choose();
        wintest::Pump();
        const panel::CNTCHILD* field = panel.GetChild(0);
        ASSERT_TRUE(field->text);
        EXPECT_STREQ(field->text->text, c.shown);
        ASSERT_TRUE(field->hImage);  // the text has a window to be drawn in
        EXPECT_TRUE(IsWindowVisible(field->hImage));
    }
}

// The drop-down's font: the lines are as high as it needs, and the field shows the chosen
// line in it as one line centred in the field (black text on the grey background).
class ComboFont : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        WriteStandardBitmaps(folder);
        folder.WriteCnt("combo.cnt", ContentWith({Rec("#FIELD", 10, 10, 60, 40, -1), Rec("FIELDBTN", 72, 10, 15, 15)}));
        ASSERT_TRUE(panel.Create(nullptr, 0, 0, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "combo.cnt",
                                 folder.path().c_str(), "bmp", 0));
        combo = panel.CreateComboEx(1, 0, 200, 0, panel::kComboDropDown, &owner, nullptr, 1, nullptr);
        ASSERT_TRUE(combo);
        combo->AddItem(-1, "HH", nullptr, 0, 0);
    }
    void TearDown() override {
        panel.Close();
        wintest::Pump();
        PanelTest::TearDown();
    }
    // The rows of the field holding text (dark pixels): first and one past the last; and
    // the first column.
    std::pair<int, int> InkRows(int* firstColumn = nullptr) {
        auto screen = ComposeScreen(RGB(255, 255, 255));
        int first = -1, last = -1, left = 70;
        for (int y = 10; screen && y < 50; ++y)
            for (int x = 10; x < 70; ++x)
                if ((screen->at(x, y) & 0xFF) < 80) {
                    if (first < 0) first = y;
                    last = y;
                    left = std::min(left, x);
                    break;
                }
        if (firstColumn) *firstColumn = left;
        return {first, last + 1};
    }
    TracingPanel panel;
    Owner owner;
    panel::CCntComboExControl* combo = nullptr;
};

TEST_F(ComboFont, LinesAndFieldFollowTheFont) {
    const int before = combo->LineHeight();
    const struct {
        int size;        // tenths, as the pages give it
        int capsLow, capsHigh;  // the height of "HH" in pixels
    } cases[] = {{120, 7, 11}, {240, 15, 20}, {300, 19, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        combo->SetFont("DejaVu Sans", c.size, c.size, 0);
        ASSERT_TRUE(combo->Font());
        EXPECT_GE(combo->LineHeight(), c.size / 10 + 2);
        combo->SetCurSel(0, 1);
        wintest::Pump();
        int left = 0;
        const auto [top, bottom] = InkRows(&left);
        ASSERT_GE(top, 0) << "no text in the field";
        // Kept off the field's left edge (x 10), as the lines are.
        EXPECT_GE(left, 14);
        EXPECT_LE(left, 17);
        EXPECT_GE(bottom - top, c.capsLow);
        EXPECT_LE(bottom - top, c.capsHigh);
        // Centred: the capitals' middle within 2 pixels of the field's (rows 10 to 49).
        EXPECT_NEAR((top + bottom) / 2.0, 30.0, 2.0);
    }
    EXPECT_GT(combo->LineHeight(), before);
}

TEST_F(ComboFont, AFontSetAfterTheChoiceRedrawsTheField) {
    combo->SetCurSel(0, 1);
    wintest::Pump();
    const auto [top0, bottom0] = InkRows();
    combo->SetFont("DejaVu Sans", 300, 300, 0);
    wintest::Pump();
    const auto [top, bottom] = InkRows();
    EXPECT_GT(bottom - top, bottom0 - top0);
    EXPECT_EQ(panel.GetChild(0)->text->font, combo->Font());
}

}  // namespace
}  // namespace paneltest
