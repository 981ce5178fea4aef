// The file manager page against stand-in windows and a recording host: its start and the
// tab it chooses, import, save a copy and export as the user sees them, the selection
// call-backs and the play buttons, the editor requests and the hand-over to other pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/CommunicationInfo.h"
#include "modules/filemanager/CAlbumMgrMainCnt.h"
#include "modules/filemanager/main/MgrTables.h"
#include "modules/filemanager/tests/FakeMgrParts.h"
#include "panel/extras/ComboExControl.h"
#include "panel/tests/PanelFixture.h"

using namespace filemanager;
using mgrtest::FakeMgrParts;
namespace fs = std::filesystem;

namespace {

using Log = std::vector<std::string>;
using A = OverwriteAnswer;

// Writes the text byte for byte and replaces any earlier content. The temporary stream closes at
// the end of the statement, so the file is complete before the next line reads it or the page
// copies it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Returns the whole file as bytes. A file that cannot be opened gives an empty string rather than
// an exception, so a comparison against expected contents simply fails.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True only for a log line equal to the whole text, so "refresh 0" does not match a longer line
// that starts with it.
bool Has(const Log& log, const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); }

// SetDocumentPath takes a writable C string, so the path is copied into a NUL-terminated buffer
// that lives through the call. These tests pass an empty path to leave a kind with nothing
// remembered.
void Remember(QVZODOCTYPE kind, const std::string& path) {
    std::vector<char> b(path.begin(), path.end());
    b.push_back(0);
    CQVZOProcBase::SetDocumentPath(kind, b.data());
}

// Each test gets a fresh program folder, an album tree and a page that has passed InitProc. log_
// collects, in order, what the host and the parts record, and the tests compare it line by line.
class MgrPageTest : public paneltest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // The module path points at this folder with a trailing slash, so a path the page builds
        // from it lands here, as program_ + "default.tjm" does in the deselect test.
        program_ = folder.path() + "/program/";
        fs::create_directories(program_);
        std::snprintf(CQVZOProcBase::m_tszModulePath, sizeof CQVZOProcBase::m_tszModulePath, "%s", program_.c_str());
        // Remembered paths are cleared for every kind before each test, so a file remembered by
        // one test cannot choose the tab or the selection of another.
        for (int kind = 0; kind < QVZODOC_COUNT; ++kind) Remember(QVZODOCTYPE(kind), "");
        albums_ = folder.path() + "/albums";
        // Each album has one category holding one file: model_ in tjm/people and script_ in
        // tps/hello.
        fs::create_directories(albums_ + "/tjm/people");
        fs::create_directories(albums_ + "/tps/hello");
        model_ = albums_ + "/tjm/people/ann.tjm";
        script_ = albums_ + "/tps/hello/hi.tps";
        Write(model_, "model bytes");
        Write(script_, "script bytes");
        // The page gets its parts through this factory. The failure cases set prepare_ after
        // InitProc and still see Start fail, so parts are built at start. That is why fake_ is
        // re-pointed on every build and why prepare_ can shape the parts before the page takes
        // them.
        page_ = std::make_unique<CAlbumMgrMainCnt>([this](CAlbumMgrMainCnt&) {
            auto parts = std::make_unique<FakeMgrParts>(&log_);
            if (prepare_) prepare_(*parts);
            fake_ = parts.get();
            return parts;
        });
        // The host is set before InitProc so anything the page reports during it reaches the
        // recording host.
        page_->m_pHost = &host_;
        ASSERT_EQ(page_->InitProc(), 1);
    }
    void TearDown() override {
        // The page is destroyed before the remembered paths are reset and before the panel fixture
        // tears down.
        page_.reset();
        for (int kind = 0; kind < QVZODOC_COUNT; ++kind) Remember(QVZODOCTYPE(kind), "");
        PanelTest::TearDown();
    }

    int Start() {
        // StartProc answers 1 when the page came up and 0 when a part failed to build, as the
        // failure cases check.
        const int answer = page_->StartProc();
        return answer;
    }
    // Started with both files selected in their albums; the log then starts empty.
    void StartWithBoth() {
        ASSERT_EQ(Start(), 1);
        page_->OnSelectTJMFile((albums_ + "/tjm/people").c_str(), model_.c_str());
        page_->OnSelectTPSFile((albums_ + "/tps/hello").c_str(), script_.c_str());
        log_.clear();
    }
    // A logged request with MODEL and SCRIPT standing for the test's files.
    std::string Fill(std::string line) const {
        // The first occurrence of each token is replaced. For example "expression MODEL SCRIPT -
        // /c 4 1" becomes "expression " + model_ + " " + script_ + " - /c 4 1". A line without a
        // token comes back unchanged.
        for (const auto& [token, path] : {std::pair{std::string("MODEL"), model_}, std::pair{std::string("SCRIPT"), script_}})
            if (const size_t at = line.find(token); at != std::string::npos) line.replace(at, token.size(), path);
        return line;
    }
    // An empty category prints as "-", the way empty fields of a logged web request appear, e.g.
    // "web - - - - 0 1".
    std::string Category() const { return page_->category().empty() ? "-" : page_->category(); }

    // One ordered record shared by host_ and every FakeMgrParts, so the order of lines across both
    // can be asserted.
    Log log_;
    mgrtest::RecordingHost host_{&log_};
    // Runs on each newly built FakeMgrParts before the page receives it. When empty, the parts
    // keep their defaults.
    std::function<void(FakeMgrParts&)> prepare_;
    // Not owning: the page owns the parts, and this points at the ones built last. It is valid
    // only until the next start or until the page is replaced.
    FakeMgrParts* fake_ = nullptr;
    std::unique_ptr<CAlbumMgrMainCnt> page_;
    std::string program_, albums_, model_, script_;
};

