// The Tip of the day headless, on the staged panel "Tips.cnt" in a program folder of its
// own: when it opens, Next, the skipped tips, the start-up switch clicked through the
// panel, the picture centred or cut, and the write-back into the user's copy only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "mainapp/TipsDlg.h"
#include "panel/draw/TextBlock.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/IniFile.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/ImageFile.h"
#include "platform/win/Input.h"
#include "platform/win/Png.h"
#include "platform/win/User.h"

using namespace mainapp;
namespace win = platform::win;
namespace fs = std::filesystem;

namespace {

// The file is read in binary so the comparison with the written text is byte for byte, including
// any line endings.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Drains every queued message without waiting, so the effects of a click or repaint are handled
// before the test reads the dialog's state.
void Pump() {
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
}

// "Count=..." etc. in [Config]; tips `shown` have a text, the others "*".
std::string TipsText(const std::string& config, int count, const std::set<int>& shown,
                     const std::string& image = "tips/tip0.png") {
    // Only shown tips get an Image line. For example, TipsText("Count=2", 2, {1}) gives
    // "[Config]\nCount=2\n[Item]\nTips-0=*\nTips-1=tip 1\nImage-1=tips/tip0.png\n".
    std::string text = "[Config]\n" + config + "\n[Item]\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        if (shown.count(i)) text += "Tips-" + n + "=tip " + n + "\nImage-" + n + "=" + image + "\n";
        else text += "Tips-" + n + "=*\n";
    }
    return text;
}

