// The format dialog on a chooser layout made by the test: the button of the given format
// shown pressed, the clicks that change the format or leave it, and the set-up failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "modules/messenger/subpages/CFormatDialog.h"
#include "panel/content/CntChild.h"
#include "panel/tests/PanelFixture.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "platform/win/tests/WinTestSupport.h"

namespace messenger::subpages {
namespace {

namespace win = platform::win;
namespace fs = std::filesystem;

// The chooser's children in layout order; the set-up failure test removes "exit" from this list to
// break the mapping.
const std::vector<const char*> kChooserChildren = {"@1hd", "@1album", "@1DC", "ok", "cancel", "exit", "#title"};

class FormatDialogTest : public paneltest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        paneltest::WriteStandardBitmaps(folder);
        // Builds program/content with the two bitmaps and the chooser layout, then points the
        // module path at program/ with a trailing slash, so 2-4.cnt lies in the content folder
        // below it.
        program_ = fs::path(folder.path()) / "program";
        fs::create_directories(program_ / "content");
        for (const char* bitmap : {"bg.bmp", "face.bmp"})
            fs::copy_file(fs::path(folder.path()) / bitmap, program_ / "content" / bitmap);
        WriteChooser(kChooserChildren);
        std::snprintf(CQVZOProcBase::m_tszModulePath, sizeof CQVZOProcBase::m_tszModulePath, "%s/", program_.c_str());
    }
    void TearDown() override {
        // The responder is a global hook whose lambda refers to one test's locals; clearing it and
        // pumping pending messages keeps it from running in the next test.
        win::SetDialogResponder(nullptr);
        wintest::Pump();
        // The module path is shared static state; emptying it gives the next test a clean start.
        CQVZOProcBase::m_tszModulePath[0] = 0;
        PanelTest::TearDown();
    }
    void WriteChooser(const std::vector<const char*>& children) {
        std::vector<panel::CNTCHILDREC> records;
        for (size_t i = 0; i < children.size(); ++i)
            records.push_back(paneltest::Rec(children[i], 2 + int(i) * 8, 10, 7, 7));
        folder.WriteCnt("program/content/2-4.cnt", paneltest::ContentWith(records));
    }
    // The format buttons shown pressed, by name.
    static std::string Pressed(const CFormatChooserCnt& chooser) {
        std::string names;
        for (const char* name : {"@1hd", "@1album", "@1DC"}) {
            // A null child is skipped, so a button missing from the layout counts as not pressed.
            const panel::CNTCHILD* c = chooser.GetChild(chooser.GetChildByName(name));
            // Names are joined by single spaces in the fixed order hd, album, DC, so two pressed
            // buttons read "@1hd @1album".
            if (c && (c->state & panel::kCntChecked)) names += (names.empty() ? "" : " ") + std::string(name);
        }
        return names;
    }
    fs::path program_;
};

TEST_F(FormatDialogTest, TheChooserShowsTheFormatAndOkTakesTheLastChoice) {
    // The cases tie 4 to @1hd, 1 to @1album and 2 to @1DC. Formats 0 and 3 show nothing pressed,
    // and ok keeps them. Formats 7 and -1 show @1hd, and ok turns them into 4.
    struct Case {
        int format;
        const char* pressed;  // at the start
        std::vector<const char*> clicks;
        int answer;
        int after;
    } const cases[] = {
        {2, "@1DC", {"@1hd", "cancel"}, win::IDCANCEL, 2},
        {2, "@1DC", {"@1album", "exit"}, win::IDCANCEL, 2},
        {3, "", {"ok"}, win::IDOK, 3},
        {0, "", {"ok"}, win::IDOK, 0},
        {4, "@1hd", {"@1album", "ok"}, win::IDOK, 1},
        {1, "@1album", {"@1DC", "@1hd", "ok"}, win::IDOK, 4},
        {4, "@1hd", {"@1DC", "ok"}, win::IDOK, 2},
        {7, "@1hd", {"ok"}, win::IDOK, 4},  // out of range: the head in a frame
        {-1, "@1hd", {"ok"}, win::IDOK, 4},
        {3, "", {"@1DC", "ok"}, win::IDOK, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + " then " + std::to_string(c.clicks.size()) + " clicks");
        // Null preload and strings; messages() records every message id, and a normal run must
        // leave it empty.
        CFormatDialog dialog(c.format, nullptr, nullptr);
        std::string pressed = "(not shown)";
        // The responder runs once the dialog window exists, so the chooser is live inside it;
        // pressed stays "(not shown)" if it never runs.
        win::SetDialogResponder([&](win::HWND) {
            CFormatChooserCnt* chooser = dialog.chooser();
            ASSERT_NE(chooser, nullptr);
            pressed = Pressed(*chooser);
            // Clicks go by name and in order, so the last format button before ok decides:
            // starting from 1, the clicks @1DC, @1hd, ok end at 4.
            for (const char* name : c.clicks) chooser->ChildClick(chooser->GetChildByName(name), name);
        });
        EXPECT_EQ(dialog.DoModal(nullptr), c.answer);
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(dialog.format(), c.after);
        EXPECT_EQ(dialog.chooser(), nullptr);  // closed and deleted with the dialog
        EXPECT_TRUE(dialog.messages().empty());
    }
}

