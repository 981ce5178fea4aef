// The choice pages against the stand-in album: the set-up calls in order and its failures,
// the commands and album call-backs as the owner page sees them, and the script preview
// switch remembered from a former visit.
#include <gtest/gtest.h>

#include <chrono>

#include <thread>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "modules/common/CChoicePage.h"
#include "modules/common/CCreateDialog.h"
#include "modules/common/CPreviewPage.h"
#include "modules/common/ModuleStrings.h"
#include "panel/tests/PanelFixture.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/io/UserFolders.h"
#include "platform/tests/ScopedEnv.h"
#include "platform/win/Cursor.h"
#include "platform/win/CursorFile.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/User.h"
#include "platform/win/registry/Registry.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace modules;
namespace win = platform::win;
namespace fs = std::filesystem;
using platform::dispatch::Variant;

namespace {

// Writes the default value of a key under HKEY_CLASSES_ROOT. The size counts the terminating null,
// as REG_SZ data needs.
void SetDefault(const std::string& key, const std::string& value) {
    win::HKEY k = nullptr;
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, win::KEY_WRITE, nullptr, &k,
                                  nullptr),
              win::ERROR_SUCCESS);
    win::RegSetValueEx(k, "", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(value.c_str()),
                       win::DWORD(value.size() + 1));
    win::RegCloseKey(k);
}

// Records every call-back as a string. accept, previewWasOn and createAnswer are the answers each
// test sets before it acts.
class Owner : public ChoicePageOwner {
public:
    int Selected(ChoiceKind, char* item) override {
        calls.push_back(std::string("selected ") + item);
        // An answer of 0 refuses the selection.
        return accept;
    }
    void Cancelled(ChoiceKind) override { calls.push_back("cancelled"); }
    void LaunchQV(int target, int type, char* path, char* category) override {
        calls.push_back("launch " + std::to_string(target) + " " + std::to_string(type) + " " + (path ? path : "-") +
                        " " + (category ? category : "-"));
    }
    void SetScriptPreview(int on) override { calls.push_back("preview " + std::to_string(on)); }
    int CheckPreview() override { return previewWasOn; }
    int RunCreateDialog(ChoiceKind) override {
        calls.push_back("create");
        return createAnswer;
    }
    std::vector<std::string> calls;
    int accept = 1;
    int previewWasOn = 0;
    int createAnswer = 0;
};