// ---- start -------------------------------------------------------------------------------------------

TEST_F(MgrPageTest, StartBuildsInOrderAndDisablesWhatNeedsASelection) {
    ASSERT_EQ(Start(), 1);
    // Start builds the panel, the preview, the albums and the tabs in that order. Only afterwards
    // does it turn off the edit, play and web controls that need a selection.
    const Log expected = {"panel", "preview", "press @2Pal", "albums model", "tabs model", "edit 0 off", "edit 1 off",
                          "disable pause", "disable stop", "disable play", "web 0 off", "web 1 off"};
    EXPECT_EQ(log_, expected);
    // With no combo choice made the media type is 4, the first entry of kExportChoices, and the
    // hand-over code -1 means none is pending.
    EXPECT_EQ(page_->mediaType(), 4);
    EXPECT_EQ(page_->handOverCode(), -1);
    EXPECT_FALSE(page_->modelSelected() || page_->scriptSelected());
}

TEST_F(MgrPageTest, FatalFailuresGoThroughErrorExitButAMissingPlayerDoesNot) {
    // Each case lets one part fail to build. A missing panel or missing tabs go through the error
    // exit with T11014. A missing preview player also makes Start answer 0, but without that exit.
    const struct {
        const char* name;
        bool panel, preview, tabs;
        bool errorExit;
    } cases[] = {
        {"panel", false, true, true, true},
        {"tabs", true, true, false, true},
        {"player", true, false, true, false},
    };
    for (const auto& c : cases) {
        log_.clear();
        // The lambda captures the case by reference; it is called only while parts are built
        // inside this case's Start, when c is still alive.
        prepare_ = [&](FakeMgrParts& p) {
            p.panelBuilds = c.panel;
            p.previewBuilds = c.preview;
            p.tabsBuild = c.tabs;
        };
        EXPECT_EQ(Start(), 0) << c.name;
        EXPECT_EQ(Has(log_, "error exit T11014 0"), c.errorExit) << c.name;
    }
}

TEST_F(MgrPageTest, StartUpTabFollowsRememberedFilesUnlessABroadcastChose) {
    const struct {
        const char* name;
        bool model, script;
        int broadcast;  // -1 none, 0 with a model, 1 with a script only
        bool modelTab;
        bool play;
    } cases[] = {
        {"nothing", false, false, -1, true, false},
        {"model", true, false, -1, true, false},
        {"script", false, true, -1, false, false},
        {"both_script_wins", true, true, -1, false, true},
        {"broadcast_model", true, true, 0, true, true},
        {"broadcast_script", true, false, 1, false, false},
    };
    // A new page per case keeps fromOutside and the tab chosen in the last case from carrying
    // over. The remembered paths are set after InitProc and before Start, and Start is where they
    // take effect.
    for (const auto& c : cases) {
        page_ = std::make_unique<CAlbumMgrMainCnt>([this](CAlbumMgrMainCnt&) {
            auto parts = std::make_unique<FakeMgrParts>(&log_);
            fake_ = parts.get();
            return parts;
        });
        page_->m_pHost = &host_;
        page_->InitProc();
        Remember(QVZODOC_LAST_MODEL_FILE, c.model ? model_ : "");
        Remember(QVZODOC_LAST_SCRIPT_FILE, c.script ? script_ : "");
        if (c.broadcast >= 0) {
            // m and s must outlive OnCommunication because info holds pointers into their buffers.
            // Broadcast 1 sends an empty model, which gives the script tab even though a model is
            // remembered.
            std::string m = c.broadcast == 0 ? model_ : "", s = script_;
            CommunicationInfo info;
            info.nCode = 1;
            info.lpszModel = m.data();
            info.lpszScript = s.data();
            page_->OnCommunication(&info);
        }
        // The log is cleared after the broadcast so only Start's lines are checked. For example,
        // in "both_script_wins" both files are remembered and nothing is broadcast, so the script
        // tab shows, both files load and play is enabled.
        log_.clear();
        ASSERT_EQ(Start(), 1) << c.name;
        EXPECT_EQ(page_->modelTab(), c.modelTab) << c.name;
        EXPECT_TRUE(Has(log_, c.modelTab ? "albums model" : "albums script")) << c.name;
        EXPECT_EQ(Has(log_, "preselect 0 " + albums_ + "/tjm/people ann.tjm"), c.model) << c.name;
        EXPECT_EQ(Has(log_, "load tjm " + model_), c.model) << c.name;
        EXPECT_EQ(Has(log_, "load tps " + script_), c.script) << c.name;
        EXPECT_EQ(Has(log_, "enable play"), c.play) << c.name;
        EXPECT_EQ(page_->fromOutside(), c.broadcast >= 0) << c.name;
    }
}

