// The page on its real windows, headless: skins made by the test, the stand-in album and the
// real photo player. The start builds the page panel, preview, albums and tabs where the
// layout says; leaving takes them down; a missing skin is fatal with the page's message.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/QVZOProcInterface.h"
#include "modules/filemanager/CAlbumMgrMainCnt.h"
#include "modules/filemanager/main/MgrTables.h"
#include "panel/extras/ComboExControl.h"
#include "panel/tests/PanelFixture.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

using namespace filemanager;
namespace fs = std::filesystem;
namespace win = platform::win;

namespace {

// Records each fatal message (a null text as "") and each page the page asks to go to, so tests
// can check both; going to a page always reports 1.
class Host final : public CQVZOProcInterface {
public:
    explicit Host(win::HWND window) : window_(window) {}
    win::HWND iGetMainHWND() override { return window_; }
    void iErrorExit(const char* text, int) override { errors.push_back(text ? text : ""); }
    int iGotoProcedure(int page) override {
        gotos.push_back(page);
        return 1;
    }
    std::vector<std::string> errors;
    std::vector<int> gotos;

private:
    win::HWND window_;
};

// Window procedure of the test's main window; it hands every message to DefWindowProc.
win::LRESULT PlainProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); }

// Child windows of parent with that id.
int ChildrenWithId(win::HWND parent, int id) {
    // Walks the parent's children in order, adding 1 for each match; children with ids 0, 0 and
    // 11001 give 2 for id 0.
    int n = 0;
    for (win::HWND c = win::GetWindow(parent, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT))
        n += win::GetDlgCtrlID(c) == id;
    return n;
}

// SetUp registers both libraries, writes the skins under program/content and points the module
// path there. It then makes a visible 400x300 main window and runs InitProc, so each test only has
// to call StartProc.
class MgrPageWindowsTest : public paneltest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        std::string error;
        // A library that fails to register stops SetUp with the registration's message.
        for (const char* library : {FAKE_ALBUM_PATH, QVPHOTOPLAYER_PATH})
            ASSERT_TRUE(platform::dispatch::Succeeded(platform::dispatch::RegisterLibrary(library, false, &error)))
                << error;
        paneltest::WriteStandardBitmaps(folder);
        fs::create_directories(folder.path() + "/program/content");
        // bg.bmp and face.bmp are copied next to the skins in program/content.
        for (const char* bitmap : {"bg.bmp", "face.bmp"})
            fs::copy_file(folder.file(bitmap), folder.path() + "/program/content/" + bitmap);
        // The page: the command table's children, the album, preview and tab places large.
        std::vector<panel::CNTCHILDREC> page;
        const auto table = CommandTable();
        // Every command gets a record in 5.cnt. Those not placed by name get 6x6 cells in rows of
        // 11: code 13 sits at x=2+2*8=18, y=4+1*10=14.
        for (int code = 0; code < kCmdCount; ++code) {
            const std::string name = table[size_t(code)].name;
            if (name == "Album")
                page.push_back(paneltest::Rec(name, 2, 30, 40, 40));
            else if (name == "#Preview")
                page.push_back(paneltest::Rec(name, 44, 30, 20, 20));
            else if (name == "#pal")
                page.push_back(paneltest::Rec(name, 66, 30, 30, 30));
            else
                page.push_back(paneltest::Rec(name, 2 + (code % 11) * 8, 4 + (code / 11) * 10, 6, 6));
        }
        // The "#back" label is placed apart from the button "back"; the second test clicks it.
        page.push_back(paneltest::Rec("#back", 90, 60, 6, 6));
        Write("5.cnt", page);
        // The model tab names its edit button "edit" and the script tab names it "Edit", matching
        // each tab's EditName.
        Write("5a.cnt", {paneltest::Rec("launch", 2, 2, 6, 6), paneltest::Rec("create", 10, 2, 6, 6),
                         paneltest::Rec("edit", 18, 2, 6, 6)});
        Write("5b.cnt", {paneltest::Rec("launch", 2, 2, 6, 6), paneltest::Rec("create", 10, 2, 6, 6),
                         paneltest::Rec("Edit", 18, 2, 6, 6)});
        // These skins only need to load, so each holds one child; the third test takes message.cnt
        // away.
        for (const char* skin : {"textbar.cnt", "skip.cnt", "message.cnt"}) Write(skin, {paneltest::Rec("x", 2, 2, 6, 6)});
        // The module path ends with a separator; TearDown empties it again.
        std::snprintf(CQVZOProcBase::m_tszModulePath, sizeof CQVZOProcBase::m_tszModulePath, "%s/program/",
                      folder.path().c_str());
        win::WNDCLASS wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = "MgrPageWindowsMain";
        win::RegisterClass(wc);
        main_ = win::CreateWindowEx(0, "MgrPageWindowsMain", "main", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 400, 300,
                                    nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(main_, nullptr);
        host_ = std::make_unique<Host>(main_);
        page_ = std::make_unique<CAlbumMgrMainCnt>();
        page_->m_pHost = host_.get();
        // InitProc must return 1, or no test runs.
        ASSERT_EQ(page_->InitProc(), 1);
        // Every dialog the page opens is closed at once with IDOK, so no test waits on a modal
        // dialog.
        win::SetDialogResponder([](win::HWND dialog) { win::EndDialog(dialog, win::IDOK); });
    }
    void TearDown() override {
        win::SetDialogResponder(nullptr);
        // The page is reset before the main window is destroyed, so its windows come down while
        // their parent still exists.
        page_.reset();
        win::DestroyWindow(main_);
        CQVZOProcBase::m_tszModulePath[0] = 0;
        PanelTest::TearDown();
    }
    // Writes the records as a skin under program/content.
    void Write(const std::string& name, std::vector<panel::CNTCHILDREC> records) {
        folder.WriteCnt("program/content/" + name, paneltest::ContentWith(std::move(records)));
    }
    // The window that a named child of the page gives for its area; the tests look under it for
    // the windows the page builds.
    win::HWND Place(const char* child) { return page_->GetChildResponseHWND(page_->GetChildByName(child)); }

    win::HWND main_ = nullptr;
    std::unique_ptr<Host> host_;
    std::unique_ptr<CAlbumMgrMainCnt> page_;
};