class ChoicePageTest : public paneltest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        paneltest::WriteStandardBitmaps(folder);
        // A registry of this test's own: the fake album takes the album's class, which the other
        // tests of the run (the desktop runs of the main program among them) must not meet.
        env_.Set("QV_REGISTRY_DIR", folder.file("registry"));
        std::string error;
        ASSERT_TRUE(platform::dispatch::Succeeded(platform::dispatch::RegisterLibrary(FAKE_ALBUM_PATH, false, &error)))
            << error;
        // A program folder holding each content file the pages ask for; the failure cases move
        // single files out of it.
        program_ = fs::path(folder.path()) / "program";
        fs::create_directories(program_ / "content");
        for (const char* name : {"album-1.cnt", "album-2.cnt", "toolbar_l.cnt", "toolbar_LL.cnt", "album-bg-l.bmp",
                                 "album-bg-r.bmp"})
            folder.WriteText("program/content/" + std::string(name), "x");
        // The trailing slash lets the page append its content folder name; the expected log shows
        // it finds program/content.
        std::snprintf(CQVZOProcBase::m_tszModulePath, sizeof CQVZOProcBase::m_tszModulePath, "%s/", program_.c_str());
        // The page's own message boxes are panel dialogs: each is ended as soon as it shows.
        win::SetDialogResponder([](win::HWND dialog) { win::EndDialog(dialog, win::IDOK); });
    }
    void TearDown() override {
        win::SetDialogResponder(nullptr);
        // The page is destroyed before the message pump runs, so its window messages are handled
        // while the fixture still exists.
        page_.reset();
        wintest::Pump();
        // Emptied so that no later test sees this test's program folder.
        CQVZOProcBase::m_tszModulePath[0] = 0;
        PanelTest::TearDown();
    }
    // The page of those parameters on a layout of the named children (the album a big one).
    void Open(const ChoicePageParams& params, std::vector<const char*> children = {}) {
        if (children.empty()) children = params.children;
        std::vector<panel::CNTCHILDREC> records;
        // The Album child gets a large 60 by 40 area at (2, 30). Each other child is a 6 by 6
        // square placed in a row, 7 units apart.
        for (size_t i = 0; i < children.size(); ++i)
            records.push_back(std::string(children[i]) == "Album" ? paneltest::Rec("Album", 2, 30, 60, 40)
                                                                  : paneltest::Rec(children[i], 2 + int(i) * 7, 10, 6, 6));
        folder.WriteCnt("layout.cnt", paneltest::ContentWith(records));
        // The strings hold only an empty [Strings] section, so the messages are checked as numbers
        // through messages().
        page_ = std::make_unique<CChoicePage>(params, &owner_, &strings_, nullptr);
        ASSERT_TRUE(page_->Create(nullptr, 10, 10, win::WS_POPUP | win::WS_VISIBLE, folder.path().c_str(),
                                  "layout.cnt", folder.path().c_str(), "bmp", 0));
    }
    std::string AlbumLog() {
        Variant result;
        page_->albumWindow().album().Control()->Invoke(99, platform::dispatch::InvokeKind::Method, {}, &result, nullptr);
        return result.stringValue();
    }
    void Fire(short id, const std::string& arg) {
        const Variant a[2] = {Variant::Short(id), Variant::String(arg)};
        page_->albumWindow().album().Control()->Invoke(98, platform::dispatch::InvokeKind::Method, a, nullptr, nullptr);
    }
    // Calls the page's click handler directly, without mouse input or a button's enabled state.
    void Click(const char* name) { page_->ChildClick(page_->GetChildByName(name), name); }
    // The two create dialogs' layouts in the Content folder, their children side by side.
    void WriteCreateDialogLayouts() {
        // Layout 5-1 belongs to the image dialog and 5-2 to the message dialog; their children are
        // 7 units wide and 8 apart.
        for (const auto& [kind, layout] :
             {std::pair{CreateKind::Image, "5-1.cnt"}, std::pair{CreateKind::Message, "5-2.cnt"}}) {
            std::vector<panel::CNTCHILDREC> records;
            const auto& children = CreateDialogFor(kind).children;
            for (size_t i = 0; i < children.size(); ++i)
                records.push_back(paneltest::Rec(children[i], 2 + int(i) * 8, 10, 7, 7));
            folder.WriteCnt("program/content/" + std::string(layout), paneltest::ContentWith(records));
        }
        // The two bitmaps come from those the fixture wrote into its folder, copied to where the
        // dialogs look.
        for (const char* bitmap : {"bg.bmp", "face.bmp"})
            fs::copy_file(fs::path(folder.path()) / bitmap, program_ / "content" / bitmap);
    }

    fs::path program_;
    testenv::Env env_;
    Owner owner_;
    ModuleStrings strings_{"[Strings]\n", "/nonexistent"};
    std::unique_ptr<CChoicePage> page_;
};

TEST_F(ChoicePageTest, SetUpGivesTheAlbumItsFilesInOrder) {
    Open(CardChoicePage(ChoiceKind::Model));
    // A return of 1 means every child and file was found.
    ASSERT_EQ(page_->SetUp("/albums/people", ""), 1);
    const std::string content = (program_ / "content").string();
    const std::string root = platform::io::UserFolder(platform::io::UserFolderKind::Data) + "/tjm/root.ini";
    // The model page uses album-2.cnt and toolbar_l.cnt, and its category file is root.ini in the
    // user's tjm root. The empty preselection gives "18,/albums/people," and the display type is
    // sent as 0.
    EXPECT_EQ(AlbumLog(), "4," + content + ";5,album-2.cnt;6,.bmp;8,toolbar_l.cnt;9,.bmp;7," + content + ";3," + root +
                              ";11," + content + "/album-bg-l.bmp;12," + content + "/album-bg-r.bmp;18,/albums/people,;2,0;1;");
    // The album host window is child 3997 of the Album child's response window.
    EXPECT_EQ(page_->albumWindow().window(), win::GetDlgItem(page_->GetChildResponseHWND(page_->GetChildByName("Album")),
                                                             3997));
    // Event 1 with a path enables choosing, and event 1 with an empty path disables it again. A
    // multiple selection also disables it.
    EXPECT_FALSE(page_->CanChoose());  // nothing preselected: "Ok" and "Edit" wait for a selection
    Fire(1, "/albums/people/anna.tjm");
    EXPECT_TRUE(page_->CanChoose());
    Fire(1, "");
    EXPECT_FALSE(page_->CanChoose());
    page_->AlbumMultiSelected(1);
    EXPECT_FALSE(page_->CanChoose());
    EXPECT_TRUE(page_->messages().empty());
}