// Each test gets a private temporary root holding a program folder with copies of the installed
// content. The XDG folders point into that root, so the user's copy is written under root/config
// and the real install is never touched.
class TipsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before any folder is made when the temporary root
        // cannot be created.
        ASSERT_TRUE(root.Create("qv-tips-"));
        program = root.path() + "/program/";
        fs::create_directories(program + "content");
        fs::create_directories(program + "tips");
        // The shipped panel, its bitmaps, the ini and a tip picture are copied from the install so
        // the dialog builds its real panel from the program folder.
        const std::string install = platform::io::InstallFolder();
        for (const char* f : {"tips.cnt", "tips_bg.bmp", "tips_fc.bmp"})
            fs::copy_file(install + "/content/" + f, program + "content/" + f);
        fs::copy_file(install + "/qvzoui.ini", program + "qvzoui.ini");
        fs::copy_file(install + "/tips/tip0.png", program + "tips/tip0.png");
        // The old values are saved before being overridden; an empty saved string means the
        // variable was unset, and TearDown unsets it again.
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* old = std::getenv(v);
            saved.emplace_back(v, old ? old : "");
        }
        ::setenv("XDG_CONFIG_HOME", (root.path() + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root.path() + "/data").c_str(), 1);
    }
    void TearDown() override {
        // The responder is cleared so a later dialog cannot reach a lambda whose captured locals
        // are gone.
        win::SetDialogResponder(nullptr);
        for (const auto& [name, value] : saved) {
            if (value.empty()) ::unsetenv(name.c_str());
            else ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    // Writes the tips file that the dialog reads from the program folder; the write-back must
    // never change it.
    void WriteProgramFile(const std::string& text) { std::ofstream(program + "qvzotips.ini") << text; }
    std::string UserCopy() const { return root.path() + "/config/talkinghead/qvzotips.ini"; }
    // The file is loaded fresh on each call, so a read made during the dialog sees what had been
    // written by then.
    platform::io::IniFile UserIni() const {
        platform::io::IniFile ini;
        ini.Load(UserCopy());
        return ini;
    }
    // Runs the dialog; `steps` run once it shows (the dialog is closed after them unless
    // they ended it). Whether it showed.
    bool Run(CTipsDlg& tips, const std::function<void(CTipsDlg&)>& steps, win::INT_PTR* result = nullptr) {
        bool shown = false;
        // The responder runs for dialogs as they show, and only this dialog's own window counts.
        // The first Pump lets the panel finish laying out before the steps read it.
        win::SetDialogResponder([&](win::HWND dialog) {
            if (dialog != tips.dialog()) return;
            shown = true;
            Pump();
            steps(tips);
            if (tips.dialog()) win::SendMessage(tips.dialog(), win::WM_COMMAND, win::IDCANCEL, 0);  // Esc
        });
        // DoModal returns at once with IDCANCEL when the dialog does not open, so shown stays
        // false, as the first test checks.
        const win::INT_PTR r = tips.DoModal();
        win::SetDialogResponder(nullptr);
        if (result) *result = r;
        return shown;
    }
    std::string Text(CTipsDlg& tips) {
        // "#TEXT2" is the child that shows the tip; a missing child or a child with no text block
        // gives "" instead of failing.
        const int i = tips.panel()->GetChildByName("#TEXT2");
        const panel::CNTCHILD* c = i >= 0 ? tips.panel()->GetChild(i) : nullptr;
        return c && c->text ? c->text->text : "";
    }
    // A real click in the middle of a child, through the panel's windows.
    void ClickChild(CTipsDlg& tips, const char* name) {
        const int i = tips.panel()->GetChildByName(name);
        ASSERT_GE(i, 0) << name;
        win::RECT r{};
        // The centre is taken from the response window's screen rectangle, so the click goes
        // through the same windows a user's click would.
        win::GetWindowRect(tips.panel()->GetChildResponseHWND(i), &r);
        win::input::Click(win::input::Button::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Pump();
    }

    platform::diag::Capture quiet;
    platform::io::PrivateTempDir root;
    std::string program;
    std::vector<std::pair<std::string, std::string>> saved;
};

// Count 999 opens with only tip 1 written, and 1000 does not, which puts the upper limit of the
// count between the two. A count of 0, a missing count or every tip "*" also keeps the dialog
// closed.
TEST_F(TipsDialog, OpensOnlyWithAValidCountAndATipToShow) {
    struct Case {
        const char* what;
        std::string file;  // empty: no tips file at all
        bool opens;
    };
    const Case cases[] = {
        {"three tips", TipsText("Count=3", 3, {0, 1, 2}), true},
        {"count 999", TipsText("Count=999", 3, {1}), true},
        {"count 1000", TipsText("Count=1000", 3, {0, 1, 2}), false},
        {"count 0", TipsText("Count=0", 3, {0, 1, 2}), false},
        {"no count", TipsText("", 3, {0, 1, 2}), false},
        {"every tip skipped", TipsText("Count=3", 3, {}), false},
        {"no tips file", "", false},
    };
    for (const Case& c : cases) {
        // Both files are removed first, so a user copy written by an earlier case cannot feed the
        // next one.
        fs::remove(program + "qvzotips.ini");
        fs::remove(UserCopy());
        if (!c.file.empty()) WriteProgramFile(c.file);
        CTipsDlg tips(nullptr, program.c_str());
        win::INT_PTR r = 0;
        EXPECT_EQ(Run(tips, [](CTipsDlg&) {}, &r), c.opens) << c.what;
        // A dialog that does not open returns IDCANCEL and creates no user copy.
        if (!c.opens) {
            EXPECT_EQ(r, win::IDCANCEL) << c.what;
            EXPECT_FALSE(fs::exists(UserCopy())) << c.what << ": nothing is written";
        }
    }
}

TEST_F(TipsDialog, TheTipTextKeepsTheMarginTheShippedTextsGiveIt) {
    WriteProgramFile(TipsText("Count=1", 1, {0}));
    CTipsDlg tips(nullptr, program.c_str());
    win::RECT text{}, box{};
    EXPECT_TRUE(Run(tips, [&](CTipsDlg& t) {
        // The box is the response size placed at the origin, so the text rectangle is compared in
        // the child's own coordinates and must lie strictly inside it on all four sides.
        const panel::CNTCHILD* c = t.panel()->GetChild(t.panel()->GetChildByName("#TEXT2"));
        ASSERT_TRUE(c && c->text);
        text = c->text->style.rect;
        box = {0, 0, c->resp.cx, c->resp.cy};
    }));
    EXPECT_GT(text.left, box.left);
    EXPECT_GT(text.top, box.top);
    EXPECT_LT(text.right, box.right);
    EXPECT_LT(text.bottom, box.bottom);
}

TEST_F(TipsDialog, NextWalksTheOrderAndTheWriteBackGoesToTheUserCopy) {
    // With Sequence 2,0,1 and Current 0, the first tip shown is tip 2 and Next moves to tip 0.
    // After that, Current 2 is written back, which is the position of tip 1, the next one to show.
    const std::string original = TipsText("Count=3\nSequence=2,0,1\nCurrent=0\nStartUp=1", 3, {0, 1, 2});
    WriteProgramFile(original);
    CTipsDlg tips(nullptr, program.c_str());
    // The switch is read from the file when the dialog is made, before it runs.
    EXPECT_TRUE(tips.StartUpSwitch());
    win::INT_PTR result = 0;
    ASSERT_TRUE(Run(tips, [&](CTipsDlg& t) {
        EXPECT_EQ(Text(t), "tip 2");
        ClickChild(t, "Next");
        EXPECT_EQ(Text(t), "tip 0");
        ClickChild(t, "Close");
        EXPECT_EQ(t.dialog(), nullptr) << "Close ends the dialog";
    }, &result));
    EXPECT_EQ(result, win::IDOK);
    EXPECT_EQ(ReadAll(program + "qvzotips.ini"), original) << "the program folder's file is never written";
    platform::io::IniFile user = UserIni();
    EXPECT_EQ(user.GetString("Config", "Current"), "2");
    EXPECT_EQ(user.GetString("Config", "Sequence"), "2,0,1");
    EXPECT_EQ(user.GetString("Config", "StartUp"), "1");
    EXPECT_EQ(user.GetString("Item", "Tips-1"), "tip 1") << "the tips stay with the user's copy";

    // The next run goes on from the user's copy; the end of the order makes a new one.
    ASSERT_TRUE(Run(tips, [&](CTipsDlg& t) {
        EXPECT_EQ(Text(t), "tip 1");
        // Tip 1 was the last position in the order, so the dialog starts a new order and its
        // current position is 0.
        EXPECT_EQ(t.order().current(), 0);
    }));
    user = UserIni();
    EXPECT_EQ(user.GetString("Config", "Current"), "0");
    // Sorting checks that the new order is a permutation of 0, 1 and 2 without fixing its order;
    // the comma sorts before digits, so "1,0,2" becomes ",,012".
    std::string sorted = user.GetString("Config", "Sequence");
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, ",,012") << user.GetString("Config", "Sequence");
}

TEST_F(TipsDialog, WithAllButOneSkippedNextAlwaysShowsThatOne) {
    // Tips 0, 1, 2 and 4 are "*", so tip 3 is the only tip that can be shown. Seven clicks are
    // more than the five positions, so the order is walked past its end more than once without the
    // dialog closing.
    WriteProgramFile(TipsText("Count=5", 5, {3}));
    CTipsDlg tips(nullptr, program.c_str());
    ASSERT_TRUE(Run(tips, [&](CTipsDlg& t) {
        EXPECT_EQ(Text(t), "tip 3");
        for (int i = 0; i < 7; ++i) {
            ClickChild(t, "Next");
            ASSERT_NE(t.dialog(), nullptr) << i;
            EXPECT_EQ(Text(t), "tip 3") << i;
        }
    }));
}

TEST_F(TipsDialog, TheStartUpSwitchIsWrittenWhenClicked) {
    WriteProgramFile(TipsText("Count=2\nStartUp=0", 2, {0, 1}));
    CTipsDlg tips(nullptr, program.c_str());
    EXPECT_FALSE(tips.StartUpSwitch());
    // A missing "%Show" child counts as unchecked.
    auto checked = [](CTipsDlg& t) {
        const int i = t.panel()->GetChildByName("%Show");
        return i >= 0 && (t.panel()->GetChild(i)->state & panel::kCntChecked) != 0;
    };
    ASSERT_TRUE(Run(tips, [&](CTipsDlg& t) {
        EXPECT_FALSE(checked(t));
        ClickChild(t, "%Show");
        EXPECT_TRUE(checked(t));
        // The user copy is read while the dialog is still open, to show that the click writes the
        // switch at once.
        EXPECT_EQ(UserIni().GetString("Config", "StartUp"), "1") << "written at the click";
    }));
    EXPECT_TRUE(tips.StartUpSwitch());
    // The second run starts from the user copy, so the box is checked and the click clears it;
    // after the close, StartUp reads "0".
    ASSERT_TRUE(Run(tips, [&](CTipsDlg& t) {
        EXPECT_TRUE(checked(t));
        ClickChild(t, "%Show");
    }));
    EXPECT_EQ(UserIni().GetString("Config", "StartUp"), "0");
    EXPECT_FALSE(tips.StartUpSwitch());
}

TEST_F(TipsDialog, ThePictureIsCentredOrCutEvenly) {
    // A picture whose every pixel says where it is.
    auto make = [&](const std::string& name, int w, int h) {
        win::Surface s(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) s.at(x, y) = uint32_t(0xFF000000u | (x << 16) | (y << 8) | 0x40);
        ASSERT_TRUE(win::WritePng(program + name, s, true));
    };
    // Cutting 200 by 160 to 160 by 120 leaves child pixel (0,0) showing picture (20,20). Centring
    // 100 by 60 leaves 30 free on each side, so child (30,30) shows (0,0) and child (129,89) shows
    // (99,59).
    make("tips/big.png", 200, 160);   // the child is 160 by 120: 20 cut on each side
    make("tips/small.png", 100, 60);  // 30 free on each side
    struct Case {
        const char* image;
        bool picture;
        int childX, childY;  // a pixel of the child
        int pictureX, pictureY;  // the picture's pixel shown there; -1: the background
    };
    const Case cases[] = {
        {"tips/big.png", true, 0, 0, 20, 20},      {"tips/big.png", true, 159, 119, 179, 139},
        {"tips/small.png", true, 30, 30, 0, 0},    {"tips/small.png", true, 129, 89, 99, 59},
        {"tips/small.png", true, 5, 5, -1, -1},    {"tips/missing.png", false, 80, 60, -1, -1},
        {"*", false, 80, 60, -1, -1},
    };
    for (const Case& c : cases) {
        WriteProgramFile(TipsText("Count=1", 1, {0}, c.image));
        // The user copy is removed so each case reads the image path from the program file just
        // written.
        fs::remove(UserCopy());
        CTipsDlg tips(nullptr, program.c_str());
        ASSERT_TRUE(Run(tips, [&](CTipsDlg& t) {
            EXPECT_EQ(t.picture() != nullptr, c.picture) << c.image;
            const int i = t.panel()->GetChildByName("#Img");
            ASSERT_GE(i, 0);
            win::HWND image = t.panel()->GetChildImageHWND(i);
            ASSERT_NE(image, nullptr);
            // The repaint is forced right away so the composed screen holds this case's picture
            // rather than the previous one.
            win::InvalidateRect(image, nullptr, win::FALSE);
            win::PaintPendingNow();
            win::RECT r{};
            win::GetWindowRect(image, &r);
            auto screen = win::ComposeScreen(0);
            ASSERT_TRUE(screen);
            // The child pixel sits at the image window's screen origin plus the offset, and the
            // alpha byte is masked off before the comparison.
            const uint32_t shown = screen->at(r.left + c.childX, r.top + c.childY) & 0xFFFFFF;
            if (c.pictureX >= 0) {
                EXPECT_EQ(shown, uint32_t((c.pictureX << 16) | (c.pictureY << 8) | 0x40))
                    << c.image << " at " << c.childX << "," << c.childY;
            } else {
                // Every picture pixel carries 0x40 in blue, so a different blue byte shows that
                // the pixel is not from the picture.
                EXPECT_NE(shown & 0xFF, 0x40u) << c.image << ": the child's background";
            }
        }));
    }
}

}  // namespace
