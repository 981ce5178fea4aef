#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>
#include <optional>

#include "platform/io/DataRootOption.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/tests/ScopedEnv.h"

using namespace platform::io;
namespace fs = std::filesystem;

namespace {

using testenv::Env;

class UserFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.Create("qv-folders-"));
        SetDataRoot({});
        for (const char* v : {"QV_DATA_ROOT", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.Set(v, nullptr);
        env.Set("HOME", tmp.file("home").c_str());
    }
    void TearDown() override {
        SetDataRoot({});
        // Read-only folders made by a test are removable again.
        for (auto& e : fs::recursive_directory_iterator(tmp.path()))
            if (e.is_directory()) ::chmod(e.path().c_str(), 0700);
    }
    static void Touch(const std::string& path, const std::string& text = "x") {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    PrivateTempDir tmp;
    Env env;
};

TEST_F(UserFolders, XdgFoldersAndTheirDefaults) {
    const std::string home = tmp.file("home");
    EXPECT_EQ(UserFolder(UserFolderKind::Config), home + "/.config/talkinghead");
    EXPECT_EQ(UserFolder(UserFolderKind::Data), home + "/.local/share/talkinghead");
    EXPECT_EQ(UserFolder(UserFolderKind::Cache), home + "/.cache/talkinghead");
    EXPECT_EQ(UserFolder(UserFolderKind::State), home + "/.local/state/talkinghead");
    env.Set("XDG_CONFIG_HOME", "/x/cfg/");
    env.Set("XDG_DATA_HOME", "/x/data");
    env.Set("XDG_CACHE_HOME", "/x/cache");
    env.Set("XDG_STATE_HOME", "relative/state");  // not absolute: ignored, as XDG says
    EXPECT_EQ(UserFolder(UserFolderKind::Config), "/x/cfg/talkinghead");
    EXPECT_EQ(UserFolder(UserFolderKind::Data), "/x/data/talkinghead");
    EXPECT_EQ(UserFolder(UserFolderKind::Cache), "/x/cache/talkinghead");
    EXPECT_EQ(UserFolder(UserFolderKind::State), home + "/.local/state/talkinghead");
}

TEST_F(UserFolders, DocumentsFolderFromUserDirs) {
    const std::string cfg = tmp.file("cfg"), home = tmp.file("home");
    env.Set("XDG_CONFIG_HOME", cfg.c_str());
    EXPECT_EQ(DocumentsFolder(), home + "/Documents");
    Touch(cfg + "/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(DocumentsFolder(), home + "/Dokumente");
    // Only asked for, the folder is named; made when a program needs it, parents too.
    EXPECT_FALSE(std::filesystem::exists(home + "/Dokumente"));
    EXPECT_EQ(MakeDocumentsFolder(), home + "/Dokumente");
    EXPECT_TRUE(std::filesystem::is_directory(home + "/Dokumente"));
}

// QV_DATA_ROOT and SetDataRoot (what --data-root does) move every folder into one tree;
// SetDataRoot replaces the variable, also for the programs started from here.
TEST_F(UserFolders, DataRootMovesEverything) {
    struct Case {
        const char* variable;
        const char* option;
        const char* expectedRoot;
    };
    for (const Case& c : {Case{"/t/env", nullptr, "/t/env"}, Case{nullptr, "/t/opt/", "/t/opt"},
                          Case{"/t/env", "/t/opt", "/t/opt"}}) {
        env.Set("QV_DATA_ROOT", c.variable);
        if (c.option) SetDataRoot(c.option);
        const std::string r = c.expectedRoot;
        EXPECT_EQ(DataRoot(), r);
        EXPECT_EQ(std::string(std::getenv("QV_DATA_ROOT") ? std::getenv("QV_DATA_ROOT") : ""), r);
        EXPECT_EQ(InstallFolder(), r + "/share/talkinghead");
        EXPECT_EQ(UserFolder(UserFolderKind::Config), r + "/config");
        EXPECT_EQ(UserFolder(UserFolderKind::Data), r + "/data");
        EXPECT_EQ(UserFolder(UserFolderKind::Cache), r + "/cache");
        EXPECT_EQ(UserFolder(UserFolderKind::State), r + "/state");
        EXPECT_EQ(DocumentsFolder(), r + "/documents");
    }
    SetDataRoot({});
    EXPECT_EQ(DataRoot(), "");
    EXPECT_EQ(std::getenv("QV_DATA_ROOT"), nullptr);
}

// --data-root is taken out of the command line wherever it stands before "--"; the other
// arguments keep their order.
TEST_F(UserFolders, DataRootOption) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> rest;
        const char* root;  // nullptr: the option is refused
    };
    const std::vector<Case> cases = {
        {{"tool", "a", "--data-root", "/r1", "b"}, {"tool", "a", "b"}, "/r1"},
        {{"tool", "--data-root=/r2", "x"}, {"tool", "x"}, "/r2"},
        {{"tool", "x", "--", "--data-root", "/r3"}, {"tool", "x", "--", "--data-root", "/r3"}, ""},
        {{"tool", "--data-rooted", "y"}, {"tool", "--data-rooted", "y"}, ""},
        {{"tool", "y", "--data-root"}, {"tool", "y", "--data-root"}, nullptr},
        {{"tool", "--data-root=", "y"}, {"tool", "--data-root=", "y"}, nullptr},
    };
    for (const Case& c : cases) {
        SetDataRoot({});
        std::vector<std::string> storage = c.args;
        std::vector<char*> argv;
        for (std::string& a : storage) argv.push_back(a.data());
        argv.push_back(nullptr);
        int argc = int(storage.size());
        std::string error;
        const bool ok = TakeDataRootOption(argc, argv.data(), &error);
        EXPECT_EQ(ok, c.root != nullptr) << c.args[1];
        if (!ok) {
            EXPECT_EQ(error, "--data-root needs a folder");
        }
        EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + argc), c.rest) << c.args[1];
        EXPECT_EQ(argv[argc], nullptr);
        EXPECT_EQ(DataRoot(), c.root ? c.root : "") << c.args[1];
    }
}