TEST_F(MgrPageWindowsTest, StartBuildsTheWindowsWhereTheLayoutSaysAndLeaveTakesThemDown) {
    // On failure the first fatal message is printed with the assertion.
    ASSERT_EQ(page_->StartProc(), 1) << (host_->errors.empty() ? "" : host_->errors[0]);
    EXPECT_TRUE(host_->errors.empty());
    const win::HWND pageWindow = page_->PageWindow();
    ASSERT_NE(pageWindow, nullptr);
    EXPECT_EQ(win::GetParent(pageWindow), main_);
    // The preview host (id 0) with the player (11001) in it.
    ASSERT_EQ(ChildrenWithId(Place("#Preview"), 0), 1);
    const win::HWND previewHost = win::GetWindow(Place("#Preview"), win::GW_CHILD);
    EXPECT_EQ(ChildrenWithId(previewHost, 11001), 1);
    // The two album windows, the model album shown.
    EXPECT_EQ(ChildrenWithId(Place("Album"), 0), 2);
    int shown = 0;
    for (win::HWND c = win::GetWindow(Place("Album"), win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT))
        shown += win::IsWindowVisible(c) ? 1 : 0;
    EXPECT_EQ(shown, 1);
    // The two tab contents in "#pal", one of them shown.
    int tabs = 0, tabsShown = 0;
    for (win::HWND c = win::GetWindow(Place("#pal"), win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
        ++tabs;
        tabsShown += win::IsWindowVisible(c) ? 1 : 0;
    }
    EXPECT_EQ(tabs, 2);
    EXPECT_EQ(tabsShown, 1);
    // The export combo: its first entry, in the font of its strings (Arial, 12 pixels).
    const panel::CNTCHILD* ef = page_->GetChild(page_->GetChildByName("#ef"));
    ASSERT_NE(ef, nullptr);
    ASSERT_EQ(ef->control.kind, panel::kCntControlPopupClick);
    const auto* combo = static_cast<const panel::CCntComboExControl*>(ef->control.object);
    EXPECT_EQ(combo->GetCurSel(), 0);
    ASSERT_NE(combo->Font(), nullptr);
    win::LOGFONT lf{};
    ASSERT_NE(win::GetObject(combo->Font(), sizeof lf, &lf), 0);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    // A negative LOGFONT height gives the character height, here 12 pixels.
    EXPECT_EQ(lf.lfHeight, -12);
    // Nothing is selected: the play buttons wait.
    for (const char* name : {"play", "stop", "pause"}) EXPECT_FALSE(win::IsWindowEnabled(Place(name))) << name;
    auto checked = [&](const char* name) {
        return (page_->GetChild(page_->GetChildByName(name))->state & panel::kCntChecked) != 0;
    };
    EXPECT_TRUE(checked("@2Pal"));
    EXPECT_FALSE(checked("@2Message"));
    // Switching to the message tab leaves modelTab false and still exactly one album window
    // visible.
    page_->ChildClick(page_->GetChildByName("@2Message"), "@2Message");
    EXPECT_FALSE(page_->modelTab());
    shown = 0;
    for (win::HWND c = win::GetWindow(Place("Album"), win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT))
        shown += win::IsWindowVisible(c) ? 1 : 0;
    EXPECT_EQ(shown, 1);

    // A send without a script shows the script tab with its button pressed.
    page_->OnSelectTJMFile("/c", "/c/a.tjm");
    page_->ChildClick(page_->GetChildByName("@2Pal"), "@2Pal");
    page_->ChildClick(page_->GetChildByName("send1"), "send1");
    EXPECT_FALSE(page_->modelTab());
    EXPECT_TRUE(checked("@2Message"));
    EXPECT_FALSE(checked("@2Pal"));

    // LeaveProc removes the preview, album and tab windows, but the page window remains until
    // DeactiveProc.
    EXPECT_EQ(page_->LeaveProc(), 1);
    EXPECT_EQ(ChildrenWithId(Place("#Preview"), 0), 0);
    EXPECT_EQ(ChildrenWithId(Place("Album"), 0), 0);
    EXPECT_EQ(win::GetWindow(Place("#pal"), win::GW_CHILD), nullptr);
    page_->DeactiveProc();
    EXPECT_FALSE(win::IsWindow(pageWindow));
    // The next start builds it all again.
    ASSERT_EQ(page_->StartProc(), 1);
    EXPECT_EQ(ChildrenWithId(Place("Album"), 0), 2);
}

// "Back to the main page" beside the button acts as "back", not while it is disabled.
TEST_F(MgrPageWindowsTest, TheWordsBesideBackActAsBackWhileItIsEnabled) {
    ASSERT_EQ(page_->StartProc(), 1);
    const int label = page_->GetChildByName("#back");
    ASSERT_GE(label, 0);
    // While back is disabled the click records nothing; once it is enabled, exactly one goto to
    // page 0 is recorded.
    for (const bool enabled : {false, true}) {
        win::EnableWindow(Place("back"), enabled);
        page_->ChildClick(label, "#back");
        EXPECT_EQ(host_->gotos, enabled ? std::vector<int>{0} : std::vector<int>{}) << enabled;
    }
}

TEST_F(MgrPageWindowsTest, AMissingSkinIsFatalWithThePagesMessage) {
    for (const char* skin : {"5.cnt", "message.cnt", "5a.cnt"}) {
        const std::string path = folder.path() + "/program/content/" + skin;
        // Each skin in turn is moved away, start fails with the one message, the skin is restored,
        // and leave and deactivate reset the page before the next skin.
        fs::rename(path, path + ".away");
        host_->errors.clear();
        EXPECT_EQ(page_->StartProc(), 0) << skin;
        EXPECT_EQ(host_->errors, std::vector<std::string>{"Load Content File Error !!"}) << skin;
        fs::rename(path + ".away", path);
        page_->LeaveProc();
        page_->DeactiveProc();
    }
}

}  // namespace