TEST_F(FormatDialogTest, EscAndTheCloseBoxLeaveTheFormat) {
    // Both passes click @1hd first, so format 2 surviving shows that Esc and the close box discard
    // the choice.
    for (bool esc : {true, false}) {
        CFormatDialog dialog(2, nullptr, nullptr);
        win::SetDialogResponder([&](win::HWND h) {
            dialog.chooser()->ChildClick(dialog.chooser()->GetChildByName("@1hd"), "@1hd");
            // OnDialogCancel is the Esc path; the other branch sends WM_CLOSE as the close box
            // does.
            if (esc) dialog.OnDialogCancel();
            else win::SendMessage(h, win::WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(dialog.DoModal(nullptr), win::IDCANCEL);
        EXPECT_EQ(dialog.format(), 2);
    }
}

TEST_F(FormatDialogTest, TheDialogTakesTheChoosersPlaceAndSize) {
    CFormatDialog dialog(4, nullptr, nullptr);
    win::RECT panel{}, host{};
    win::SetDialogResponder([&](win::HWND h) {
        // Both rects are read inside the responder while both windows exist; the dialog is then
        // ended with IDCANCEL.
        win::GetWindowRect(dialog.chooser()->m_hwnd, &panel);
        win::GetWindowRect(h, &host);
        win::EndDialog(h, win::IDCANCEL);
    });
    dialog.DoModal(nullptr);
    // Equal left, top, width and height mean the chooser fills the dialog exactly.
    EXPECT_EQ(panel.left, host.left);
    EXPECT_EQ(panel.top, host.top);
    EXPECT_EQ(panel.right - panel.left, host.right - host.left);
    EXPECT_EQ(panel.bottom - panel.top, host.bottom - host.top);
}

// The page a test opens the dialog over: a 300 x 200 panel at a given place on the
// 640 x 480 screen; the chooser is 100 x 80.
TEST_F(FormatDialogTest, TheDialogOpensCentredOnItsPageAndStaysOnTheScreen) {
    // The page folder gets a grey 300 x 200 background and one small child, which is enough for
    // Create to succeed.
    fs::create_directories(fs::path(folder.path()) / "page");
    folder.WriteBmp("page/bg.bmp", 300, 200, [](int, int) { return win::RGB(90, 90, 90); });
    fs::copy_file(fs::path(folder.path()) / "face.bmp", fs::path(folder.path()) / "page" / "face.bmp");
    folder.WriteCnt("page/page.cnt", paneltest::ContentWith({paneltest::Rec("x", 2, 2, 6, 6)}));
    // The expected places come from centring the 100 x 80 dialog on the page's centre, kept within
    // the 640 x 480 screen. A page at 100,100 centres at 250,200, giving 200,160. A page at
    // 450,350 centres at 600,450, giving 550,410, which is pulled back to 540,400 so the dialog
    // ends at the screen's edge.
    const struct {
        const char* what;
        bool page;
        int x, y;  // the page's place
        int left, top;  // the dialog's
    } cases[] = {
        {"in the middle of the page", true, 100, 100, 200, 160},
        {"at the screen's corner", true, 0, 0, 100, 60},
        {"a page partly off the screen", true, 450, 350, 540, 400},
        {"no page: the screen's middle", false, 0, 0, 270, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A page left uncreated counts as no page; the dialog then centres on the screen's middle
        // (320,240), giving 270,200.
        CQVZOProcBase page;
        if (c.page) {
            const std::string dir = folder.file("page");
            ASSERT_TRUE(page.Create(nullptr, c.x, c.y, win::WS_POPUP | win::WS_VISIBLE, dir.c_str(), "page.cnt",
                                    dir.c_str(), "bmp", panel::kNoWindowRegion));
        }
        CFormatDialog dialog(4, nullptr, nullptr);
        win::RECT host{};
        win::SetDialogResponder([&](win::HWND h) {
            win::GetWindowRect(h, &host);
            win::EndDialog(h, win::IDCANCEL);
        });
        dialog.DoModal(&page);
        EXPECT_EQ(host.left, c.left);
        EXPECT_EQ(host.top, c.top);
        EXPECT_EQ(host.right - host.left, 100);
        EXPECT_EQ(host.bottom - host.top, 80);
        // Closing the page on each pass lets the next case create a fresh one at its own place.
        page.Close();
    }
}

TEST_F(FormatDialogTest, AChooserThatCannotBeMadeOrSetUpEndsTheDialogWithItsMessage) {
    struct Case {
        const char* what;
        const char* missingChild;  // null: no layout at all
        int format;
        int message;
    } const cases[] = {
        {"no layout", nullptr, 4, 5097},
        {"a child of the mapping missing", "exit", 3, 5044},
    };
    // One case removes 2-4.cnt and the other rewrites it without exit. Both must end with IDCANCEL
    // and exactly one message id before the dialog window is shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.missingChild) {
            std::vector<const char*> children;
            for (const char* name : kChooserChildren)
                if (std::strcmp(name, c.missingChild) != 0) children.push_back(name);
            WriteChooser(children);
        } else {
            fs::remove(program_ / "content" / "2-4.cnt");
        }
        CFormatDialog dialog(c.format, nullptr, nullptr);
        bool shown = false;
        win::SetDialogResponder([&](win::HWND h) {
            // The responder also answers the message boxes; only a call for the dialog's own
            // window sets shown, which must stay false because set-up fails first.
            if (h == dialog.dialog()) shown = true;
            win::EndDialog(h, win::IDOK);  // the message boxes
        });
        EXPECT_EQ(dialog.DoModal(nullptr), win::IDCANCEL);
        EXPECT_EQ(dialog.messages(), std::vector<int>{c.message});
        EXPECT_FALSE(shown);
        // A failed set-up leaves the format as given, just as a cancel does.
        EXPECT_EQ(dialog.format(), c.format);
        // Restores the full layout so the next case breaks only its own part.
        WriteChooser(kChooserChildren);
    }
}

}  // namespace
}  // namespace messenger::subpages
