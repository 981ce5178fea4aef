// The stand-in create pages with a mocked host: their shipped layouts load, every button
// asks for its launch with the right function and files, a refused launch is reported,
// and an editor's save becomes the remembered last model or script.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/tests/MockHost.h"
#include "mainapp/editors/pages/CreateTJMPage.h"
#include "mainapp/editors/pages/CreateTPSPage.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Presenter.h"
#include "platform/win/headless/HeadlessPresenter.h"

using namespace platform::win;
using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;

namespace {

// The launch the host was last asked for, with null file pointers recorded as "(null)", so table
// rows can compare it whole with ==.
struct Request {
    char editor = '-';  // D fitting, E script, W web
    int function = -1;
    std::string model, script, import;
    bool operator==(const Request&) const = default;
};
// Lets gtest print a differing Request as one readable line.
std::ostream& operator<<(std::ostream& o, const Request& r) {
    return o << r.editor << r.function << " model=" << r.model << " script=" << r.script << " import=" << r.import;
}

// Keeps the page code under test but returns a fixed path instead of opening a file dialog, and
// collects failures instead of showing a message box, so no user is needed.
template <class Base>
class TestPage : public Base {
public:
    std::vector<std::string> failures;

protected:
    std::string ChooseFile(createpages::LaunchButton::File) override { return "/picked/file"; }
    void ReportFailure(const char* child) override { failures.push_back(child); }
};

class CreatePages : public ::testing::Test {
protected:
    // Points the data root at a private temp folder and uses an 800x600 headless presenter. The
    // module path is built from QV_BUILD_DIR so the shipped layouts under share/talkinghead/ are
    // the ones loaded.
    void SetUp() override {
        ASSERT_TRUE(tmp.Create("create-pages-", {}, nullptr));
        platform::io::SetDataRoot(tmp.path());
        SetPresenter(std::make_unique<HeadlessPresenter>(800, 600));
        const char* build = std::getenv("QV_BUILD_DIR");
        std::snprintf(CQVZOProcBase::m_tszModulePath, kQVZOPathSize, "%s/share/talkinghead/", build ? build : ".");
        // FinalDeconstructor runs here and again in TearDown, so the class-wide state the pages
        // share starts each test the same.
        CQVZOProcBase::FinalDeconstructor();
        lastModel = tmp.file("face.tjm");
        lastScript = tmp.file("hi.tps");
        // The remembered last model and script are real files in the temp folder.
        std::ofstream(lastModel) << "m";
        std::ofstream(lastScript) << "s";
        CQVZOProcBase::SetDocumentPath(QVZODOC_LAST_MODEL_FILE, lastModel.data());
        CQVZOProcBase::SetDocumentPath(QVZODOC_LAST_SCRIPT_FILE, lastScript.data());
        // Makes one host handler per editor letter. It stores the request in `seen` and the
        // category apart in `seenCategory`, so table rows need not name categories. The web editor
        // always answers 0, and the others answer `answer`.
        auto record = [this](char editor) {
            return [this, editor](QVZOLAUNCHINFO* info, int) {
                auto text = [](const char* s) { return s ? std::string(s) : std::string("(null)"); };
                seen = {editor, info->nFunction, text(info->lpszModel), text(info->lpszScript), text(info->lpszImport)};
                seenCategory = text(info->lpszCategory);
                return editor == 'W' ? 0 : answer;
            };
        };
        // NiceMock keeps the host's other, unexpected calls silent.
        ON_CALL(host, iLaunchDovazoz(_, _)).WillByDefault(Invoke(record('D')));
        ON_CALL(host, iLaunchExpression(_, _)).WillByDefault(Invoke(record('E')));
        ON_CALL(host, iLaunchWeb(_, _)).WillByDefault(Invoke(record('W')));
    }
    void TearDown() override {
        CQVZOProcBase::FinalDeconstructor();
        CQVZOProcBase::m_tszModulePath[0] = 0;
        SetPresenter(nullptr);
        platform::io::SetDataRoot({});
    }
    template <class Page>
    void Start(Page& page) {
        // The host pointer must be set before InitProc and StartProc, since launches and document
        // paths go through it.
        page.m_pHost = &host;
        ASSERT_EQ(page.InitProc(), 1);
        // lastErrorDetail explains why a layout failed to load.
        ASSERT_EQ(page.StartProc(), 1) << page.lastErrorDetail();
    }
    platform::io::PrivateTempDir tmp;
    std::string lastModel, lastScript;
    NiceMock<frameworktest::MockHost> host;
    Request seen;
    std::string seenCategory;
    // Set to 0 by a test to make the fitting and script launches refused.
    int answer = 1;
};

// Each page fills the main window as the main page does (no strip left unpainted below it)
// and says in its head strip what it is for.
TEST_F(CreatePages, FillTheMainWindowAndNameThemselves) {
    TestPage<CCreateTJMMainCnt> tjm;
    TestPage<CCreateTPSMainCnt> tps;
    Start(tjm);
    Start(tps);
    // Both pages are checked by the same loop through their common base.
    for (CQVZOProcBase* page : {static_cast<CQVZOProcBase*>(&tjm), static_cast<CQVZOProcBase*>(&tps)}) {
        SCOPED_TRACE(page == &tjm ? "tjmpage" : "tpspage");
        const Surface* back = BitmapSurface(page->m_background);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->width(), 640);
        EXPECT_EQ(back->height(), 480) << "the main window's height";
        const panel::CNTCHILD* head = page->GetChild(page->GetChildByName("#HEAD"));
        ASSERT_NE(head, nullptr);
        // Words in the strip: pixels of another colour than its fill, left of the buttons.
        const uint32_t fill = back->at(head->image.x + 4, head->image.y + head->image.cy / 2) & 0xFFFFFF;
        int ink = 0;
        // Pixels 2 px inside the strip's top and bottom, up to x=430, that differ from the fill
        // are counted as text; more than 100 means the head text was drawn.
        for (int y = head->image.y + 2; y < head->image.y + head->image.cy - 2; ++y)
            for (int x = head->image.x + 4; x < 430; ++x) ink += (back->at(x, y) & 0xFFFFFF) != fill;
        EXPECT_GT(ink, 100);
    }
    // The windows are closed while the pages still exist.
    tjm.Close();
    tps.Close();
}