TEST_F(ChoicePageTest, SetUpFailuresShowTheirMessages) {
    struct Case {
        const ChoicePageParams* params;
        const char* missingChild;
        const char* missingFile;
        int message;
    };
    // Each case leaves out one child or moves one content file aside, so SetUp must return 0 with
    // exactly that message number.
    const Case cases[] = {
        {&CardChoicePage(ChoiceKind::Card), "www", nullptr, 3163},
        {&CardChoicePage(ChoiceKind::Model), "Edit", nullptr, 3166},
        {&CardChoicePage(ChoiceKind::Script), "%preview", nullptr, 3167},
        {&MessengerChoicePage(ChoiceKind::Frame), "#head", nullptr, 5093},
        {&CardChoicePage(ChoiceKind::Card), nullptr, "album-1.cnt", 3111},
        {&CardChoicePage(ChoiceKind::Model), nullptr, "toolbar_l.cnt", 3112},
        {&CardChoicePage(ChoiceKind::Card), nullptr, "album-bg-l.bmp", 3115},
        {&CardChoicePage(ChoiceKind::Card), nullptr, "album-bg-r.bmp", 3116},
        {&MessengerChoicePage(ChoiceKind::Frame), nullptr, "toolbar_LL.cnt", 5080},
        {&MessengerChoicePage(ChoiceKind::Script), nullptr, "album-2.cnt", 5084},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<const char*> children;
        for (const char* name : c.params->children)
            if (!c.missingChild || std::strcmp(name, c.missingChild) != 0) children.push_back(name);
        // The file is moved aside and moved back after the case, so the next case finds it again.
        if (c.missingFile) fs::rename(program_ / "content" / c.missingFile, program_ / "aside");
        Open(*c.params, children);
        EXPECT_EQ(page_->SetUp("/albums", "a.tjm"), 0);
        EXPECT_EQ(page_->messages(), std::vector<int>{c.message});
        if (c.missingFile) fs::rename(program_ / "aside", program_ / "content" / c.missingFile);
        page_.reset();
        wintest::Pump();
    }
}

// The preview switch as a person meets it: opened with the preview left on or off, then
// clicked with the mouse; the switch shows latched exactly while the preview is on.
TEST_F(ChoicePageTest, ThePreviewSwitchShowsThePreviewStateFromTheStart) {
    struct Case {
        const ChoicePageParams* params;
        int wasOn;
    };
    const Case cases[] = {
        {&CardChoicePage(ChoiceKind::Script), 0},
        {&CardChoicePage(ChoiceKind::Script), 1},
        {&MessengerChoicePage(ChoiceKind::Script), 0},
        {&MessengerChoicePage(ChoiceKind::Script), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params == &CardChoicePage(ChoiceKind::Script) ? "card" : "messenger") +
                     (c.wasOn ? ", left on" : ", left off"));
        owner_.previewWasOn = c.wasOn;
        Open(*c.params);
        ASSERT_EQ(page_->SetUp("/albums/tps", "hello.tps"), 1);
        const int index = page_->GetChildByName("%preview");
        ASSERT_GE(index, 0);
        win::HWND button = page_->GetChildResponseHWND(index);
        win::RECT r{};
        win::GetClientRect(button, &r);
        // The button centre is computed in client coordinates and then converted, because the
        // synthetic mouse input uses the screen.
        win::POINT centre{r.right / 2, r.bottom / 2};
        win::ClientToScreen(button, &centre);
        bool on = c.wasOn != 0;
        // The state is checked twice, as opened and after one real mouse click; the loop stops
        // after the second check.
        for (int click = 0; click <= 1; ++click) {
            SCOPED_TRACE(click ? "after a click" : "as opened");
            EXPECT_EQ(page_->previewOn(), on);
            EXPECT_EQ(page_->IsChildChecked(index), on ? 1 : 0);
            if (click == 1) break;
            win::input::MouseMove(centre.x, centre.y);
            win::input::Click(win::input::Button::Left, centre.x, centre.y);
            wintest::Pump();
            on = !on;
        }
        page_.reset();
        wintest::Pump();
    }
}