// Stored names are matched without regard to case, with either separator; names that are
// absolute or climb out of the folder find nothing.
TEST_F(UserFolders, InstallNamesFoundWithoutCase) {
    SetDataRoot(tmp.path());
    const std::string install = InstallFolder();
    Touch(install + "/content/waiting.ani");
    Touch(tmp.file("outside.ini"));
    struct Case {
        const char* name;
        std::string expected;
    };
    for (const Case& c : {Case{"Content\\Waiting.ANI", install + "/content/waiting.ani"},
                          Case{"content/waiting.ani", install + "/content/waiting.ani"},
                          Case{".\\CONTENT\\\\waiting.ani", install + "/content/waiting.ani"},
                          Case{"CONTENT", install + "/content"},
                          Case{"content\\missing.ani", ""},
                          Case{"..\\..\\outside.ini", ""},
                          Case{"content/../../../outside.ini", ""},
                          Case{"/etc/passwd", ""},
                          Case{"", ""}})
        EXPECT_EQ(FindInstallFile(c.name), c.expected) << c.name;
}

// A read-only install folder with a fresh user folder: reading finds the install copy,
// writing lands in the user folder, and from then on the user copy is read.
TEST_F(UserFolders, UserCopyOverReadOnlyInstallCopy) {
    SetDataRoot(tmp.path());
    const std::string install = InstallFolder();
    Touch(install + "/settings/main.ini", "install");
    ASSERT_EQ(::chmod((install + "/settings").c_str(), 0500), 0);
    ASSERT_EQ(::chmod(install.c_str(), 0500), 0);

    EXPECT_EQ(FindDataFile("Settings\\Main.ini", UserFolderKind::Config), install + "/settings/main.ini");
    std::string error;
    const std::string path = UserFilePath(UserFolderKind::Config, "Settings\\Main.ini", &error);
    ASSERT_EQ(path, tmp.file("config/Settings/Main.ini")) << error;
    std::ofstream(path) << "user";
    EXPECT_EQ(Read(FindDataFile("settings/main.ini", UserFolderKind::Config)), "user");
    EXPECT_EQ(Read(install + "/settings/main.ini"), "install");
    // The same file again, in another case, is the existing user copy.
    EXPECT_EQ(UserFilePath(UserFolderKind::Config, "SETTINGS/MAIN.INI"), path);
    struct stat st {};
    ASSERT_EQ(::stat(tmp.file("config/Settings").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A user folder that cannot be made (a file in its place; permissions do not stop root)
// gives an empty path and a reason, never a throw: callers of caches go on without them.
TEST_F(UserFolders, UnmakableUserFolderGivesAReason) {
    SetDataRoot(tmp.path());
    Touch(tmp.file("cache"), "a file where the cache folder goes");
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case& c : {Case{"regions/a.rgn", "cannot make folder"}, Case{"a.rgn", "cannot make folder"},
                          Case{"../a.rgn", "not a relative file name"}, Case{"/tmp/a.rgn", "not a relative file name"}}) {
        std::string error;
        EXPECT_EQ(UserFilePath(UserFolderKind::Cache, c.name, &error), "") << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    EXPECT_EQ(Read(tmp.file("cache")), "a file where the cache folder goes");
}

// From the build tree the staged install folder is found above the test program, as
// share/talkinghead is found above bin/ when installed.
TEST_F(UserFolders, StagedInstallFolderOfTheBuildTree) {
    const char* build = std::getenv("QV_BUILD_DIR");
    if (!build) GTEST_SKIP() << "QV_BUILD_DIR not set";
    EXPECT_EQ(InstallFolder(), fs::canonical(std::string(build) + "/share/talkinghead").string());
}

}  // namespace