// One row per button: "last" in model or script is replaced by the remembered path, "(null)" means
// the pointer stays null, and `reported` says whether the click must end in ReportFailure.
struct ButtonCase {
    bool scriptPage;
    const char* child;
    char editor;
    int function;
    const char* model;   // "last", "(null)"
    const char* script;  // "last", "(null)"
    const char* import;
    bool reported;
};

class Buttons : public CreatePages, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(Buttons, AskTheHostForTheirLaunch) {
    const ButtonCase& c = GetParam();
    TestPage<CCreateTJMMainCnt> tjm;
    TestPage<CCreateTPSMainCnt> tps;
    // The failures of whichever page the row is about.
    std::vector<std::string>* failures = c.scriptPage ? &tps.failures : &tjm.failures;
    CQVZOProcBase& page = c.scriptPage ? static_cast<CQVZOProcBase&>(tps) : tjm;
    if (c.scriptPage) Start(tps);
    else Start(tjm);
    const int index = page.GetChildByName(c.child);
    ASSERT_GE(index, 0) << c.child;
    // A click on a table button answers 1 even for a refused launch.
    EXPECT_EQ(page.ChildClick(index, c.child), 1);
    // Turns "last" into the remembered path and leaves "(null)" or a real path as it is.
    auto file = [this](const char* s, const std::string& last) { return std::string(s) == "last" ? last : s; };
    EXPECT_EQ(seen, (Request{c.editor, c.function, file(c.model, lastModel), file(c.script, lastScript), c.import}));
    EXPECT_EQ(*failures, c.reported ? std::vector<std::string>{c.child} : std::vector<std::string>{});
    page.Close();
}

// NEWMODEL, CAMERA and SCANNER on the model page expect no model, since File::None clears it for
// the fitting editor; every script-page row keeps the last model. Only WEB is reported, because
// the web handler answers 0. The name generator prefixes the page, so the two CAMERA rows get
// distinct names.
INSTANTIATE_TEST_SUITE_P(
    Table, Buttons,
    ::testing::Values(ButtonCase{false, "NEWMODEL", 'D', 1, "(null)", "(null)", "(null)", false},
                      ButtonCase{false, "OPENMODEL", 'D', 3, "last", "(null)", "(null)", false},
                      ButtonCase{false, "PICTURE", 'D', 8, "last", "(null)", "/picked/file", false},
                      ButtonCase{false, "CAMERA", 'D', 10, "(null)", "(null)", "(null)", false},
                      ButtonCase{false, "SCANNER", 'D', 11, "(null)", "(null)", "(null)", false},
                      ButtonCase{true, "NEWSCRIPT", 'E', 2, "last", "(null)", "(null)", false},
                      ButtonCase{true, "OPENTPS", 'E', 4, "last", "last", "(null)", false},
                      ButtonCase{true, "RECORD", 'E', 6, "last", "(null)", "(null)", false},
                      ButtonCase{true, "WAVE", 'E', 7, "last", "(null)", "/picked/file", false},
                      ButtonCase{true, "TEXT", 'E', 9, "last", "(null)", "(null)", false},
                      ButtonCase{true, "CAMERA", 'E', 10, "last", "(null)", "(null)", false},
                      ButtonCase{true, "WEB", 'W', 0, "last", "(null)", "(null)", true}),
    [](const auto& info) { return std::string(info.param.scriptPage ? "script_" : "model_") + info.param.child; });

