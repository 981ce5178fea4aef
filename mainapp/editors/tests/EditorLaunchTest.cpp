// The request file after each launch function, and what is started: the request keys per
// function, the editor started with a file or brought to the front when it runs, and 0
// when a program cannot be started.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "mainapp/editors/EditorFiles.h"
#include "mainapp/editors/EditorLaunch.h"
#include "mainapp/editors/tests/EditorsFixture.h"
#include "platform/win/User.h"
#include "platform/win/WinStyles.h"

using namespace platform::win;
using namespace mainapp::editors;

namespace editorstest {
namespace {

// Picks which launch function a table row calls.
enum class Editor { Fitting, Script, Web };

// One launch: the request fields, the expected answer, the request file's entries afterwards, and
// the program and argument expected to be started.
struct LaunchCase {
    const char* what;
    Editor editor;
    int function;
    const char* model;
    const char* script;
    const char* import;
    const char* category;
    int answer;
    std::vector<std::string> request;  // entries of the request file afterwards
    const char* program;               // started program, relative to the install folder; null: none
    const char* argument;              // its one argument; null: none
};

// Section names in the request file: F for the fitting editor's keys, S for the script editor's
// and the category.
constexpr const char* F = "QVZO fitting communication";
constexpr const char* S = "QVZO expression communication";
// Formats an entry as "section|key=value", the form Entries reports.
std::string E(const char* section, const std::string& entry) { return std::string(section) + "|" + entry; }

class Launches : public EditorsTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(Launches, WriteTheRequestAndStartTheEditor) {
    const LaunchCase& c = GetParam();
    // QVZOLAUNCHINFO's field order: model, script, import, category, function.
    QVZOLAUNCHINFO info{const_cast<char*>(c.model), const_cast<char*>(c.script), const_cast<char*>(c.import),
                        const_cast<char*>(c.category), c.function};
    int answer = 0;
    switch (c.editor) {
        case Editor::Fitting:
            // A negative function passes a null request, which must answer 0, write nothing and
            // start nothing.
            answer = LaunchDovazoz(c.function < 0 ? nullptr : &info);
            break;
        case Editor::Script:
            answer = LaunchExpression(c.function < 0 ? nullptr : &info);
            break;
        case Editor::Web:
            answer = LaunchWeb(&info);
            break;
    }
    EXPECT_EQ(answer, c.answer) << c.what;
    EXPECT_EQ(Entries(ConfigFile("qvcomm.ini")), c.request) << c.what;
    // `launches` records each start request instead of starting a program.
    const auto started = launches->requests();
    if (!c.program) {
        EXPECT_TRUE(started.empty()) << c.what;
        return;
    }
    ASSERT_EQ(started.size(), 1u) << c.what;
    std::vector<std::string> argv{install + "/" + c.program};
    if (c.argument) argv.push_back(c.argument);
    EXPECT_EQ(started[0].argv, argv) << c.what;
    // Every editor start runs in the install folder's "editor".
    EXPECT_EQ(started[0].workingDir, install + "/editor") << c.what;
}

// The fitting editor writes Category (or "-") and, when not opening a file, a Function key. A
// model or picture becomes the program's one argument, spaces and all, and an empty model falls
// back to "new". The script editor also writes TjmName and, per function, TpsName or ImportName;
// an empty script name falls back to "new". Unsupported functions answer 0 after some entries are
// written. A line break in any text is refused before anything is written.
INSTANTIATE_TEST_SUITE_P(
    Table, Launches,
    ::testing::Values(
        LaunchCase{"fitting without a request", Editor::Fitting, -1, nullptr, nullptr, nullptr, nullptr, 0, {}, nullptr,
                   nullptr},
        LaunchCase{"new model, no category", Editor::Fitting, 1, nullptr, nullptr, nullptr, nullptr, 1,
                   {E(S, "Category=-"), E(F, "Function=new")}, "editor/Dovazoz.exe", nullptr},
        LaunchCase{"open a model", Editor::Fitting, 3, "/m/a face.tjm", nullptr, nullptr, "Pets", 1,
                   {E(S, "Category=Pets")}, "editor/Dovazoz.exe", "/m/a face.tjm"},
        LaunchCase{"open without a model", Editor::Fitting, 3, "", nullptr, nullptr, "", 1,
                   {E(S, "Category=-"), E(F, "Function=new")}, "editor/Dovazoz.exe", nullptr},
        LaunchCase{"import a picture", Editor::Fitting, 8, nullptr, nullptr, "/p/x.jpg", nullptr, 1,
                   {E(S, "Category=-")}, "editor/Dovazoz.exe", "/p/x.jpg"},
        LaunchCase{"camera", Editor::Fitting, 10, nullptr, nullptr, nullptr, nullptr, 1,
                   {E(S, "Category=-"), E(F, "Function=dc")}, "editor/Dovazoz.exe", nullptr},
        LaunchCase{"scanner", Editor::Fitting, 11, nullptr, nullptr, nullptr, nullptr, 1,
                   {E(S, "Category=-"), E(F, "Function=twain")}, "editor/Dovazoz.exe", nullptr},
        LaunchCase{"fitting cannot make scripts", Editor::Fitting, 2, nullptr, nullptr, nullptr, "Pets", 0,
                   {E(S, "Category=Pets")}, nullptr, nullptr},
        LaunchCase{"script without a request", Editor::Script, -1, nullptr, nullptr, nullptr, nullptr, 0, {}, nullptr,
                   nullptr},
        LaunchCase{"new script", Editor::Script, 2, nullptr, nullptr, nullptr, nullptr, 1,
                   {E(S, "TjmName=-"), E(S, "Category=-"), E(S, "Function=new")}, "editor/talkwriter.exe", nullptr},
        LaunchCase{"open a script", Editor::Script, 4, "/m/a.tjm", "/s/b.tps", nullptr, "Love", 1,
                   {E(S, "TjmName=/m/a.tjm"), E(S, "Category=Love"), E(S, "TpsName=/s/b.tps"), E(S, "Function=tps")},
                   "editor/talkwriter.exe", nullptr},
        LaunchCase{"open an empty script name", Editor::Script, 4, "/m/a.tjm", "", nullptr, nullptr, 1,
                   {E(S, "TjmName=/m/a.tjm"), E(S, "Category=-"), E(S, "Function=new")}, "editor/talkwriter.exe",
                   nullptr},
        LaunchCase{"record", Editor::Script, 6, nullptr, nullptr, nullptr, nullptr, 1,
                   {E(S, "TjmName=-"), E(S, "Category=-"), E(S, "Function=rec")}, "editor/talkwriter.exe", nullptr},
        LaunchCase{"import a wave", Editor::Script, 7, nullptr, nullptr, "/w/x.wav", nullptr, 1,
                   {E(S, "TjmName=-"), E(S, "Category=-"), E(S, "ImportName=/w/x.wav"), E(S, "Function=wav")},
                   "editor/talkwriter.exe", nullptr},
        LaunchCase{"text", Editor::Script, 9, nullptr, nullptr, nullptr, nullptr, 1,
                   {E(S, "TjmName=-"), E(S, "Category=-"), E(S, "Function=text")}, "editor/talkwriter.exe", nullptr},
        LaunchCase{"camera script", Editor::Script, 10, nullptr, nullptr, nullptr, nullptr, 1,
                   {E(S, "TjmName=-"), E(S, "Category=-"), E(S, "Function=dc")}, "editor/talkwriter.exe", nullptr},
        LaunchCase{"script editor cannot open models", Editor::Script, 3, "/m/a.tjm", nullptr, nullptr, nullptr, 0,
                   {E(S, "TjmName=/m/a.tjm"), E(S, "Category=-")}, nullptr, nullptr},
        LaunchCase{"function past the table", Editor::Script, 11, nullptr, nullptr, nullptr, nullptr, 0,
                   {E(S, "TjmName=-"), E(S, "Category=-")}, nullptr, nullptr},
        LaunchCase{"a line break in a file name", Editor::Fitting, 3, "/m/a.tjm\n[Other]\nx=1", nullptr, nullptr,
                   nullptr, 0, {}, nullptr, nullptr},
        LaunchCase{"a line break in a category", Editor::Script, 2, nullptr, nullptr, nullptr, "Pets\r", 0, {},
                   nullptr, nullptr},
        LaunchCase{"no web editor ships", Editor::Web, 0, "/m/a.tjm", "/s/b.tps", nullptr, nullptr, 0, {}, nullptr,
                   nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Editor windows of both classes are registered and shown so the launch functions find them
// running.
TEST_F(EditorsTest, ARunningEditorIsBroughtToTheFrontUnlessAFileIsToBeOpened) {
    for (const char* cls : {kFittingClass, kScriptClass}) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = cls;
        RegisterClass(wc);
    }
    HWND fitting = CreateWindowEx(0, kFittingClass, "fit", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND script = CreateWindowEx(0, kScriptClass, "script", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    ShowWindow(fitting, SW_MINIMIZE);
    QVZOLAUNCHINFO info{};
    info.nFunction = 1;
    // A running fitting editor is restored and not started again; the same holds for the script
    // editor below.
    EXPECT_EQ(LaunchDovazoz(&info), 1);
    EXPECT_FALSE(IsIconic(fitting));
    info.nFunction = 2;
    EXPECT_EQ(LaunchExpression(&info), 1);
    EXPECT_TRUE(launches->requests().empty());
    char model[] = "/m/a.tjm";
    info.lpszModel = model;
    info.nFunction = 3;
    // A model to open starts the editor even when it runs, with the model as its last argument.
    EXPECT_EQ(LaunchDovazoz(&info), 1);
    ASSERT_EQ(launches->requests().size(), 1u);
    EXPECT_EQ(launches->requests()[0].argv.back(), "/m/a.tjm");
    DestroyWindow(fitting);
    DestroyWindow(script);
}

TEST_F(EditorsTest, OverLongTextsAreRefusedNotCut) {
    // A 1024-character script name is refused; one character shorter is accepted and stored uncut.
    std::string longName(1024, 'a');
    QVZOLAUNCHINFO info{};
    info.lpszScript = longName.data();
    info.nFunction = 4;
    EXPECT_EQ(LaunchExpression(&info), 0);
    longName.pop_back();
    EXPECT_EQ(LaunchExpression(&info), 1);
    EXPECT_EQ(platform::io::ProfileGetString(ConfigFile("qvcomm.ini"), S, "TpsName"), longName);
}

TEST_F(EditorsTest, AProgramThatCannotStartAnswersZero) {
    QVZOLAUNCHINFO info{};
    info.nFunction = 1;
    // failNext makes only the next start fail, which each launch function answers with 0.
    launches->failNext("no such program");
    EXPECT_EQ(LaunchDovazoz(&info), 0);
    info.nFunction = 2;
    launches->failNext("no such program");
    EXPECT_EQ(LaunchExpression(&info), 0);
}

// The real launcher: a missing program answers 0; a present one gets the file as one
// argument, however it is spelt, and runs in the editor folder.
TEST_F(EditorsTest, ProgramsStartAsArgumentVectors) {
    // A null launcher selects the real process launcher; with no program installed, the launch
    // answers 0.
    SetProcessLauncher(nullptr);
    QVZOLAUNCHINFO info{};
    info.nFunction = 1;
    EXPECT_EQ(LaunchDovazoz(&info), 0);
    const std::string program = install + "/editor/Dovazoz.exe", out = root + "/args.txt";
    {
        std::FILE* f = std::fopen(program.c_str(), "w");
        ASSERT_TRUE(f);
        // The script writes its argument count, first argument and working folder to a ".part"
        // file and then renames it, so the poll below never reads half a line. The %% keeps
        // printf's own % signs.
        std::fprintf(f, "#!/bin/sh\nprintf '%%s|%%s|%%s' \"$#\" \"$1\" \"$(pwd)\" > '%s.part'\nmv '%s.part' '%s'\n",
                     out.c_str(), out.c_str(), out.c_str());
        std::fclose(f);
        // owner_all makes the script executable.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    // Quotes, a semicolon and a command substitution must arrive as one unchanged argument, which
    // a shell would not pass through.
    char model[] = "/m/it's \"a\" face; $(rm -rf x).tjm";
    info.lpszModel = model;
    info.nFunction = 3;
    EXPECT_EQ(LaunchDovazoz(&info), 1);
    std::string text;
    // Polls up to 500 × 10 ms for the script's output.
    for (int i = 0; i < 500 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::getline(in, text);
    }
    EXPECT_EQ(text, std::string("1|") + model + "|" + install + "/editor");
}

TEST_F(EditorsTest, KeysOfEarlierRequestsStayAndTheFileIsFoundInAnyCase) {
    std::filesystem::create_directories(platform::io::UserFolder(platform::io::UserFolderKind::Config));
    // A request file already spelt "QVComm.ini", with a key in another section.
    platform::io::ProfileWriteString(ConfigFile("QVComm.ini"), "Other", "Kept", "yes");
    char wave[] = "/w/x.wav";
    QVZOLAUNCHINFO info{};
    info.lpszImport = wave;
    info.nFunction = 7;
    ASSERT_EQ(LaunchExpression(&info), 1);
    info.nFunction = 2;
    ASSERT_EQ(LaunchExpression(&info), 1);
    EXPECT_FALSE(std::filesystem::exists(ConfigFile("qvcomm.ini")));  // the one file, in its own spelling
    // The other section's key stays. ImportName from the first request also stays after the "new"
    // request, which does not touch it.
    EXPECT_EQ(Entries(ConfigFile("QVComm.ini")),
              (std::vector<std::string>{"Other|Kept=yes", E(S, "TjmName=-"), E(S, "Category=-"),
                                        E(S, "ImportName=/w/x.wav"), E(S, "Function=new")}));
    info.lpszImport = nullptr;
    info.nFunction = 7;
    ASSERT_EQ(LaunchExpression(&info), 1);
    // A wave request without an import removes ImportName and leaves only TjmName, Category and
    // Function.
    EXPECT_EQ(platform::io::ProfileKeys(ConfigFile("QVComm.ini"), S),
              (std::vector<std::string>{"TjmName", "Category", "Function"}));
}

TEST_F(EditorsTest, AnInstalledWebEditorGetsItsRequestAndStillAnswersZero) {
    // A folder at the program's path does not count as installed, so nothing is written or
    // started.
    std::filesystem::create_directories(install + "/editor/pagesmith.exe");  // a folder is no program
    QVZOLAUNCHINFO info{};
    EXPECT_EQ(LaunchWeb(&info), 0);
    EXPECT_FALSE(std::filesystem::exists(ConfigFile("qvcomm.ini")));
    std::filesystem::remove(install + "/editor/pagesmith.exe");
    { std::FILE* f = std::fopen((install + "/editor/pagesmith.exe").c_str(), "w"); std::fclose(f); }
    char model[] = "/m/a.tjm";
    info.lpszModel = model;
    EXPECT_EQ(LaunchWeb(&info), 0);
    // With the program present, the model and a flag are written to the web editor's own section.
    // It is started with an empty working folder, yet the launch still answers 0.
    EXPECT_EQ(Entries(ConfigFile("qvcomm.ini")),
              (std::vector<std::string>{"Parlamo PageSmith And Expression Communication|LoadTjmName=/m/a.tjm",
                                        "Parlamo PageSmith And Expression Communication|Revoke PageSmith=1"}));
    ASSERT_EQ(launches->requests().size(), 1u);
    EXPECT_EQ(launches->requests()[0].workingDir, "");
}

}  // namespace
}  // namespace editorstest
