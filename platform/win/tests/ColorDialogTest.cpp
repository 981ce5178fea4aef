// The colour chooser driven through the scripted dialog responder: what the user picks
// comes back in the caller's record, a cancel changes nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win/CommonDialogs.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;

namespace {

// Installs the scripted responder for as long as it lives and clears it at the end of the block,
// so each script serves only the ChooseColor call in its block.
struct Responder {
    explicit Responder(DialogResponder r) { SetDialogResponder(std::move(r)); }
    ~Responder() { SetDialogResponder(nullptr); }
};

// Sends the WM_COMMAND a button click would: its id, BN_CLICKED and the control's handle.
void Click(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, MAKEWPARAM(unsigned(id), BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id))); }

TEST(ColourChooser, TypedValuesSwatchesAndCustomColours) {
    COLORREF custom[16] = {};
    // A preset in the last slot must survive the add below, which fills slot 0.
    custom[15] = RGB(1, 2, 3);
    CHOOSECOLOR cc;
    cc.rgbResult = RGB(10, 20, 30);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    {
        Responder r([](HWND dlg) {
            EXPECT_EQ(GetDlgItemInt(dlg, COLOR_GREEN, nullptr, FALSE), 20u);  // the preset shows
            SetDlgItemText(dlg, COLOR_RED, "200");
            Click(dlg, IDOK);
        });
        EXPECT_TRUE(ChooseColor(&cc));
    }
    // Only the typed red changes; green and blue keep the CC_RGBINIT preset.
    EXPECT_EQ(cc.rgbResult, RGB(200, 20, 30));
    {
        Responder r([](HWND dlg) {
            // The ninth basic colour (second row, first column) is pure red.
            SendDlgItemMessage(dlg, COLOR_BOX1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 18 + 5));
            EXPECT_EQ(GetDlgItemInt(dlg, COLOR_RED, nullptr, FALSE), 255u);
            EXPECT_EQ(GetDlgItemInt(dlg, COLOR_BLUE, nullptr, FALSE), 0u);
            // Adds the picked red to the first custom slot before blue is typed, so custom[0] gets
            // pure red while the result becomes RGB(255, 0, 255).
            Click(dlg, COLOR_ADD);
            SetDlgItemText(dlg, COLOR_BLUE, "999");  // held to 255
            Click(dlg, IDOK);
        });
        EXPECT_TRUE(ChooseColor(&cc));
    }
    EXPECT_EQ(cc.rgbResult, RGB(255, 0, 255));
    EXPECT_EQ(custom[0], RGB(255, 0, 0));
    EXPECT_EQ(custom[15], RGB(1, 2, 3));
    {
        Responder r([](HWND dlg) {
            SetDlgItemText(dlg, COLOR_RED, "7");
            Click(dlg, IDCANCEL);
        });
        // Cancel returns FALSE, leaves rgbResult as it was and sets no extended error.
        EXPECT_FALSE(ChooseColor(&cc));
    }
    EXPECT_EQ(cc.rgbResult, RGB(255, 0, 255));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    CHOOSECOLOR bad;
    // A record with a wrong lStructSize is refused with CDERR_STRUCTSIZE.
    bad.lStructSize = 3;
    EXPECT_FALSE(ChooseColor(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

// Logs the record's lCustData on WM_INITDIALOG, whose lParam is the CHOOSECOLOR, and a line for
// each WM_COMMAND.
LRESULT ColourHook(HWND dlg, UINT msg, WPARAM, LPARAM l) {
    if (msg == WM_INITDIALOG) {
        Log("init " + std::to_string(reinterpret_cast<CHOOSECOLOR*>(l)->lCustData));
        return TRUE;
    }
    if (msg == WM_COMMAND) Log("command");
    (void)dlg;
    return 0;
}

TEST(ColourChooser, TheHookSeesTheRecordAndTheCommands) {
    CHOOSECOLOR cc;
    cc.Flags = CC_ENABLEHOOK;
    cc.lpfnHook = ColourHook;
    cc.lCustData = 77;
    // Empties the trace so only this dialog's lines are checked.
    TakeTrace();
    Responder r([](HWND dlg) { Click(dlg, IDOK); });
    EXPECT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(0, 0, 0));
    auto trace = TakeTrace();
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "init 77"), trace.end());
    // The OK click is the last command the hook sees.
    EXPECT_EQ(trace.back(), "command");
}

}  // namespace
