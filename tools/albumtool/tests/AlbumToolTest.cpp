// albumtool on temporary albums: listing, commands joined in one run, answers, the trash
// folder, and the errors that must end with a non-zero status.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// status stays -1 when the tool could not be started or did not exit normally.
struct Result {
    int status = -1;
    std::string out, err;
};

class AlbumToolTest : public ::testing::Test {
protected:
    // Each test gets its own mkdtemp folder. The album root is made by Write, while the trash
    // folder exists from the start for the --trash cases.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "albumtool-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        root_ = dir_ + "/album";
        trash_ = dir_ + "/trash";
        fs::create_directories(trash_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Creates any missing parent folders; the default content is a single byte.
    void Write(const std::string& relative, const std::string& content = "x") {
        fs::path p = root_ + "/" + relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    bool Exists(const std::string& relative) const { return fs::exists(root_ + "/" + relative); }

    // stdout is read through popen, and stderr goes to a file in dir_ that is read after pclose.
    // The arguments pass through the shell, so quoted words such as "New Category" stay one word.
    Result Run(const std::string& args) {
        const std::string errFile = dir_ + "/stderr.txt";
        const std::string command = std::string(ALBUMTOOL_PATH) + " " + args + " 2>" + errFile;
        Result r;
        FILE* p = ::popen(command.c_str(), "r");
        if (!p) return r;
        std::array<char, 512> buf{};
        while (std::fgets(buf.data(), int(buf.size()), p)) r.out += buf.data();
        const int s = ::pclose(p);
        // The exit code is read only for a normal exit; a signal leaves -1.
        r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        std::ifstream in(errFile);
        std::stringstream ss;
        ss << in.rdbuf();
        r.err = ss.str();
        return r;
    }

    std::string dir_, root_, trash_;
};

// Only the .tjm file is a model, so exactly one line is expected. The three tabs checked below
// mean four columns and no record column.
TEST_F(AlbumToolTest, ListPrintsOneLinePerItemOfTheKind) {
    Write("Cat/a.tjm", std::string(1024, 'm'));
    Write("Cat/b.txt");
    Result r = Run("list " + root_ + " models");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_EQ(r.out.rfind("a\t2 KB\tBITMAP\t", 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\t'), 3);
}

// "cards" matches the folder Cards because folder names are compared ignoring case. The card in
// Other must not be listed.
TEST_F(AlbumToolTest, CardsEndWithTheirJoinedRecord) {
    Write("Cards/c1.ini", "[CardInfo]\nThumbnail=c1.jpg\nName=Hello\nContent=c1.cnt\nDescription=Says hi\n");
    Write("Other/c2.ini", "[CardInfo]\nName=Elsewhere\n");
    Result r = Run("list " + root_ + " cards --category cards");
    ASSERT_EQ(r.status, 0) << r.err;
    // The card's record is its fields joined by "||", ending with the category folder's path.
    EXPECT_EQ(r.out, "Hello\tSays hi\tc1.jpg||Hello||c1.cnt||||||||||||||||||||||" + root_ + "/Cards\n");
}

TEST_F(AlbumToolTest, CopyAndPasteInOneRun) {
    Write("One/a.tjm", "A");
    Write("Two/b.tjm", "B");
    // The clipboard carries over from the copy step to the paste step. The final list runs in Two,
    // the category the paste opened, so it shows both a and b.
    Result r = Run("copy " + root_ + " models a --category One + paste --category Two + list --trash " + trash_);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Exists("One/a.tjm"));
    EXPECT_TRUE(Exists("Two/a.tjm"));
    EXPECT_NE(r.out.find("a\t"), std::string::npos);
    EXPECT_NE(r.out.find("b\t"), std::string::npos);
}

// Declining or cancelling an overwrite still ends with status 0 and leaves the old file. yesall
// replaces it, and the old file goes into the trash folder as its single entry.
TEST_F(AlbumToolTest, TheAnswerDecidesOverwritesAndDeletes) {
    Write("One/a.tjm", "new");
    Write("Two/a.tjm", "old");
    const std::string copy = "copy " + root_ + " models a --category One + paste --category Two --trash " + trash_;
    Result no = Run(copy + " --answer no");
    EXPECT_EQ(no.status, 0) << no.err;
    EXPECT_NE(no.err.find("already in this category, do you want to overwrite it ? -> no"), std::string::npos) << no.err;
    Result cancel = Run(copy + " --answer cancel");
    EXPECT_EQ(cancel.status, 0) << cancel.err;
    std::ifstream old(root_ + "/Two/a.tjm");
    std::string text((std::istreambuf_iterator<char>(old)), {});
    EXPECT_EQ(text, "old");
    Result yes = Run(copy + " --answer yesall");
    EXPECT_EQ(yes.status, 0) << yes.err;
    std::ifstream now(root_ + "/Two/a.tjm");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(now)), {}), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(trash_), fs::directory_iterator()), 1);

    // With no --answer the default is no, so the delete is unconfirmed: status 1 and the file
    // stays.
    Result unconfirmed = Run("delete " + root_ + " models a --category Two --trash " + trash_);
    EXPECT_EQ(unconfirmed.status, 1);
    EXPECT_TRUE(Exists("Two/a.tjm"));
    Result confirmed = Run("delete " + root_ + " models a --category Two --answer yes --trash " + trash_);
    EXPECT_EQ(confirmed.status, 0) << confirmed.err;
    EXPECT_FALSE(Exists("Two/a.tjm"));
    // The trash now holds two entries: the file replaced by the paste and the file just deleted.
    EXPECT_EQ(std::distance(fs::directory_iterator(trash_), fs::directory_iterator()), 2);
}