// The words "Hear the script" beside the switch flip it as a checkbox's label does: a
// click on them turns the preview on and shows the switch latched, a second one off.
TEST_F(ChoicePageTest, TheWordsBesideThePreviewSwitchFlipIt) {
    for (const ChoicePageParams* params : {&CardChoicePage(ChoiceKind::Script), &MessengerChoicePage(ChoiceKind::Script)}) {
        SCOPED_TRACE(params == &CardChoicePage(ChoiceKind::Script) ? "card" : "messenger");
        owner_.previewWasOn = 0;
        Open(*params);
        ASSERT_EQ(page_->SetUp("/albums/tps", "hello.tps"), 1);
        const int index = page_->GetChildByName("%preview");
        const int label = page_->GetChildByName("#preview");
        ASSERT_GE(index, 0);
        ASSERT_GE(label, 0);
        win::HWND words = page_->GetChildResponseHWND(label);
        ASSERT_NE(words, nullptr);
        win::RECT r{};
        win::GetClientRect(words, &r);
        win::POINT centre{r.right / 2, r.bottom / 2};
        win::ClientToScreen(words, &centre);
        // Two clicks on the words: the first turns the preview on and latches the switch, the
        // second turns both off.
        for (const bool on : {true, false}) {
            SCOPED_TRACE(on ? "first click" : "second click");
            // Two clicks of their own, not a double click.
            std::this_thread::sleep_for(std::chrono::milliseconds(win::GetDoubleClickTime() + 50));
            win::input::MouseMove(centre.x, centre.y);
            win::input::Click(win::input::Button::Left, centre.x, centre.y);
            wintest::Pump();
            EXPECT_EQ(page_->previewOn(), on);
            EXPECT_EQ(page_->IsChildChecked(index), on ? 1 : 0);
        }
        page_.reset();
        wintest::Pump();
    }
}

TEST_F(ChoicePageTest, CommandsAndAlbumCallBacksReachTheOwner) {
    Open(CardChoicePage(ChoiceKind::Model));
    // With "anna.tjm" preselected, choosing is possible at once.
    ASSERT_EQ(page_->SetUp("/albums/people", "anna.tjm"), 1);
    EXPECT_TRUE(page_->CanChoose());
    Click("Launch");
    Click("Edit");
    owner_.createAnswer = 0;  // closed with "exit": nothing is launched
    Click("Create");
    owner_.createAnswer = 9;
    Click("Create");
    Fire(3, "");                    // the album asks the fitting editor for a new model
    Fire(6, "/albums/people/b.tjm");  // a double click chooses
    owner_.accept = 0;
    Click("Ok");                    // refused: the page stays
    page_->OnDialogCancel();        // Esc
    Fire(7, "");                    // the web: the link file opens and the page closes
    // An accepted choice is followed by a Cancelled call, as the double click shows. The Ok
    // refused at accept 0 adds only its Selected call. "Create" answered 0 adds only "create",
    // while answered 9 it also launches type 9 without a path.
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{
                                "launch 0 1 - /albums/people", "launch 0 4 /albums/sel.tjm /albums/people", "create", "create",
                                "launch 0 9 - /albums/people", "launch 0 1 /albums/sel.tjm /albums/people",
                                "selected /albums/people/b.tjm", "cancelled", "selected /albums/sel.tjm", "cancelled",
                                "cancelled"}));
}