TEST_F(CreatePages, ARefusedLaunchIsReportedAndHomeGoesBack) {
    TestPage<CCreateTJMMainCnt> page;
    Start(page);
    // m_nCloseChild and m_nHelpChild at 0 or more show the layout has the children every page is
    // expected to carry.
    EXPECT_GE(page.m_nCloseChild, 0);  // the standard children are there
    EXPECT_GE(page.m_nHelpChild, 0);
    // The next fitting launch is refused, so NEWMODEL must be reported.
    answer = 0;
    EXPECT_EQ(page.ChildClick(page.GetChildByName("NEWMODEL"), "NEWMODEL"), 1);
    EXPECT_EQ(page.failures, std::vector<std::string>{"NEWMODEL"});
    // The expectation is set before the click so the single call to procedure 0 is counted.
    EXPECT_CALL(host, iGotoProcedure(0)).Times(1);
    page.ChildClick(page.GetChildByName("HOME"), "HOME");
    EXPECT_EQ(page.LeaveProc(), 1);
    page.DeactiveProc();
    // DeactiveProc closes the window and clears m_hwnd.
    EXPECT_EQ(page.m_hwnd, nullptr);
}

// A model made from the create-model page goes into the model album's category that the
// card and messenger pages open (the one of the last model, else the first), so that they
// offer it; the script editor is given no category.
TEST_F(CreatePages, ANewModelGoesIntoTheModelAlbumWhereThePagesOpenIt) {
    namespace fs = std::filesystem;
    // The model album is built under the temp Data folder's "tjm", with categories "Faces" and
    // "Mine" and one model in "Mine".
    const fs::path root = fs::path(platform::io::UserFolder(platform::io::UserFolderKind::Data)) / "tjm";
    for (const char* category : {"Faces", "Mine"}) fs::create_directories(root / category);
    const std::string inMine = (root / "Mine" / "old.tjm").string();
    std::ofstream(inMine) << "m";
    // Each case: the button clicked, the last model remembered before it, and the category folder
    // the fitting editor must get.
    struct {
        const char* child;
        std::string last;
        std::string category;
    } cases[] = {
        {"PICTURE", inMine, (root / "Mine").string()},
        {"NEWMODEL", inMine, (root / "Mine").string()},
        {"PICTURE", lastModel, (root / "Faces").string()},  // the last model is outside the album
        {"CAMERA", "", (root / "Faces").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.child) + " after " + c.last);
        // SetDocumentPath takes a char*, hence the const_cast; an empty path leaves no last model.
        CQVZOProcBase::SetDocumentPath(QVZODOC_LAST_MODEL_FILE, const_cast<char*>(c.last.c_str()));
        // A fresh page per case, so nothing from the previous click carries over.
        TestPage<CCreateTJMMainCnt> page;
        Start(page);
        // Cleared so a launch that never reaches the host is seen as a wrong category.
        seenCategory.clear();
        page.ChildClick(page.GetChildByName(c.child), c.child);
        EXPECT_EQ(seenCategory, c.category);
        page.Close();
    }
    TestPage<CCreateTPSMainCnt> scripts;
    Start(scripts);
    scripts.ChildClick(scripts.GetChildByName("TEXT"), "TEXT");
    // The script page gives no category, so the recorded value is "(null)".
    EXPECT_EQ(seenCategory, "(null)");
    scripts.Close();
}

TEST_F(CreatePages, AnEditorsSaveBecomesTheLastModelOrScript) {
    TestPage<CCreateTPSMainCnt> page;
    Start(page);
    // Kind 0 sets the last model and kind 1 the last script. Kind 3 is ignored, so neither
    // remembered path changes.
    page.OnRefresh(0, "/models", "new.tjm");
    page.OnRefresh(1, "D:\\Scripts", "hi.tps");
    page.OnRefresh(3, "/x", "ignored.tps");
    EXPECT_STREQ(CQVZOProcBase::m_ptszDocPath[QVZODOC_LAST_MODEL_FILE], "/models/new.tjm");
    // The backslash folder is kept and joined with '/'.
    EXPECT_STREQ(CQVZOProcBase::m_ptszDocPath[QVZODOC_LAST_SCRIPT_FILE], "D:\\Scripts/hi.tps");
    page.DestroyProc();
}

}  // namespace