// newcat makes ROOT/User0 and prints that path. moveup places it before A, which is checked
// through Order=0 in its info file. The list step prints nothing for the empty category.
TEST_F(AlbumToolTest, CategoriesAreMadeAndMoved) {
    Write("A/_info_.ini", "[CategoryInfo]\nName=A\nOrder=0\n");
    Result r = Run("newcat " + root_ + " scripts + moveup + list");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, root_ + "/User0\n");
    Result list = Run("list " + root_ + " scripts --category \"New Category\"");
    EXPECT_EQ(list.status, 0) << list.err;
    std::ifstream info(root_ + "/User0/_info_.ini");
    std::string text((std::istreambuf_iterator<char>(info)), {});
    EXPECT_NE(text.find("Order=0"), std::string::npos) << text;
}

// Each failure must end with status 1 and a message on stderr ending in a newline, and no album
// file may be lost.
TEST_F(AlbumToolTest, FailuresEndWithOneLineAndStatusOne) {
    Write("One/a.tjm", "A");
    Write("One/b.tjm", "B");
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"rename " + root_ + " models a x/y", "Rename Failed"},
        {"rename " + root_ + " models a b", "File Already Exists"},
        {"cut " + root_ + " models a + paste --trash " + trash_, "source category is the same"},
        {"copy " + root_ + " models nope", "no item \"nope\""},
        {"list " + root_ + " models --category Nope", "no category \"Nope\""},
        {"list " + root_ + " pictures", "expected models, scripts, cards or frames"},
        {"list " + dir_ + "/missing models", "missing: no such folder"},
        {"paste " + root_ + " models", "nothing was copied"},
        {"frobnicate " + root_ + " models", "unknown command"},
        {"list " + root_ + " models --answer maybe", "--answer maybe"},
        {"delete " + root_ + " models a --answer yes --trash " + dir_ + "/no-such-trash", "No trash"},
    };
    for (const Case& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.back(), '\n');
    }
    EXPECT_TRUE(Exists("One/a.tjm"));
    EXPECT_TRUE(Exists("One/b.tjm"));
}

// A command the file system refuses ends with the system's reason on its last line.
TEST_F(AlbumToolTest, FailuresGiveTheReason) {
    Write("One/a.tjm", "A");
    struct Case {
        std::string args;
        std::string reason;
    } cases[] = {
        {"rename " + root_ + " models a " + std::string(300, 'n'), "File name too long"},
        {"rename " + root_ + " models a x/y", "\"x/y\" is not a plain file name"},
        {"rename " + root_ + " models a ..", "\"..\" is not a plain file name"},
    };
    for (const Case& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        // Starting the search at size minus 2 skips the final newline, so last is the final line.
        // For example, "x\ny\n" gives "y\n".
        const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
        EXPECT_NE(last.find("was not done: "), std::string::npos) << last;
        EXPECT_NE(last.find(c.reason), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_TRUE(Exists("One/a.tjm"));
}

// A command that is not there, or one given wrong arguments in any step, is refused before
// the album is opened: no category gets an info file.
TEST_F(AlbumToolTest, ABadStepIsRefusedBeforeAnyFolderIsWritten) {
    Write("One/a.tjm", "A");
    // The nested folder checks that no info file is written at any depth.
    Write("Two/deeper/b.tjm", "B");
    for (const std::string& args : {"bogus " + root_ + " models", "list " + root_ + " models + frobnicate",
                                    "list " + root_ + " models + rename a", "cut " + root_ + " models",
                                    "list " + root_ + " models + paste a"}) {
        Result r = Run(args);
        EXPECT_EQ(r.status, 1) << args;
        for (const auto& e : fs::recursive_directory_iterator(root_))
            EXPECT_NE(e.path().filename(), "_info_.ini") << args << ": " << e.path();
        // Neither a category info file nor ROOT/_album_.ini may exist after a refused run.
        EXPECT_FALSE(Exists("_album_.ini")) << args;
    }
}

}  // namespace