TEST_F(ChoicePageTest, TheScriptPageTurnsThePreviewOnAsLeftAndTheOtherKindsHaveNone) {
    // The owner reports the preview as left on, so SetUp calls SetScriptPreview(1) before anything
    // is clicked.
    owner_.previewWasOn = 1;
    Open(CardChoicePage(ChoiceKind::Script));
    ASSERT_EQ(page_->SetUp("/albums/tps", "hello.tps"), 1);
    ASSERT_NE(page_->scriptPreview(), nullptr);
    EXPECT_TRUE(page_->previewOn());
    Click("%preview");
    EXPECT_FALSE(page_->previewOn());
    Click("Launch");
    // The click turns the preview off. Launch on the script page then uses target 1 and type 2
    // with no path.
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{"preview 1", "preview 0", "launch 1 2 - /albums/people"}));
    Click("Cancel");
    EXPECT_EQ(page_->scriptPreview(), nullptr);  // deleted by "Cancel"

    page_.reset();
    wintest::Pump();
    owner_.calls.clear();
    Open(MessengerChoicePage(ChoiceKind::Frame));
    ASSERT_EQ(page_->SetUp("/frames", ""), 1);
    EXPECT_EQ(page_->scriptPreview(), nullptr);
    EXPECT_FALSE(page_->CanChoose());
    Click("ok");
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{"selected /albums/sel.tjm", "cancelled"}));
}

TEST_F(ChoicePageTest, CreateDialogsAnswerTheChosenLaunchType) {
    WriteCreateDialogLayouts();
    struct Case {
        CreateKind kind;
        std::vector<const char*> clicks;
        int answer;
    };
    // Image starts on @1hd and answers 9; DC gives 10, scanner 11, and exit or cancel 0. Message
    // starts on @1new and answers 7; hd gives 8 and DC 10. Clicking @1Type, then @1new, then
    // @1Type again gives 12, so the last choice counts.
    const Case cases[] = {
        {CreateKind::Image, {"ok"}, 9},
        {CreateKind::Image, {"@1DC", "ok"}, 10},
        {CreateKind::Image, {"@1scanner", "ok"}, 11},
        {CreateKind::Image, {"@1scanner", "exit"}, 0},
        {CreateKind::Image, {"@1DC", "cancel"}, 0},
        {CreateKind::Message, {"ok"}, 7},
        {CreateKind::Message, {"@1hd", "ok"}, 8},
        {CreateKind::Message, {"@1DC", "ok"}, 10},
        {CreateKind::Message, {"@1Type", "@1new", "@1Type", "ok"}, 12},
        {CreateKind::Message, {"@1Type", "exit"}, 0},
    };
    Open(CardChoicePage(ChoiceKind::Model));
    for (const Case& c : cases) {
        CCreateDialog dialog(c.kind);
        // The responder runs once the modal dialog shows: it checks the preset buttons, then
        // clicks through the case, and the click that ends the dialog makes Run return.
        win::SetDialogResponder([&](win::HWND) {
            // The preset choice shows pressed, and only it.
            const char* preset = c.kind == CreateKind::Image ? "@1hd" : "@1new";
            for (const CreateChoice& choice : CreateDialogFor(c.kind).choices)
                EXPECT_EQ(dialog.IsChildChecked(dialog.GetChildByName(choice.child)),
                          std::string(choice.child) == preset ? 1 : 0)
                    << choice.child;
            for (const char* name : c.clicks) dialog.ChildClick(dialog.GetChildByName(name), name);
        });
        EXPECT_EQ(dialog.Run(page_.get()), c.answer) << (c.kind == CreateKind::Image ? "image " : "message ") << c.answer;
    }
    // Without its layout the dialog launches nothing.
    fs::remove(program_ / "content" / "5-1.cnt");
    CCreateDialog dialog(CreateKind::Image);
    win::SetDialogResponder(nullptr);
    EXPECT_EQ(dialog.Run(page_.get()), 0);
    // The lookup of choice names ignores case, so "@1TYPE" finds 12. A name that is no choice,
    // such as "ok", gives 0.
    EXPECT_EQ(CreateFunctionOf(CreateDialogFor(CreateKind::Message), "@1TYPE"), 12);
    EXPECT_EQ(CreateFunctionOf(CreateDialogFor(CreateKind::Image), "ok"), 0);
}

