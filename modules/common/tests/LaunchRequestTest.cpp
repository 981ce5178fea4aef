// The editor request table: every row for both editors, the rows that do nothing, the
// model-or-script test of a path, and the launch carried out through a page's host with the
// file dialog first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "framework/QVZOProcBase.h"
#include "modules/common/EditorLaunch.h"
#include "modules/common/LaunchRequest.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"

using namespace modules;

namespace {

// The page's own model (.tjm) and script (.tps) paths, used when a request names no suitable file.
const LaunchPagePaths kPage{"/u/page.tjm", "/u/page.tps"};
constexpr auto F = LaunchEditor::Fitting;
constexpr auto E = LaunchEditor::Expression;
constexpr auto N = LaunchEditor::None;

// One table row: the target editor and request type given to MapLaunch, the path passed with them,
// and the dialog, editor, model, script and function code the mapping must produce.
struct Row {
    int target, type;
    const char* path;
    LaunchDialog dialog;
    LaunchEditor editor;
    const char* model;
    const char* script;
    int function;
};

TEST(LaunchRequest, EveryRowOfTheTable) {
    const char* item = "/albums/tjm/people/Anna.TJM";
    const char* script = "/albums/tps/hello.tps";
    // Type 4 keeps a path that names a model or script and otherwise falls back to kPage's model,
    // even when the path is null. Type 5 does the same for the script and always adds the page
    // model. Types 8 and 9 ask for a dialog first. For some targets that dialog is the only
    // result, with no editor.
    const Row rows[] = {
        {0, 1, item, LaunchDialog::None, F, "", "", 3},
        {1, 2, item, LaunchDialog::None, E, "", "", 4},
        {0, 4, item, LaunchDialog::None, F, item, "", 3},
        {0, 4, "/x/photo.bmp", LaunchDialog::None, F, "/u/page.tjm", "", 3},
        {0, 4, nullptr, LaunchDialog::None, F, "/u/page.tjm", "", 3},
        {0, 4, script, LaunchDialog::None, F, script, "", 3},  // a script path is taken as it is
        {1, 5, script, LaunchDialog::None, E, "/u/page.tjm", script, 4},
        {1, 5, "/x/a.wav", LaunchDialog::None, E, "/u/page.tjm", "/u/page.tps", 4},
        {1, 7, nullptr, LaunchDialog::None, E, "/u/page.tjm", "", 6},
        {1, 8, nullptr, LaunchDialog::Wave, E, "/u/page.tjm", "", 7},
        {0, 8, nullptr, LaunchDialog::Wave, N, "", "", 0},
        {2, 8, nullptr, LaunchDialog::Wave, N, "", "", 0},
        {0, 9, nullptr, LaunchDialog::Image, F, "", "", 8},
        {1, 9, nullptr, LaunchDialog::Image, N, "", "", 0},
        {0, 10, nullptr, LaunchDialog::None, F, "", "", 10},
        {1, 10, nullptr, LaunchDialog::None, E, "/u/page.tjm", "", 10},
        {0, 11, nullptr, LaunchDialog::None, F, "", "", 11},
        {1, 12, nullptr, LaunchDialog::None, E, "/u/page.tjm", "", 9},
        // Nothing: wrong target for the type, unknown types, the web editor's kind.
        {1, 1, item, LaunchDialog::None, N, "", "", 0},
        {0, 2, item, LaunchDialog::None, N, "", "", 0},
        {1, 4, item, LaunchDialog::None, N, "", "", 0},
        {0, 5, item, LaunchDialog::None, N, "", "", 0},
        {0, 7, nullptr, LaunchDialog::None, N, "", "", 0},
        {2, 10, nullptr, LaunchDialog::None, N, "", "", 0},
        {1, 11, nullptr, LaunchDialog::None, N, "", "", 0},
        {0, 12, nullptr, LaunchDialog::None, N, "", "", 0},
        {0, 3, item, LaunchDialog::None, N, "", "", 0},
        {1, 3, item, LaunchDialog::None, N, "", "", 0},
        {0, 6, nullptr, LaunchDialog::None, N, "", "", 0},
        {0, 0, nullptr, LaunchDialog::None, N, "", "", 0},
        {0, 13, nullptr, LaunchDialog::None, N, "", "", 0},
        {0, -1, nullptr, LaunchDialog::None, N, "", "", 0},
    };
    for (const Row& row : rows) {
        // The category "/albums/tjm/people" must be echoed only when the request does something.
        const LaunchRequest r = MapLaunch(row.target, row.type, row.path, "/albums/tjm/people", kPage);
        SCOPED_TRACE(testing::Message() << "target " << row.target << " type " << row.type);
        EXPECT_EQ(r.dialog, row.dialog);
        EXPECT_EQ(r.editor, row.editor);
        EXPECT_EQ(r.model, row.model);
        EXPECT_EQ(r.script, row.script);
        // The mapping never fills the import file. In LaunchQV the file picked in a dialog fills
        // it.
        EXPECT_EQ(r.import, "");
        EXPECT_EQ(r.function, row.function);
        // A dialog alone counts as acting. For example, row {0, 8, ..., Wave, N} still carries the
        // category.
        const bool acts = row.dialog != LaunchDialog::None || row.editor != N;
        EXPECT_EQ(r.category, acts ? "/albums/tjm/people" : "");
    }
}

TEST(LaunchRequest, ModelOrScriptByTheLastFourCharacters) {
    // Only the last four characters decide, ignoring case: ".tjm" or ".tps". "tjm" is too short, a
    // later suffix hides the name, and null is false.
    const std::pair<const char*, bool> cases[] = {
        {"a.tjm", true}, {"A.TJM", true}, {"x/y.Tps", true}, {".tps", true}, {"tjm", false},
        {"a.tjm.bak", false}, {"a.tjmx", false}, {"a_tjm", false}, {"", false}, {nullptr, false},
    };
    for (const auto& [path, named] : cases) EXPECT_EQ(NamesModelOrScript(path), named) << (path ? path : "null");
}

// ---- the launch through a page's host --------------------------------------------------------

struct Sent {
    int editor;  // 0 fitting, 1 expression
    std::string model, script, import, category;
    int function;
};

// Stands in for a page's host. Each launch call records what it was given and returns answer.
class RecordingHost : public CQVZOProcInterface {
public:
    // The two host entry points record as editor 0 (fitting) and editor 1 (expression).
    int iLaunchDovazoz(QVZOLAUNCHINFO* info, int) override { return Take(0, info); }
    int iLaunchExpression(QVZOLAUNCHINFO* info, int) override { return Take(1, info); }
    std::vector<Sent> sent;
    // LaunchQV returns this value. Setting it to 0 makes the host refuse, which should bring up
    // the module's message.
    int answer = 1;

private:
    static std::string S(const char* s) { return s ? s : "<none>"; }
    int Take(int editor, QVZOLAUNCHINFO* info) {
        sent.push_back({editor, S(info->lpszModel), S(info->lpszScript), S(info->lpszImport), S(info->lpszCategory),
                        info->nFunction});
        return answer;
    }
};

// Records every dialog request. An empty answer acts as a cancelled dialog and returns false.
class ScriptedChooser : public LaunchFileChooser {
public:
    bool Choose(LaunchDialog kind, platform::win::HWND, const std::string& filter, const std::string& folder,
                std::string* chosen) override {
        asked.push_back({kind, filter, folder});
        if (answer.empty()) return false;
        *chosen = answer;
        return true;
    }
    struct Ask {
        LaunchDialog kind;
        std::string filter, folder;
    };
    std::vector<Ask> asked;
    std::string answer;
};

class EditorLaunchTest : public testing::Test {
protected:
    // The data root is a private temporary folder, so a remembered wave folder is written there.
    // Text lookups return "filter <id>" so tests can see which string id was asked for. Messages
    // are collected by id.
    void SetUp() override {
        ASSERT_TRUE(root_.Create("qv-launch-"));
        platform::io::SetDataRoot(root_.path());
        page_.m_pHost = &host_;
        services_.chooser = &chooser_;
        services_.text = [](int id) { return "filter " + std::to_string(id); };
        services_.message = [this](int id) { messages_.push_back(id); };
    }
    void TearDown() override {
        // FinalDeconstructor runs before the data root is cleared.
        CQVZOProcBase::FinalDeconstructor();
        platform::io::SetDataRoot("");
    }
    // Every launch uses category "/cat" and kPage. The card module's texts are used unless other
    // texts are passed.
    int Launch(int target, int type, const char* path, const LaunchTexts& texts = kCardLaunchTexts) {
        return LaunchQV(page_, target, type, path, "/cat", kPage, texts, services_);
    }

