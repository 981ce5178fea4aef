// The UI script's lines (every command, quoting, the rest-of-line texts and the errors with
// their line numbers), the --ui-script option, and the queued answers with the boxes'
// default buttons.
#include <gtest/gtest.h>

#include <filesystem>

#include "mainapp/MainOptions.h"
#include "mainapp/uiscript/UiAnswers.h"
#include "mainapp/uiscript/UiScript.h"

using namespace mainapp::uiscript;

namespace {

TEST(UiScript, EveryCommand) {
    // The last line "quit" has no newline, so a final line without one must still be read.
    const char* text =
        "# a comment\n"
        "page 1\r\n"
        "\n"
        "click ECARD\n"
        "select \"Anna Smith\"\n"
        "type Receiver Dear Anna,\\nhello  there\n"
        "type Sender \"  Tom \"\n"
        "combo FontSize 14\n"
        "wait 250\n"
        "shot out/card.png\n"
        "answer open /p/a.jpg \"/p/b c.jpg\"\n"
        "answer save card.mht\n"
        "answer box yesall\n"
        "answer box cancel\n"
        "quit";
    std::string error;
    auto commands = ParseUiScript(text, &error);
    ASSERT_TRUE(commands) << error;
    struct Expect {
        int line;
        Verb verb;
        std::vector<std::string> words;
        int number;
    };
    // The script's backslash-n in a type text becomes a real newline and its double space is kept.
    // A quoted text keeps its outer spaces, as "  Tom " shows. Box answers land in number with
    // words left empty.
    const Expect expected[] = {
        {2, Verb::Page, {}, 1},
        {4, Verb::Click, {"ECARD"}, 0},
        {5, Verb::Select, {"Anna Smith"}, 0},
        {6, Verb::Type, {"Receiver", "Dear Anna,\nhello  there"}, 0},
        {7, Verb::Type, {"Sender", "  Tom "}, 0},
        {8, Verb::Combo, {"FontSize", "14"}, 0},
        {9, Verb::Wait, {}, 250},
        {10, Verb::Shot, {"out/card.png"}, 0},
        {11, Verb::AnswerOpen, {"/p/a.jpg", "/p/b c.jpg"}, 0},
        {12, Verb::AnswerSave, {"card.mht"}, 0},
        {13, Verb::AnswerBox, {}, kAnswerYesAll},
        {14, Verb::AnswerBox, {}, kAnswerCancel},
        {15, Verb::Quit, {}, 0},
    };
    // ASSERT rather than EXPECT, so a wrong count stops the test before the loop indexes past the
    // parsed commands.
    ASSERT_EQ(commands->size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Names the failing entry's index in any message below.
        SCOPED_TRACE(i);
        EXPECT_EQ((*commands)[i].line, expected[i].line);
        EXPECT_EQ((*commands)[i].verb, expected[i].verb);
        EXPECT_EQ((*commands)[i].words, expected[i].words);
        EXPECT_EQ((*commands)[i].number, expected[i].number);
    }
}

TEST(UiScript, BadLinesAreNamedWithTheirNumber) {
    // Each error starts with the number of the line at fault, as "quit\nclick" failing at 2 shows;
    // page accepts only 0 to 6.
    const std::pair<const char*, const char*> cases[] = {
        {"jump 3", "1: unknown command jump"},
        {"page", "1: use: page N"},
        {"page 7", "1: no page 7 (0 to 6)"},
        {"page -1", "1: no page -1 (0 to 6)"},
        {"page one", "1: no page one (0 to 6)"},
        {"quit\nclick", "2: use: click CHILD"},
        {"click a b", "1: use: click CHILD"},
        {"type", "1: use: type CHILD TEXT"},
        {"combo Size", "1: use: combo CHILD TEXT"},
        {"wait", "1: use: wait MS"},
        {"wait 1.5", "1: use: wait MS"},
        {"shot", "1: use: shot PNG"},
        {"quit now", "1: use: quit"},
        {"answer box maybe", "1: no box answer maybe (ok, yes, no, yesall or cancel)"},
        {"answer box", "1: use: answer open|save PATH... or answer box ANSWER"},
        {"answer save a b", "1: use: answer save PATH"},
        {"answer print x", "1: answer what? print (open, save or box)"},
        {"click \"Close", "1: a quote is not closed"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(ParseUiScript(text, &error)) << text;
        EXPECT_EQ(error, message) << text;
    }
    // A script of only empty and comment lines succeeds with no commands, unlike the failures
    // above.
    std::string error;
    auto empty = ParseUiScript("\n# nothing\n", &error);
    ASSERT_TRUE(empty) << error;
    EXPECT_TRUE(empty->empty());
}

// A file that cannot be read gives an error that starts with its path.
TEST(UiScript, AFileThatCannotBeReadOrParsedIsNamed) {
    std::string error;
    EXPECT_FALSE(LoadUiScript("/nonexistent/steps.ui", &error));
    EXPECT_EQ(error, "/nonexistent/steps.ui: cannot be read");
}

TEST(UiScript, TheOption) {
    // The arguments are kept as strings so that data() yields the mutable char pointers argv
    // needs.
    std::vector<std::string> args = {"QVZOMain", "--ui-script", "steps.ui", "--trace"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    mainapp::MainOptions o;
    std::string error;
    ASSERT_TRUE(mainapp::ParseMainOptions(int(argv.size()), argv.data(), &o, &error)) << error;
    EXPECT_EQ(o.uiScript, "steps.ui");
    EXPECT_TRUE(o.trace);
    // With a count of 2, "--ui-script" is the last argument and has no value, so parsing fails.
    EXPECT_FALSE(mainapp::ParseMainOptions(2, argv.data(), &o, &error));
}

TEST(UiAnswers, QueuedAnswersFirstThenEachBoxsDefault) {
    UiAnswers answers;
    struct Case {
        platform::win::UINT type;
        int answer;
    };
    // No answer queued: the default button of each kind of box.
    const Case defaults[] = {
        {0x0, 1},   {0x1, 1},   {0x101, 2}, {0x2, 3},   {0x202, 5}, {0x3, 6},
        {0x103, 7}, {0x203, 2}, {0x4, 6},   {0x104, 7}, {0x5, 4},   {0x105, 2},
        {0x304, 6},  // a default button the box does not have: its first
    };
    for (const Case& c : defaults) EXPECT_EQ(answers.TakeBox(c.type), c.answer) << std::hex << c.type;
    // Queued answers come out first in, first out, whatever the box: the yes/no box 0x4 takes
    // kAnswerNo.
    answers.QueueBox(kAnswerNo);
    answers.QueueBox(kAnswerYesAll);
    EXPECT_TRUE(answers.HasBoxAnswer());
    EXPECT_EQ(answers.TakeBox(0x4), kAnswerNo);
    // TakeQueuedBox pops without falling back to a default, and gives a false value once the queue
    // is empty.
    EXPECT_EQ(answers.TakeQueuedBox(), kAnswerYesAll);
    EXPECT_FALSE(answers.TakeQueuedBox());
    // With the queue drained, TakeBox falls back to the box's default again.
    EXPECT_EQ(answers.TakeBox(0x103), 7);

    // A relative path is made absolute against the current folder, and ".." is folded away, so
    // "/q/../card.mht" becomes "/card.mht".
    answers.QueueFiles(false, {"/p/a.jpg", "rel/b.jpg"});
    answers.QueueFiles(true, {"/q/../card.mht"});
    auto open = answers.TakeFiles();
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->save);
    ASSERT_EQ(open->paths.size(), 2u);
    EXPECT_EQ(open->paths[0], "/p/a.jpg");
    EXPECT_EQ(open->paths[1], (std::filesystem::current_path() / "rel/b.jpg").string());
    auto save = answers.TakeFiles();
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->save);
    EXPECT_EQ(save->paths, std::vector<std::string>{"/card.mht"});
    // Two queued file answers give exactly two takes; the third finds nothing.
    EXPECT_FALSE(answers.TakeFiles());
}

}  // namespace
