/*
 * Tests how the install folder is found from the registered script open command, how the default
 * export folder is chosen, what DeleteFolderTree removes and when work folders are swept. Each
 * test runs in a fresh data root from DataRootTest or in the process's real temporary folder.
 * OtherProcess starts a helper program that holds a temporary folder of its own, so the sweep can
 * be checked against both a live owner and a dead one.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "exportcontrol/control/InstallFolders.h"
#include "exportcontrol/control/QvPackCtrl.h"
#include "exportcontrol/control/WorkFolders.h"
#include "exportcontrol/control/tests/ControlTestSupport.h"
#include "exportcontrol/stages/DeleteFolderTree.h"
#include "platform/io/TempDir.h"
#include "platform/win/registry/Registry.h"

namespace {

using namespace exportcontrol;
namespace fs = std::filesystem;
namespace win = platform::win;

// Creates or opens the key and writes a REG_SZ whose size counts the terminating null. A failed
// create ends only this helper, through ASSERT_EQ, not the calling test.
void SetString(win::HKEY root, const std::string& path, const char* name, const std::string& value) {
    win::HKEY key = nullptr;
    ASSERT_EQ(win::RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, win::KEY_WRITE, nullptr, &key, nullptr),
              win::ERROR_SUCCESS);
    win::RegSetValueEx(key, name, 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(value.c_str()),
                       win::DWORD(value.size() + 1));
    win::RegCloseKey(key);
}

using Folders = qvpacktest::DataRootTest;

TEST_F(Folders, InstallFolderFromTheScriptOpenCommand) {
    fs::create_directories(file("editor/bin"));
    struct Case {
        const char* what;
        std::string progId, command;
        bool resolved;
        std::string folder;
    };
    const Case cases[] = {
        {"nothing registered", "", "", false, ""},
        {"a program in an existing folder", "QvEdit.Script", file("editor/bin/qvedit") + " %1", true,
         file("editor/bin/")},
        {"backslashes", "QvEdit.Script", file("editor/bin/qvedit") + "\\x", true, file("editor/bin/qvedit/")},
        {"a leading quote", "QvEdit.Script", "\"" + file("editor/bin/qvedit") + "\" \"%1\"", false, ""},
        {"a folder that is not there", "QvEdit.Script", file("gone/qvedit") + " %1", false, ""},
        {"no separator", "QvEdit.Script", "qvedit %1", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case registers nothing. Later cases overwrite the same two keys, so each case
        // sees only its own command.
        if (!c.progId.empty()) {
            SetString(win::HKEY_CLASSES_ROOT, ".tps", "", c.progId);
            SetString(win::HKEY_CLASSES_ROOT, c.progId + "\\shell\\Open\\Command", "", c.command);
        }
        // Starting from "untouched" shows that a failed resolve leaves the out argument as it was.
        std::string out = "untouched";
        // The backslash case expects the backslash to count as a separator, so "qvedit\x" gives
        // "editor/bin/qvedit/". Resolving needs that folder to exist, so it is made before the
        // call and removed after it, and later cases see no such folder.
        bool backslashFolder = c.command.find('\\') != std::string::npos && c.resolved;
        if (backslashFolder) fs::create_directories(file("editor/bin/qvedit"));
        EXPECT_EQ(ResolveInstallFolder(&out), c.resolved);
        EXPECT_EQ(out, c.resolved ? c.folder : "untouched");
        // Files come from there, or else from the install data folder.
        fs::create_directories(install() + "/profile");
        // A resolved folder already ends in '/', so the name is joined to it directly. Without
        // one, the path is expected under the install data folder as "profile".
        std::string expected = c.resolved ? c.folder + "Profile" : install() + "/profile";
        EXPECT_EQ(MakeInstallPath("Profile"), expected);
        if (backslashFolder) fs::remove(file("editor/bin/qvedit"));
    }
}

TEST_F(Folders, DefaultExportFolder) {
    // The raw pointer holds the one reference a new control starts with, and the Release at the
    // end drops it.
    auto* k = new CQvPackCtrl;
    // Without ExprRes there is none.
    EXPECT_EQ(k->GetDefaultExportFolder(file("nowhere")), "");
    InstallExprRes();
    // An existing folder is kept.
    EXPECT_EQ(k->GetDefaultExportFolder(root_.path()), root_.path());
    // Else the documents folder, made when missing, with the export folder made in it.
    std::string out = k->GetDefaultExportFolder(file("nowhere"));
    EXPECT_EQ(out, root_.path() + "/documents/Talking Head Movies");
    EXPECT_TRUE(fs::is_directory(out));
    // The registry's data folder comes first when it exists.
    SetString(win::HKEY_LOCAL_MACHINE, "Software\\DORNVAL\\Parlamo", "Parlamo Data Directory", file("data") + "/");
    // The registry's data folder does not exist yet, so the documents folder is still used.
    // Removing the export folder first checks that it gets made again.
    fs::remove(out);
    EXPECT_EQ(k->GetDefaultExportFolder(""), root_.path() + "/documents/Talking Head Movies");
    // Once the registry's folder exists, it wins, and the export folder is made inside it.
    fs::create_directories(file("data"));
    out = k->GetDefaultExportFolder("");
    EXPECT_EQ(out, file("data") + "/Talking Head Movies");
    EXPECT_TRUE(fs::is_directory(out));
    k->Release();
}

TEST_F(Folders, DeleteFolderTreeRemovesFilesNeverFollowsLinks) {
    fs::create_directories(file("outside/inner"));
    std::ofstream(file("outside/keep.txt")) << "keep";
    std::string work = file("QVMEDIA1f");
    fs::create_directories(work);
    std::ofstream(work + "/qvw1.wav") << "wave";
    std::ofstream(work + "/qvb1-0000.bmp") << "frame";
    // A read-only file is removed too, and each link is removed without its target.
    fs::permissions(work + "/qvb1-0000.bmp", fs::perms::owner_read);
    fs::create_symlink(file("outside/keep.txt"), work + "/file-link");
    fs::create_symlink(file("outside"), work + "/folder-link");
    DeleteFolderTree(work);
    EXPECT_FALSE(fs::exists(fs::symlink_status(work)));
    EXPECT_TRUE(fs::exists(file("outside/keep.txt")));
    EXPECT_TRUE(fs::exists(file("outside/inner")));

    // A folder that holds a sub-folder is emptied of files and stays.
    fs::create_directories(work + "/sub");
    // Only files lying directly inside are removed. The sub-folder and its file survive, and so
    // does the folder holding them.
    std::ofstream(work + "/sub/deep.bin") << "x";
    std::ofstream(work + "/top.bin") << "x";
    DeleteFolderTree(work);
    EXPECT_TRUE(fs::exists(work + "/sub/deep.bin"));
    EXPECT_FALSE(fs::exists(work + "/top.bin"));

    // A link named as the folder is left, and so is what it points at.
    fs::create_symlink(file("outside"), file("QVMEDIA2f"));
    DeleteFolderTree(file("QVMEDIA2f"));
    EXPECT_TRUE(fs::is_symlink(file("QVMEDIA2f")));
    EXPECT_TRUE(fs::exists(file("outside/keep.txt")));
}

// A process that keeps its temporary folder (with a work folder in it) until told.
struct OtherProcess {
    // in carries the helper's stdin and out its stdout. The helper prints its temporary folder,
    // which the parent reads with a single read of at most 4095 bytes and keeps without trailing
    // line ends. If a pipe or the exec fails, folder stays empty, and the tests assert against
    // that.
    OtherProcess() {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::execl(TEMPDIR_OWNER_PATH, TEMPDIR_OWNER_PATH, "process-hold", nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // The write end of the helper's stdin stays open until Kill closes it.
        stdinFd = in[1];
        char buffer[4096];
        ssize_t n = ::read(out[0], buffer, sizeof buffer - 1);
        ::close(out[0]);
        if (n > 0) {
            folder.assign(buffer, size_t(n));
            while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r')) folder.pop_back();
        }
    }
    void Kill() {
        // SIGKILL is followed by waitpid, so the process is gone and reaped before any sweep looks
        // at its folder. Setting pid to 0 makes a second Kill, such as the one from the
        // destructor, skip this step.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = 0;
        }
        if (stdinFd >= 0) ::close(stdinFd);
        stdinFd = -1;
    }
    ~OtherProcess() { Kill(); }
    pid_t pid = -1;
    int stdinFd = -1;
    std::string folder;
};

TEST(WorkFolders, SweepTakesOwnAndDeadFoldersOnly) {
    std::string own = platform::io::ProcessTempPath();
    ASSERT_FALSE(own.empty());
    fs::create_directories(own + "/QVMEDIA1a2b");
    std::ofstream(own + "/QVMEDIA1a2b/qvw1a2b.wav") << "wave";
    fs::create_directories(own + "/kept");

    // Both helpers hold a folder, and only dead is killed before the sweep. Its whole temporary
    // folder therefore goes, while live's work folder stays, as does this process's unprefixed
    // "kept".
    OtherProcess live, dead;
    ASSERT_FALSE(live.folder.empty());
    ASSERT_FALSE(dead.folder.empty());
    fs::create_directories(live.folder + "/QVMEDIA77");
    fs::create_directories(dead.folder + "/QVMEDIA78");
    dead.Kill();

    DeleteTempWorkFolders();
    EXPECT_FALSE(fs::exists(own + "/QVMEDIA1a2b"));
    EXPECT_TRUE(fs::exists(own + "/kept"));
    EXPECT_TRUE(fs::exists(live.folder + "/QVMEDIA77"));
    EXPECT_FALSE(fs::exists(dead.folder));
    live.Kill();
    // With live killed as well, the next sweep takes its folder too.
    DeleteTempWorkFolders();
    EXPECT_FALSE(fs::exists(live.folder));
    fs::remove(own + "/kept");
}

TEST(WorkFolders, FirstAndLastControlSweep) {
    std::string own = platform::io::ProcessTempPath();
    // The count starts at zero, so the first control made here is the first live one in the
    // process.
    ASSERT_EQ(LiveControls(), 0);
    fs::create_directories(own + "/QVMEDIA10");
    auto* first = new CQvPackCtrl;
    EXPECT_FALSE(fs::exists(own + "/QVMEDIA10"));
    fs::create_directories(own + "/QVMEDIA11");
    // Going from one live control to two does not sweep, and neither does dropping back to one.
    // Only the last release sweeps QVMEDIA11.
    auto* second = new CQvPackCtrl;
    EXPECT_TRUE(fs::exists(own + "/QVMEDIA11"));  // another control may be exporting into it
    second->Release();
    EXPECT_TRUE(fs::exists(own + "/QVMEDIA11"));
    first->Release();
    EXPECT_FALSE(fs::exists(own + "/QVMEDIA11"));
    EXPECT_EQ(LiveControls(), 0);
}

}  // namespace