TEST_F(MgrPageTest, AnyBroadcastCodeChoosesTheTab) {
    // Whatever nCode holds, a broadcast with an empty model chooses the script tab and marks the
    // page as opened from outside.
    for (int code : {0, 1, 7}) {
        std::string m, s = script_;
        CommunicationInfo info;
        info.nCode = code;
        info.lpszModel = m.data();
        info.lpszScript = s.data();
        page_->OnCommunication(&info);
        EXPECT_FALSE(page_->modelTab()) << code;
        EXPECT_TRUE(page_->fromOutside());
    }
    CommunicationInfo empty;
    // After DeactiveProc, a default-constructed info leaves the model tab chosen.
    page_->DeactiveProc();
    page_->OnCommunication(&empty);
    EXPECT_TRUE(page_->modelTab());
}

// ---- import -------------------------------------------------------------------------------------------

TEST_F(MgrPageTest, ImportCopiesIntoTheCategoryAndRefreshesBothAlbums) {
    const struct {
        const char* name;
        std::string category;  // relative to the albums; "" none
        std::vector<A> answers;
        bool existing;
        bool refreshed;
        std::string message;  // "" none
        bool bCopied;
    } cases[] = {
        {"fresh", "tjm/people", {}, false, true, "", true},
        {"yes_all", "tjm/people", {A::YesAll}, true, true, "", true},
        {"cancel", "tjm/people", {A::Cancel}, true, false, "", false},
        {"closed", "tjm/people", {A::Closed}, true, true, "", false},
        {"no_category", "", {}, false, false, "T11023", false},
    };
    const std::string from = folder.path() + "/import";
    fs::create_directories(from);
    Write(from + "/a.tjm", "A");
    Write(from + "/b.tjm", "B");
    for (const auto& c : cases) {
        StartWithBoth();
        // Copies left by an earlier case are removed so each case starts with only what c.existing
        // puts there.
        fs::remove(albums_ + "/tjm/people/a.tjm");
        fs::remove(albums_ + "/tjm/people/b.tjm");
        if (c.existing) Write(albums_ + "/tjm/people/b.tjm", "old");
        // An empty model category makes the import answer T11023 and refresh neither album.
        fake_->categories[kModelAlbum] = c.category.empty() ? "" : albums_ + "/" + c.category;
        fake_->chosenFiles = {from + "/a.tjm", from + "/b.tjm"};
        fake_->overwriteAnswers.assign(c.answers.begin(), c.answers.end());
        page_->Command(kCmdInsert);
        EXPECT_TRUE(Has(log_, "stop")) << c.name;
        EXPECT_TRUE(Has(log_, "open T11001")) << c.name;
        EXPECT_EQ(Has(log_, "refresh 0") && Has(log_, "refresh 1"), c.refreshed) << c.name;
        EXPECT_EQ(fake_->messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
            << c.name;
        if (!c.category.empty()) {
            EXPECT_EQ(Read(albums_ + "/tjm/people/a.tjm"), "A") << c.name;
            EXPECT_EQ(Read(albums_ + "/tjm/people/b.tjm"), c.bCopied ? "B" : c.existing ? "old" : "") << c.name;
        }
        if (c.existing) {
            // Only the existing b.tjm raises a question, exactly one per case, with the text as
            // the page formats it.
            ASSERT_EQ(fake_->questions.size(), 1u) << c.name;
            EXPECT_EQ(fake_->questions[0], "'b.tjm' exists %d; overwrite?");
        }
    }
    // The folder of the chosen files is where the next import starts.
    StartWithBoth();
    fake_->dialogOk = false;
    page_->Command(kCmdInsert);
    EXPECT_EQ(fake_->dialogFolders.back(), from);
}

TEST_F(MgrPageTest, ImportOnTheScriptTabReportsReadOnlyTargetsAndCopiesTheRest) {
    StartWithBoth();
    page_->Command(kCmdScriptTab);
    const std::string from = folder.path() + "/voices";
    fs::create_directories(from);
    for (const char* n : {"x.tps", "y.tps", "z.tps"}) Write(from + "/" + n, n);
    Write(albums_ + "/tps/hello/y.tps", "locked");
    // Owner-read permission makes the copy over y.tps fail even after YesAll. It is reported under
    // T11022 with its name, while x.tps and z.tps are still copied.
    fs::permissions(albums_ + "/tps/hello/y.tps", fs::perms::owner_read);
    fake_->categories[kScriptAlbum] = albums_ + "/tps/hello";
    // script_ is chosen as well: importing a file onto itself must leave its bytes intact and add
    // no message.
    fake_->chosenFiles = {from + "/x.tps", from + "/y.tps", from + "/z.tps", script_};
    fake_->overwriteAnswers = {A::YesAll};
    page_->Command(kCmdInsert);
    EXPECT_TRUE(Has(log_, "open T11000"));
    ASSERT_EQ(fake_->messages.size(), 1u);
    // rfind(prefix, 0) == 0 checks that the message starts with the prefix. The failure text after
    // "y.tps: " is not checked.
    EXPECT_EQ(fake_->messages[0].rfind("T11022\ny.tps: ", 0), 0u) << fake_->messages[0];
    EXPECT_EQ(Read(albums_ + "/tps/hello/x.tps"), "x.tps");
    EXPECT_EQ(Read(albums_ + "/tps/hello/y.tps"), "locked");
    EXPECT_EQ(Read(albums_ + "/tps/hello/z.tps"), "z.tps");
    EXPECT_EQ(Read(script_), "script bytes");  // imported onto itself
    EXPECT_TRUE(Has(log_, "refresh 0") && Has(log_, "refresh 1"));
}

// A file that is not of the tab's kind (a movie on the script tab) is refused with a message
// naming it; the others go in.
TEST_F(MgrPageTest, ImportRefusesFilesThatAreNotOfTheTabsKind) {
    StartWithBoth();
    page_->Command(kCmdScriptTab);
    const std::string from = folder.path() + "/mixed";
    fs::create_directories(from);
    Write(from + "/clip.avi", "RIFF movie");
    Write(from + "/new-one.tps", "script");
    fake_->categories[kScriptAlbum] = albums_ + "/tps/hello";
    fake_->chosenFiles = {from + "/clip.avi", from + "/new-one.tps"};
    page_->Command(kCmdInsert);
    ASSERT_EQ(fake_->messages.size(), 1u);
    // The refusal names the file and shares the T11022 heading with copy failures. The accepted
    // script is still copied.
    EXPECT_EQ(fake_->messages[0].rfind("T11022\nclip.avi: not a file of this album", 0), 0u) << fake_->messages[0];
    EXPECT_FALSE(fs::exists(albums_ + "/tps/hello/clip.avi"));
    EXPECT_EQ(Read(albums_ + "/tps/hello/new-one.tps"), "script");
}

// ---- save a copy --------------------------------------------------------------------------------------

TEST_F(MgrPageTest, SaveACopyAddsTheExtensionOfTheTab) {
    const struct {
        bool scriptTab;
        const char* typed;
        const char* saved;
    } cases[] = {
        {false, "name", "name.tjm"},
        {false, "name.TJM", "name.TJM"},
        {false, "name.tjm.bak", "name.tjm.bak.tjm"},
        {true, "voice", "voice.tps"},
        {true, "voice.Tps", "voice.Tps"},
    };
    const std::string out = folder.path() + "/copies";
    fs::create_directories(out);
    for (const auto& c : cases) {
        StartWithBoth();
        if (c.scriptTab) page_->Command(kCmdScriptTab);
        fake_->chosenFile = out + "/" + c.typed;
        page_->Command(kCmdSave);
        EXPECT_TRUE(Has(log_, c.scriptTab ? "save T11000" : "save T11001")) << c.typed;
        EXPECT_EQ(Read(out + "/" + c.saved), c.scriptTab ? "script bytes" : "model bytes") << c.typed;
        EXPECT_TRUE(fake_->messages.empty()) << c.typed;
    }
    // As with import, the next save dialog opens in the folder of the copy saved last.
    StartWithBoth();
    fake_->dialogOk = false;
    page_->Command(kCmdSave);
    EXPECT_EQ(fake_->dialogFolders.back(), out);
}

// A name typed without its extension names another file once the extension is added: an
// existing file of that final name is replaced only when the user says so.
TEST_F(MgrPageTest, SaveACopyAsksBeforeReplacingTheNameWithItsExtension) {
    const struct {
        bool scriptTab;
        const char* typed;
        const char* existing;  // the file already there
        std::deque<OverwriteAnswer> answers;
        bool asked, replaced;
    } cases[] = {
        {false, "kept", "kept.tjm", {OverwriteAnswer::No}, true, false},
        {false, "kept", "kept.tjm", {OverwriteAnswer::Cancel}, true, false},
        {true, "kept", "kept.tps", {}, true, false},  // the question closed
        {false, "kept", "kept.tjm", {OverwriteAnswer::Yes}, true, true},
        {true, "kept", "kept.tps", {OverwriteAnswer::YesAll}, true, true},
        {false, "kept.tjm", "kept.tjm", {}, false, true},  // the dialog asked about this name
        {false, "kept", "kept", {}, false, true},          // the bare name is another file
    };
    const std::string out = folder.path() + "/existing";
    for (const auto& c : cases) {
        fs::remove_all(out);
        fs::create_directories(out);
        Write(out + "/" + c.existing, "earlier bytes");
        StartWithBoth();
        // The tab is set explicitly because the tab picked at start depends on what is remembered.
        page_->Command(c.scriptTab ? kCmdScriptTab : kCmdModelTab);
        fake_->chosenFile = out + "/" + c.typed;
        // With no answer queued the question ends closed and the existing file is kept, as in the
        // "kept.tps" case.
        fake_->overwriteAnswers = c.answers;
        fake_->questions.clear();
        page_->Command(kCmdSave);
        // The expected target adds the extension only when the typed name has no dot. So "kept"
        // saves as kept.tjm or kept.tps, and "kept.tjm" stays as typed.
        const std::string saved = out + "/" + c.typed + (std::string(c.typed).find('.') == std::string::npos
                                                              ? (c.scriptTab ? ".tps" : ".tjm")
                                                              : "");
        EXPECT_EQ(fake_->questions.size(), c.asked ? 1u : 0u) << c.typed;
        if (c.asked && !fake_->questions.empty()) {
            EXPECT_NE(fake_->questions[0].find(c.existing), std::string::npos) << fake_->questions[0];
        }
        const std::string expected = c.replaced ? (c.scriptTab ? "script bytes" : "model bytes") : "earlier bytes";
        EXPECT_EQ(Read(saved), expected) << c.typed << ::testing::PrintToString(fake_->messages);
        // When the target is another file, as for the bare "kept", the existing file must stay
        // untouched. There a new kept.tjm is written without a question.
        if (saved != out + "/" + c.existing) {
            EXPECT_EQ(Read(out + "/" + c.existing), "earlier bytes");
        }
    }
}

TEST_F(MgrPageTest, SaveACopyWithoutASelectionOnThatTabSays11019) {
    ASSERT_EQ(Start(), 1);
    // With nothing remembered, Start shows the model tab, so a selected script alone does not let
    // save go ahead.
    page_->OnSelectTPSFile("/c", script_.c_str());  // a script, but the model tab shows
    page_->Command(kCmdSave);
    EXPECT_EQ(fake_->messages, std::vector<std::string>{"T11019"});
    EXPECT_FALSE(Has(log_, "save T11001"));
}

TEST_F(MgrPageTest, SaveACopyOntoItsSourceLeavesItIntact) {
    StartWithBoth();
    // Choosing the selected model itself as the target must leave its bytes unchanged and raise no
    // message.
    fake_->chosenFile = model_;
    page_->Command(kCmdSave);
    EXPECT_EQ(Read(model_), "model bytes");
    EXPECT_TRUE(fake_->messages.empty());
}

// ---- export -----------------------------------------------------------------------------------------------

TEST_F(MgrPageTest, ExportReportsByTheControlsAnswer) {
    const struct {
        const char* name;
        bool answer;
        int16_t code;
        std::vector<std::string> messages;
        bool remembered;
    } cases[] = {
        {"success", true, 0, {"T11021"}, true},
        {"cancelled", false, 1, {}, false},
        {"failed", false, 5, {"T11020"}, false},
    };
    for (const auto& c : cases) {
        // The export folder is cleared per case, so a folder remembered by a successful export can
        // be told apart from a leftover.
        Remember(QVZODOC_EXPORT_FOLDER, "");
        StartWithBoth();
        fake_->exportScript = {c.answer, c.code, folder.path()};
        page_->Command(kCmdExport);
        EXPECT_EQ(fake_->messages, c.messages) << c.name;
        // The control receives the model, the script, a starting folder and the media type in that
        // order. The host is released ("export host gone") whatever the answer.
        ASSERT_EQ(fake_->exportCalls.size(), 4u) << c.name;
        EXPECT_EQ(fake_->exportCalls[0], "tjm " + model_);
        EXPECT_EQ(fake_->exportCalls[1], "tps " + script_);
        EXPECT_EQ(fake_->exportCalls[3], "export 4");
        EXPECT_TRUE(Has(log_, "export host gone")) << c.name;
        // The buffer is zeroed first so the string built from it is terminated.
        char buffer[2048] = {};
        page_->GetDocumentPath(QVZODOC_EXPORT_FOLDER, nullptr, buffer);
        EXPECT_EQ(std::string(buffer) == folder.path(), c.remembered) << c.name << " " << buffer;
    }
    // The next export starts in the remembered folder.
    Remember(QVZODOC_EXPORT_FOLDER, folder.path());
    StartWithBoth();
    page_->Command(kCmdExport);
    // The third call passes the starting folder, here the remembered one.
    EXPECT_EQ(fake_->exportCalls[2], "folder " + folder.path());
}

TEST_F(MgrPageTest, ASwitchAskedForDuringTheExportWaitsForItsEnd) {
    const struct {
        const char* name;
        bool answer;
        int16_t code;
        std::vector<int> requests;  // slots asked for while the export runs (from slot 6)
        const char* after;          // the switch carried out afterwards, or null
    } cases[] = {
        {"none", true, 0, {}, nullptr},
        {"one", true, 0, {2}, "goto 2"},
        {"the later replaces the earlier", true, 0, {2, 1}, "goto 1"},
        {"this page itself drops it", true, 0, {2, 6}, nullptr},
        {"after a failed export", false, 5, {0}, "goto 0"},
    };
    for (const auto& c : cases) {
        StartWithBoth();
        std::vector<int> refusals, held;
        fake_->exportScript = {c.answer, c.code, folder.path()};
        // The parts call whileRunning during the export, so these switch requests arrive while the
        // page is still inside it. Each LeaveProc must refuse with 0.
        fake_->exportScript.whileRunning = [&] {
            for (int to : c.requests) {
                page_->OnProcChanged(6, to);
                refusals.push_back(page_->LeaveProc());
                held.push_back(page_->HeldSwitch());
            }
        };
        page_->Command(kCmdExport);
        EXPECT_EQ(refusals, std::vector<int>(c.requests.size(), 0)) << c.name;
        if (!c.requests.empty()) {
            // The held switch is the latest request. Asking for slot 6, the page's own slot, drops
            // it to -1, so {2, 6} leaves nothing to do afterwards.
            EXPECT_EQ(held.back(), c.requests.back() == 6 ? -1 : c.requests.back()) << c.name;
        }
        // Nothing was taken down under the running export; its result came first.
        const auto returned = std::find(log_.begin(), log_.end(), "export returns");
        ASSERT_NE(returned, log_.end()) << c.name;
        EXPECT_FALSE(std::count(log_.begin(), returned, "teardown")) << c.name;
        int gotos = 0;
        // Counts lines beginning with "goto ". A held switch is carried out exactly once, and no
        // goto happens when nothing is held.
        for (const std::string& line : log_) gotos += line.rfind("goto ", 0) == 0;
        EXPECT_EQ(gotos, c.after ? 1 : 0) << c.name;
        if (c.after) {
            // The result message is logged before the deferred goto.
            const auto message = std::find(log_.begin(), log_.end(), c.answer ? "message T11021" : "message T11020");
            EXPECT_LT(message - log_.begin(), std::find(log_.begin(), log_.end(), c.after) - log_.begin()) << c.name;
        }
        EXPECT_EQ(page_->HeldSwitch(), -1) << c.name;
        EXPECT_FALSE(page_->exporting()) << c.name;
    }
    // Outside an export the page is told and leaves as always.
    StartWithBoth();
    // Outside an export nothing is held and LeaveProc answers 1.
    page_->OnProcChanged(6, 2);
    EXPECT_EQ(page_->HeldSwitch(), -1);
    EXPECT_EQ(page_->LeaveProc(), 1);
}

TEST_F(MgrPageTest, ComboChoiceSetsTheMediaTypeUntilTheNextStart) {
    StartWithBoth();
    panel::CCntControl control;
    fake_->comboMedia = 9;
    // kPopupOpened leaves the media type alone. Only kPopupChosen takes the entry the parts
    // report, here 9, which the next export then passes.
    page_->OnCntCommand(&control, panel::kPopupOpened, 0, nullptr);
    EXPECT_EQ(page_->mediaType(), 4);
    page_->OnCntCommand(&control, panel::kPopupChosen, 0, nullptr);
    EXPECT_EQ(page_->mediaType(), 9);
    page_->Command(kCmdExport);
    EXPECT_TRUE(std::count(fake_->exportCalls.begin(), fake_->exportCalls.end(), "export 9"));
    // A reported choice of -1 keeps the earlier media type.
    fake_->comboMedia = -1;  // another control's choice
    page_->OnCntCommand(&control, panel::kPopupChosen, 0, nullptr);
    EXPECT_EQ(page_->mediaType(), 9);
    // A new start resets the media type to 4.
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(page_->mediaType(), 4);
    // The six entries and their media types.
    const int16_t media[6] = {4, 2, 1, 5, 6, 9};
    // The media type of each of the six entries of kExportChoices, in order.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(kExportChoices[i].media, media[i]);
}

TEST_F(MgrPageTest, ExportNeedsBothSelected) {
    const struct {
        bool model, script;
        const char* message;
        const char* shown;  // the tab shown afterwards
    } cases[] = {
        {false, false, "T11008", nullptr},
        {true, false, "T11007", "show script"},
        {false, true, "T11006", "show model"},
    };
    for (const auto& c : cases) {
        // Each Start builds new parts, so fake_->messages begins empty in every case. Export names
        // what is missing and shows the tab where it can be chosen; no tab is switched when both
        // are missing.
        ASSERT_EQ(Start(), 1);
        if (c.model) page_->OnSelectTJMFile("/c", model_.c_str());
        if (c.script) page_->OnSelectTPSFile("/c", script_.c_str());
        log_.clear();
        page_->Command(kCmdExport);
        EXPECT_EQ(fake_->messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(Has(log_, "export host"));
        if (c.shown) {
            EXPECT_TRUE(Has(log_, c.shown)) << c.message;
        }
    }
}

// ---- selection and the play buttons ----------------------------------------------------------------

TEST_F(MgrPageTest, DeselectingTheModelLoadsTheDefaultModelAndDisablesPlaying) {
    StartWithBoth();
    // Deselecting answers 0, turns off web, edit and all play buttons, and loads the default model
    // in its place.
    EXPECT_EQ(page_->OnSelectTJMFile("", ""), 0);
    EXPECT_FALSE(page_->modelSelected());
    for (const char* line : {"web 0 off", "web 1 off", "edit 0 off", "disable play", "disable stop", "disable pause"})
        EXPECT_TRUE(Has(log_, line)) << line;
    EXPECT_TRUE(Has(log_, "load tjm " + program_ + "default.tjm"));
    // The model path stays what it was: the script editor's edit request still names it.
    EXPECT_EQ(page_->modelPath(), model_);
}

TEST_F(MgrPageTest, SelectingAScriptAnswersWhetherItChanged) {
    ASSERT_EQ(Start(), 1);
    // The first selection answers 1. The web buttons stay off while only a script is selected.
    EXPECT_EQ(page_->OnSelectTPSFile("/c", script_.c_str()), 1);
    EXPECT_FALSE(Has(log_, "web 0 on"));
    std::string upper = script_;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    // The same path in upper case answers 0, so the comparison ignores case.
    EXPECT_EQ(page_->OnSelectTPSFile("/c", upper.c_str()), 0);
    EXPECT_EQ(page_->OnSelectTPSFile("/c", "/other.tps"), 1);
    // Once a model joins the script, the web buttons turn on and the model's folder becomes the
    // category.
    EXPECT_EQ(page_->OnSelectTJMFile("/people", model_.c_str()), 1);
    EXPECT_TRUE(Has(log_, "new model"));
    EXPECT_TRUE(Has(log_, "web 0 on") && Has(log_, "web 1 on"));
    EXPECT_EQ(page_->category(), "/people");
    EXPECT_EQ(page_->OnSelectTPSFile("", ""), 0);
    EXPECT_FALSE(page_->scriptSelected());
}

TEST_F(MgrPageTest, PlayButtonsFollowThePlayerState) {
    const struct {
        int state;
        int answer;
        const char* play;
        const char* stop;
        const char* pause;
    } cases[] = {
        {0, 1, "disable play", "enable stop", "enable pause"},
        {2, 1, "enable play", "enable stop", "disable pause"},
        {1, 1, "enable play", "disable stop", "disable pause"},
        {3, 1, "enable play", "disable stop", "disable pause"},
    };
    for (const auto& c : cases) {
        StartWithBoth();
        EXPECT_EQ(page_->ResetPlayerControlBar(c.state), c.answer);
        EXPECT_EQ(log_, (Log{c.play, c.stop, c.pause})) << c.state;
    }
    StartWithBoth();
    // An unlisted state such as 5 answers 1 and changes no button.
    EXPECT_EQ(page_->ResetPlayerControlBar(5), 1);
    EXPECT_TRUE(log_.empty());
    // Without a script, ResetPlayerControlBar answers 0 and disables all three buttons even for
    // state 0.
    page_->OnSelectTPSFile("", "");
    log_.clear();
    EXPECT_EQ(page_->ResetPlayerControlBar(0), 0);
    EXPECT_EQ(log_, (Log{"disable play", "disable stop", "disable pause"}));
}

TEST_F(MgrPageTest, PreviewIsStoppedOnlyWithBothSelected) {
    ASSERT_EQ(Start(), 1);
    page_->OnSelectTJMFile("/c", model_.c_str());
    log_.clear();
    // Changing tabs with only a model shows the tab without a stop. With both selected, the
    // preview is stopped first.
    page_->Command(kCmdScriptTab);
    EXPECT_EQ(log_, (Log{"show script"}));
    page_->OnSelectTPSFile("/c", script_.c_str());
    log_.clear();
    page_->Command(kCmdModelTab);
    EXPECT_EQ(log_, (Log{"stop", "show model"}));
    EXPECT_TRUE(page_->modelTab());
}

// ---- editor requests ----------------------------------------------------------------------------------

TEST_F(MgrPageTest, ToolbarButtonsAskTheEditors) {
    const struct {
        bool scriptTab;
        int button;
        std::string request;
    } cases[] = {
        {false, 0, "fitting - - - /c 3 1"},                                  // LAUNCH: no model
        {false, 2, "fitting MODEL - - /c 3 1"},                              // EDIT: the selected one
        {true, 0, "expression - - - /c 4 1"},
        {true, 2, "expression MODEL SCRIPT - /c 4 1"},
    };
    for (const auto& c : cases) {
        StartWithBoth();
        // Selecting again with "/c" makes "/c" the category every request carries.
        page_->OnSelectTPSFile("/c", script_.c_str());
        log_.clear();
        if (c.scriptTab)
            page_->ClickTPSToolbar(c.button);
        else
            page_->ClickTJMToolbar(c.button);
        // Each request is preceded by a stop of the preview.
        EXPECT_EQ(log_, (Log{"stop", Fill(c.request)})) << c.request;
    }
}

TEST_F(MgrPageTest, CreateDialogChoicesLaunchTheirFunctions) {
    const struct {
        bool script;
        int choice;
        std::string request;  // "" nothing
    } cases[] = {
        {false, -1, ""},
        {false, 0, "fitting - - /pics/face.jpg /c 8 1"},
        {false, 1, "fitting - - - /c 11 1"},
        {false, 2, "fitting MODEL - - /c 10 1"},
        {true, -1, ""},  // "exit", "cancel" or Esc
        {true, 0, "expression MODEL - - /c 6 1"},
        {true, 1, "expression MODEL - /pics/face.jpg /c 7 1"},
        {true, 2, "expression MODEL - - /c 10 1"},
        {true, 3, "expression MODEL - - /c 9 1"},
    };
    for (const auto& c : cases) {
        StartWithBoth();
        // Reselecting the model sets the category to "/c".
        page_->OnSelectTJMFile("/c", model_.c_str());
        fake_->createChoice = c.choice;
        fake_->chosenFile = "/pics/face.jpg";
        log_.clear();
        if (c.script)
            page_->ClickTPSToolbar(1);
        else
            page_->ClickTJMToolbar(1);
        const std::string want = Fill(c.request);
        // A launch is any line starting with an editor name. One must appear exactly when a
        // request is expected, and the request must be the last line.
        const bool launched = std::any_of(log_.begin(), log_.end(), [](const std::string& l) {
            return l.rfind("fitting", 0) == 0 || l.rfind("expression", 0) == 0;
        });
        EXPECT_EQ(launched, !want.empty()) << c.choice;
        if (!want.empty()) {
            EXPECT_EQ(log_.back(), want) << c.script << c.choice;
        }
    }
    // A cancelled file dialog launches nothing.
    StartWithBoth();
    fake_->createChoice = 0;
    fake_->dialogOk = false;
    page_->ClickTJMToolbar(1);
    // With the image dialog cancelled, the dialog's own line is the last one recorded and nothing
    // is launched.
    EXPECT_EQ(log_.back(), "image T11002");
}

TEST_F(MgrPageTest, WebPublishingWithAndWithoutNetLink) {
    // Not available: the web editor, with the selection or with nothing for a new one.
    StartWithBoth();
    // With integration off, argument 0 opens the web editor with the selection and category, and
    // argument 1 opens it with every field empty.
    page_->LaunchPageSmith(0);
    EXPECT_EQ(log_.back(), "web " + model_ + " " + script_ + " - " + Category() + " 0 1");
    page_->LaunchPageSmith(1);
    EXPECT_EQ(log_.back(), "web - - - - 0 1");
    // Available with both selected: NetLink publishes; its refusal says 11005.
    StartWithBoth();
    // With integration on and apply answering 0, LaunchPageSmith logs apply 101 with both paths,
    // says T11005 and answers 0.
    fake_->integration = 1;
    fake_->applyAnswer = 0;
    EXPECT_EQ(page_->LaunchPageSmith(0), 0);
    EXPECT_EQ(log_.back(), "message T11005");
    EXPECT_TRUE(Has(log_, "apply 101 " + model_ + " " + script_));
    // Available with a model only: nothing at all.
    ASSERT_EQ(Start(), 1);
    fake_->integration = 1;
    page_->OnSelectTJMFile("/c", model_.c_str());
    log_.clear();
    EXPECT_EQ(page_->LaunchPageSmith(0), 1);
    EXPECT_EQ(log_, (Log{"integration Parlamo 3.0"}));
}

// ---- hand-over ----------------------------------------------------------------------------------------

TEST_F(MgrPageTest, SendHandsTheSelectionToTheNextPage) {
    StartWithBoth();
    // Send2 only asks for slot 2 and marks the hand-over pending; the selection goes out when the
    // page is left.
    page_->Command(kCmdSend2);
    EXPECT_TRUE(Has(log_, "goto 2"));
    EXPECT_TRUE(page_->handOverPending());
    log_.clear();
    // Leaving tears the page down first, then fires the hand-over with both paths.
    EXPECT_EQ(page_->LeaveProc(), 1);
    EXPECT_EQ(log_, (Log{"teardown", "fire 1 " + model_ + " " + script_ + " 0"}));
    // The left page remembers its files for the next start.
    ASSERT_EQ(Start(), 1);
    EXPECT_FALSE(page_->handOverPending());
    EXPECT_TRUE(page_->modelSelected() && page_->scriptSelected());

    log_.clear();
    page_->Command(kCmdSend1);
    // Send1 sets the hand-over code to 0 and asks for slot 1.
    EXPECT_EQ(page_->handOverCode(), 0);
    EXPECT_TRUE(Has(log_, "goto 1"));
}

TEST_F(MgrPageTest, SendWithAModelOnlyAsksForAScriptAndStays) {
    ASSERT_EQ(Start(), 1);
    page_->OnSelectTJMFile("/c", model_.c_str());
    log_.clear();
    // With the script missing, send says T11007, switches to the script tab and swaps the pressed
    // button. It asks for no slot, and leaving afterwards fires nothing.
    page_->Command(kCmdSend1);
    EXPECT_EQ(fake_->messages, std::vector<std::string>{"T11007"});
    EXPECT_FALSE(page_->modelTab());
    EXPECT_TRUE(Has(log_, "press @2Message") && Has(log_, "release @2Pal"));
    EXPECT_FALSE(std::any_of(log_.begin(), log_.end(), [](const std::string& l) { return l.rfind("goto", 0) == 0; }));
    page_->LeaveProc();
    EXPECT_FALSE(std::any_of(log_.begin(), log_.end(), [](const std::string& l) { return l.rfind("fire", 0) == 0; }));
}

TEST_F(MgrPageTest, BackGoesToTheMainPageAndRefreshReloads) {
    StartWithBoth();
    page_->Command(kCmdBack);
    EXPECT_EQ(log_, (Log{"goto 0"}));
    log_.clear();
    // OnRefresh reselects the named file in album 0 or 1, then loads the folder and the name
    // joined with "/".
    page_->OnRefresh(0, "/m", "new.tjm");
    page_->OnRefresh(1, "/s", "new.tps");
    EXPECT_EQ(log_, (Log{"reselect 0 /m new.tjm", "load tjm /m/new.tjm", "reselect 1 /s new.tps", "load tps /s/new.tps"}));
}

TEST_F(MgrPageTest, HandCursorOnlyOverButtons) {
    ASSERT_EQ(Start(), 1);
    log_.clear();
    // Moving over "#Preview" records nothing. Over "play" the hand cursor is set.
    page_->ChildMouseMove(-1, "#Preview", 0, 1, 1);
    EXPECT_TRUE(log_.empty());
    page_->ChildMouseMove(-1, "play", 0, 1, 1);
    EXPECT_EQ(log_, (Log{"hand"}));
}

}  // namespace
