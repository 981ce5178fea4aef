// The per-user album roots: seeded once from the install folder, never overwritten, and a
// clear error when the user folder cannot hold them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "modules/common/AlbumRoots.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"

using namespace modules;
namespace fs = std::filesystem;

namespace {

// Returns the whole file as text, and empty text when the file cannot be opened.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the missing parent folders first, so each test can write nested install files in one
// call.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

class AlbumRootsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.Create("qv-albumroots-"));
        platform::io::SetDataRoot(root_.path());
        // The install folder and the user data folder both follow the data root set just above, so
        // each test gets fresh ones.
        install_ = fs::path(platform::io::InstallFolder());
        user_ = fs::path(platform::io::UserFolder(platform::io::UserFolderKind::Data));
    }
    void TearDown() override {
        ::chmod(user_.c_str(), 0700);
        platform::io::SetDataRoot("");
    }
    platform::io::PrivateTempDir root_;
    fs::path install_, user_;
};

TEST_F(AlbumRootsTest, SeededOnceFromTheInstallFolderAndNeverOverwritten) {
    Write(install_ / "card/root.ini", "[Root]\n");
    Write(install_ / "card/birthday/cake.cnt", "cake");
    Write(install_ / "card/birthday/_info_.ini", "info");
    std::string error;
    // The first request copies the whole install card tree, including its subfolders, into the
    // user folder.
    const std::string folder = AlbumRootFolder(AlbumRoot::Card, &error);
    ASSERT_EQ(folder, (user_ / "card").string()) << error;
    EXPECT_EQ(Read(user_ / "card/root.ini"), "[Root]\n");
    EXPECT_EQ(Read(user_ / "card/birthday/cake.cnt"), "cake");

    // The user's changes stand; the install folder's new files do not come in.
    Write(user_ / "card/birthday/_info_.ini", "mine");
    fs::remove(user_ / "card/root.ini");
    Write(install_ / "card/new.cnt", "new");
    // The root already exists, so the request only joins the relative path onto it; the edited
    // file, the removed one and the new install file all stay as the user left them.
    EXPECT_EQ(AlbumRootFile(AlbumRoot::Card, "birthday/_info_.ini"), (user_ / "card/birthday/_info_.ini").string());
    EXPECT_EQ(Read(user_ / "card/birthday/_info_.ini"), "mine");
    EXPECT_FALSE(fs::exists(user_ / "card/root.ini"));
    EXPECT_FALSE(fs::exists(user_ / "card/new.cnt"));
    // No staging folder is left beside the roots.
    for (const auto& e : fs::directory_iterator(user_)) EXPECT_EQ(e.path().filename().string()[0] == '.', false);
}

TEST_F(AlbumRootsTest, CopiesFromAReadOnlyInstallAreTheUsersToChange) {
    Write(install_ / "tps/greetings/greeting.tps", "script");
    // The install copy is made read-only, so the check below shows the user's copy gets owner read
    // and write anyway.
    ASSERT_EQ(::chmod((install_ / "tps/greetings/greeting.tps").c_str(), 0444), 0);
    std::string error;
    ASSERT_EQ(AlbumRootFolder(AlbumRoot::Script, &error), (user_ / "tps").string()) << error;
    struct stat st {};
    ASSERT_EQ(::stat((user_ / "tps/greetings/greeting.tps").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0600, 0600u);
    ::chmod((install_ / "tps/greetings/greeting.tps").c_str(), 0644);
}

TEST_F(AlbumRootsTest, EveryRootHasItsFolderNameAndAMissingInstallFolderGivesAnEmptyRoot) {
    const std::pair<AlbumRoot, const char*> roots[] = {
        {AlbumRoot::Card, "card"},   {AlbumRoot::Model, "tjm"},   {AlbumRoot::Script, "tps"},
        {AlbumRoot::Frame, "frame"}, {AlbumRoot::Music, "music"}, {AlbumRoot::Effect, "effect"},
    };
    // The install folder is named in capitals while the root is "tps"; the copy of hello.tps
    // checked below shows the match.
    Write(install_ / "TPS/hello.tps", "script");  // found without regard to case
    for (const auto& [root, name] : roots) {
        EXPECT_STREQ(AlbumRootName(root), name);
        std::string error;
        EXPECT_EQ(AlbumRootFolder(root, &error), (user_ / name).string()) << error;
        EXPECT_TRUE(fs::is_directory(user_ / name));
    }
    EXPECT_EQ(Read(user_ / "tps/hello.tps"), "script");
    // No "effect" folder exists in the install folder, yet the root is still created, just empty.
    EXPECT_TRUE(fs::is_empty(user_ / "effect"));
}

TEST_F(AlbumRootsTest, AnUnwritableUserFolderIsAClearErrorAndLeavesNothing) {
    Write(install_ / "music/tune.mid", "MThd");
    fs::create_directories(user_);
    ASSERT_EQ(::chmod(user_.c_str(), 0500), 0);
    // Someone running with rights that ignore folder modes could still write here, so the test
    // would prove nothing and is skipped.
    if (::access(user_.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore the folder mode";
    std::string error;
    EXPECT_EQ(AlbumRootFolder(AlbumRoot::Music, &error), "");
    EXPECT_NE(error.find("music"), std::string::npos) << error;
    // A file lookup under a root that could not be made gives empty text as well.
    EXPECT_EQ(AlbumRootFile(AlbumRoot::Music, "tune.mid"), "");
}

TEST_F(AlbumRootsTest, AFileInTheRootsPlaceIsNotTakenForTheRoot) {
    // A plain file takes the root's path; the request must fail and leave the file's content
    // untouched.
    Write(user_ / "frame", "not a folder");
    std::string error;
    EXPECT_EQ(AlbumRootFolder(AlbumRoot::Frame, &error), "");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Read(user_ / "frame"), "not a folder");
}

}  // namespace