// The create-message dialog shows the opener's hand over its children whose name starts
// after "#"; the create-image dialog keeps the arrow.
TEST_F(ChoicePageTest, TheCreateMessageDialogShowsTheHandOverItsButtons) {
    WriteCreateDialogLayouts();
    // A 2 by 2 cursor with its hot spot at (1, 1). Its name lets CursorName tell it apart from the
    // arrow.
    const std::vector<uint8_t> picture = win::EncodeCursorFile(win::Surface(2, 2, 0xFF00FF00u), {1, 1});
    const win::HCURSOR hand =
        reinterpret_cast<win::HCURSOR>(win::CreateIconFromFileBytes(picture, "opener's hand", nullptr));
    ASSERT_NE(hand, nullptr);
    struct Case {
        CreateKind kind;
        const char* child;
        const char* cursor;
    };
    const Case cases[] = {
        {CreateKind::Message, "@1hd", "opener's hand"},
        {CreateKind::Message, "ok", "opener's hand"},
        {CreateKind::Message, "#title", "arrow"},
        {CreateKind::Image, "@1hd", "arrow"},
    };
    Open(CardChoicePage(ChoiceKind::Script));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind == CreateKind::Image ? "image " : "message ") + c.child);
        CCreateDialog dialog(c.kind);
        dialog.SetHandCursor(hand);
        win::SetDialogResponder([&](win::HWND) {
            // The arrow is set before each move, so a hand left over from an earlier case cannot
            // make a case pass.
            win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW));
            dialog.ChildMouseMove(dialog.GetChildByName(c.child), c.child, 0, 1, 1);
            EXPECT_EQ(win::CursorName(win::GetCursor()), c.cursor);
            // "exit" ends the dialog, so every case's Run returns 0.
            dialog.ChildClick(dialog.GetChildByName("exit"), "exit");
        });
        EXPECT_EQ(dialog.Run(page_.get()), 0);
    }
    // The arrow is made current again before the hand is destroyed, so the destroyed cursor is not
    // the one shown.
    win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW));
    win::DestroyCursor(hand);
}

TEST_F(ChoicePageTest, ThePreviewPageShowsThePageAndRemovesItOnOk) {
    // The browser stand-in: the ".htm" handler is a program that does nothing.
    SetDefault(".htm", "QvTest.Page");
    SetDefault("QvTest.Page\\shell\\open\\command", "/bin/true %1");
    const std::string page = folder.file("temp.htm");
    folder.WriteText("temp.htm", "<html></html>");
    // The page runs once with a Card child and once without one; without it, SetUp returns 0 and
    // creates no view.
    for (bool withCard : {true, false}) {
        std::vector<panel::CNTCHILDREC> records = {paneltest::Rec("Ok", 2, 2, 6, 6), paneltest::Rec("Close", 10, 2, 6, 6),
                                                   paneltest::Rec("#head", 20, 2, 6, 6)};
        if (withCard) records.push_back(paneltest::Rec("Card", 20, 20, 40, 30));
        folder.WriteCnt("1-4.cnt", paneltest::ContentWith(records));
        int closed = 0;
        CPreviewPage preview([&] { ++closed; });
        ASSERT_TRUE(preview.Create(nullptr, 10, 10, win::WS_POPUP | win::WS_VISIBLE, folder.path().c_str(), "1-4.cnt",
                                   folder.path().c_str(), "bmp", 0));
        if (!withCard) {
            EXPECT_EQ(preview.SetUp(page), 0);
            EXPECT_EQ(preview.view(), nullptr);
            continue;
        }
        ASSERT_EQ(preview.SetUp(page), 1);
        ASSERT_NE(preview.view(), nullptr);
        EXPECT_EQ(preview.view()->page(), page);
        win::RECT card{}, view{};
        win::GetWindowRect(preview.GetChildResponseHWND(preview.GetChildByName("Card")), &card);
        win::GetWindowRect(preview.view()->Window(), &view);
        // The view covers the Card child's rectangle grown by 2 on each side.
        EXPECT_EQ(view.left, card.left - 2);
        EXPECT_EQ(view.top, card.top - 2);
        EXPECT_EQ(view.right, card.right + 2);
        EXPECT_EQ(view.bottom, card.bottom + 2);
        // Esc runs the close call-back once, removes the view and deletes the page file.
        preview.OnDialogCancel();  // Esc acts as "Ok"
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(preview.view(), nullptr);
        EXPECT_FALSE(fs::exists(page));
    }
}

}  // namespace