    platform::io::PrivateTempDir root_;
    RecordingHost host_;
    CQVZOProcBase page_;
    ScriptedChooser chooser_;
    LaunchServices services_;
    std::vector<int> messages_;
};

TEST_F(EditorLaunchTest, RequestsReachTheHostWithNullForNone) {
    // Both launches return the host's answer of 1. A model path with no script sends a null script
    // and a null import.
    EXPECT_EQ(Launch(0, 4, "/a/b.tjm"), 1);
    EXPECT_EQ(Launch(1, 12, nullptr), 1);
    ASSERT_EQ(host_.sent.size(), 2u);
    EXPECT_EQ(host_.sent[0].editor, 0);
    EXPECT_EQ(host_.sent[0].model, "/a/b.tjm");
    EXPECT_EQ(host_.sent[0].script, "<none>");
    EXPECT_EQ(host_.sent[0].import, "<none>");
    EXPECT_EQ(host_.sent[0].category, "/cat");
    EXPECT_EQ(host_.sent[0].function, 3);
    EXPECT_EQ(host_.sent[1].editor, 1);
    EXPECT_EQ(host_.sent[1].model, "/u/page.tjm");
    EXPECT_EQ(host_.sent[1].function, 9);
    // A successful launch with no dialog shows no message and opens no dialog.
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(chooser_.asked.empty());
}

// Each editor refusal shows its own message id. The ids come from the texts set passed in, so the
// card and messenger sets give different ids.
TEST_F(EditorLaunchTest, RefusalsShowTheModulesMessage) {
    host_.answer = 0;
    EXPECT_EQ(Launch(0, 1, nullptr), 0);
    EXPECT_EQ(Launch(1, 2, nullptr), 0);
    EXPECT_EQ(Launch(0, 1, nullptr, kMessengerLaunchTexts), 0);
    EXPECT_EQ(Launch(1, 2, nullptr, kMessengerLaunchTexts), 0);
    EXPECT_EQ(messages_, (std::vector<int>{3086, 3087, 5054, 5055}));
}

// For the fitting editor, a wave request only opens the dialog (filter text 3177) and stores the
// chosen file's folder. It sends nothing to the host and returns 0.
TEST_F(EditorLaunchTest, WaveForTheFittingEditorRemembersTheFolderAndLaunchesNothing) {
    const std::string folder = root_.path() + "/waves";
    std::filesystem::create_directories(folder);
    chooser_.answer = folder + "/hi.wav";
    EXPECT_EQ(Launch(0, 8, nullptr), 0);
    ASSERT_EQ(chooser_.asked.size(), 1u);
    EXPECT_EQ(chooser_.asked[0].kind, LaunchDialog::Wave);
    EXPECT_EQ(chooser_.asked[0].filter, "filter 3177");
    EXPECT_TRUE(host_.sent.empty());
    // One extra byte beyond kQVZODocPathSize keeps room for the terminator.
    char remembered[kQVZODocPathSize + 1] = {};
    ASSERT_NE(page_.GetDocumentPath(QVZODOC_WAVE_IMPORT_FOLDER, nullptr, remembered), nullptr);
    EXPECT_EQ(std::string(remembered), folder);
    // The next dialog starts there; for the script editor the wave is the import file.
    EXPECT_EQ(Launch(1, 8, nullptr), 1);
    EXPECT_EQ(chooser_.asked.back().folder, folder);
    ASSERT_EQ(host_.sent.size(), 1u);
    EXPECT_EQ(host_.sent[0].import, folder + "/hi.wav");
    EXPECT_EQ(host_.sent[0].model, "/u/page.tjm");
    EXPECT_EQ(host_.sent[0].function, 7);
}

// The messenger texts set the image filter to id 5056. The chosen file is sent as the import with
// no model and function 8. A cancelled dialog sends nothing, shows no message and returns 0.
TEST_F(EditorLaunchTest, ImageDialogThenFittingAndCancelLaunchesNothing) {
    chooser_.answer = root_.path() + "/pics/face.jpg";
    EXPECT_EQ(Launch(0, 9, nullptr, kMessengerLaunchTexts), 1);
    ASSERT_EQ(host_.sent.size(), 1u);
    EXPECT_EQ(chooser_.asked[0].kind, LaunchDialog::Image);
    EXPECT_EQ(chooser_.asked[0].filter, "filter 5056");
    EXPECT_EQ(host_.sent[0].import, chooser_.answer);
    EXPECT_EQ(host_.sent[0].model, "<none>");
    EXPECT_EQ(host_.sent[0].function, 8);
    chooser_.answer.clear();
    EXPECT_EQ(Launch(0, 9, nullptr), 0);
    EXPECT_EQ(host_.sent.size(), 1u);
    EXPECT_TRUE(messages_.empty());
}

}  // namespace
