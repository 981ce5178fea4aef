#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

extern char** environ;

using namespace platform::io;

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void WriteText(const std::string& path, const std::string& text) {
    ASSERT_TRUE(WriteFileAtomically(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
}

std::string ReadText(const std::string& path) {
    std::vector<uint8_t> b;
    EXPECT_TRUE(ReadFileBytes(path, b)) << path;
    return std::string(b.begin(), b.end());
}

// A tempdir_owner process: its standard input stays open until Finish.
class Owner {
public:
    Owner(const std::vector<std::string>& args, const std::string& tmpdir) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        std::vector<std::string> env = {"TMPDIR=" + tmpdir};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.push_back(*e);
        std::vector<char*> envp, argv = {const_cast<char*>(TEMPDIR_OWNER_PATH)};
        for (auto& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> copy = args;
        for (auto& s : copy) argv.push_back(s.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, TEMPDIR_OWNER_PATH, &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = ::fdopen(out[0], "r");
    }
    ~Owner() { Finish(); }
    // The first line it prints (the folder's path).
    std::string Line() {
        char buf[4096];
        if (!out_ || !std::fgets(buf, sizeof buf, out_)) return {};
        std::string s = buf;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    void Kill() { Signal(SIGKILL); }
    void Signal(int signal) {
        if (pid_ > 0) ::kill(pid_, signal);
    }
    // Closes its input and answers its wait status.
    int Finish() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
        if (out_) std::fclose(out_);
        out_ = nullptr;
        int status = -1;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    FILE* out_ = nullptr;
};

}  // namespace

TEST(TempDir, OwnedFolderCarriesALockedOwnerFile) {
    PrivateTempDir dir;
    ASSERT_TRUE(dir.CreateOwned("qvown-"));
    EXPECT_EQ(dir.owner(), ::getpid());
    struct stat st {};
    ASSERT_EQ(::lstat(dir.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::string marker = dir.file(PrivateTempDir::kOwnerFileName);
    EXPECT_EQ(ReadText(marker), std::to_string(::getpid()) + "\n");
    // The owner holds the lock: nobody else can take it while the folder is in use.
    int fd = ::open(marker.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(fd);
    std::string path = dir.path();
    dir.Remove();
    EXPECT_FALSE(Exists(path));
}

TEST(TempDir, SweepRemovesOnlyFoldersOfDeadOwners) {
    PrivateTempDir parent;
    ASSERT_TRUE(parent.Create("qvsweep-"));
    Owner live({"hold", parent.path()}, parent.path());
    Owner dead({"hold", parent.path()}, parent.path());
    std::string livePath = live.Line(), deadPath = dead.Line();
    ASSERT_FALSE(livePath.empty());
    ASSERT_FALSE(deadPath.empty());
    WriteText(deadPath + "/left.avi", "frames");
    dead.Kill();
    dead.Finish();
    ASSERT_TRUE(Exists(deadPath));  // a killed process cleans nothing

    PrivateTempDir ours;  // owned by this process, which lives
    ASSERT_TRUE(ours.CreateOwned("qvown-", parent.path()));
    ASSERT_EQ(::mkdir((parent.path() + "/qvown-nomarker").c_str(), 0700), 0);
    // A link named like an owned folder, pointing at a dead owner's folder copy elsewhere.
    PrivateTempDir elsewhere;
    ASSERT_TRUE(elsewhere.Create("qvelse-"));
    WriteText(elsewhere.file(PrivateTempDir::kOwnerFileName), "1\n");
    WriteText(elsewhere.file("keep"), "k");
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (parent.path() + "/qvown-link").c_str()), 0);

    EXPECT_EQ(SweepDeadTempDirs(parent.path(), "qvown-"), 1);
    struct Case { std::string path; bool kept; };
    for (const auto& c : {Case{deadPath, false}, Case{livePath, true}, Case{ours.path(), true},
                          Case{parent.path() + "/qvown-nomarker", true}, Case{parent.path() + "/qvown-link", true},
                          Case{elsewhere.file("keep"), true}})
        EXPECT_EQ(Exists(c.path), c.kept) << c.path;
    EXPECT_EQ(SweepDeadTempDirs(parent.path(), ""), 0);  // an empty prefix sweeps nothing

    // Once the live owner ends normally its folder is gone too.
    EXPECT_EQ(live.Finish(), 0);
    EXPECT_FALSE(Exists(livePath));
}

// A process killed while making its owned folder leaves it without an owner file; once
// unchanged for a day such a folder goes, unless something else lies in it.
TEST(TempDir, SweepRemovesHalfMadeFoldersADayOld) {
    PrivateTempDir parent;
    ASSERT_TRUE(parent.Create("qvsweep-"));
    const std::string staged = std::string(PrivateTempDir::kOwnerFileName) + ".new";
    struct Case {
        const char* name;
        std::vector<std::string> files;
        bool old, kept;
    } cases[] = {
        {"qvown-staged", {staged}, true, false},
        {"qvown-empty", {}, true, false},
        {"qvown-recent", {staged}, false, true},
        {"qvown-more", {staged, "frame.bmp"}, true, true},
        {"qvown-other", {"frame.bmp"}, true, true},
    };
    const time_t twoDaysAgo = ::time(nullptr) - 2 * 24 * 60 * 60;
    for (const Case& c : cases) {
        const std::string folder = parent.path() + "/" + c.name;
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        for (const std::string& f : c.files) WriteText(folder + "/" + f, "1\n");
        if (c.old) {
            struct timespec times[2] = {{twoDaysAgo, 0}, {twoDaysAgo, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
        }
    }
    // The staged owner file still locked: its maker lives, however long it takes.
    const std::string held = parent.path() + "/qvown-held";
    ASSERT_EQ(::mkdir(held.c_str(), 0700), 0);
    const int fd = ::open((held + "/" + staged).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    struct timespec times[2] = {{twoDaysAgo, 0}, {twoDaysAgo, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, held.c_str(), times, 0), 0);

    EXPECT_EQ(SweepDeadTempDirs(parent.path(), "qvown-"), 2);
    for (const Case& c : cases) EXPECT_EQ(Exists(parent.path() + "/" + c.name), c.kept) << c.name;
    EXPECT_TRUE(Exists(held));
    ::close(fd);
}

TEST(TempDir, RemovalAndNewFilesNeverFollowLinks) {
    PrivateTempDir outside;
    ASSERT_TRUE(outside.Create("qvoutside-"));
    WriteText(outside.file("precious"), "keep me");
    ASSERT_EQ(::mkdir(outside.file("folder").c_str(), 0700), 0);
    WriteText(outside.file("folder/inner"), "keep me too");

    PrivateTempDir dir;
    ASSERT_TRUE(dir.CreateOwned("qvown-"));
    ASSERT_EQ(::symlink(outside.file("precious").c_str(), dir.file("file-link").c_str()), 0);
    ASSERT_EQ(::symlink(outside.file("folder").c_str(), dir.file("folder-link").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(outside.path().c_str(), dir.file("sub/up").c_str()), 0);

    // A new file is never made through a planted link, nor over an existing file.
    std::string error;
    for (const char* name : {"file-link", "sub"}) {
        EXPECT_LT(CreateNewFile(dir.file(name), &error), 0) << name;
        EXPECT_NE(error.find(dir.file(name)), std::string::npos) << error;
    }
    ASSERT_EQ(::symlink(outside.file("new-file").c_str(), dir.file("dangling").c_str()), 0);
    EXPECT_LT(CreateNewFile(dir.file("dangling")), 0);
    EXPECT_FALSE(Exists(outside.file("new-file")));
    int fd = CreateNewFile(dir.file("fresh"));
    ASSERT_GE(fd, 0);
    ::close(fd);

    std::string path = dir.path();
    dir.Remove();
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(ReadText(outside.file("precious")), "keep me");
    EXPECT_EQ(ReadText(outside.file("folder/inner")), "keep me too");

    // RemoveTree on a link removes the link only.
    ASSERT_EQ(::symlink(outside.path().c_str(), (outside.path() + "-link").c_str()), 0);
    EXPECT_TRUE(RemoveTree(outside.path() + "-link"));
    EXPECT_FALSE(Exists(outside.path() + "-link"));
    EXPECT_TRUE(Exists(outside.file("precious")));
}

// The process's temporary folder is gone after every kind of end but a kill, and what a
// killed process left is swept by the next process that makes its folder.
TEST(TempDir, ProcessFolderGoesAtExit) {
    PrivateTempDir tmp;
    ASSERT_TRUE(tmp.Create("qvproc-"));
    {
        Owner holding({"process-hold"}, tmp.path());
        std::string path = holding.Line();
        ASSERT_EQ(path.rfind(tmp.path() + "/" + kProcessTempPrefix, 0), 0u) << path;
        EXPECT_TRUE(Exists(path + "/work.bin"));
        EXPECT_TRUE(Exists(path + "/" + PrivateTempDir::kOwnerFileName));
        EXPECT_EQ(holding.Finish(), 0);
        EXPECT_FALSE(Exists(path));
    }
    {
        Owner thrower({"throw"}, tmp.path());
        std::string path = thrower.Line();
        ASSERT_FALSE(path.empty());
        int status = thrower.Finish();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
        EXPECT_FALSE(Exists(path));
    }
    Owner killed({"process-hold"}, tmp.path());
    std::string left = killed.Line();
    ASSERT_FALSE(left.empty());
    killed.Kill();
    killed.Finish();
    ASSERT_TRUE(Exists(left + "/work.bin"));
    Owner next({"process"}, tmp.path());
    std::string nextPath = next.Line();
    EXPECT_EQ(next.Finish(), 0);
    EXPECT_NE(nextPath, left);
    EXPECT_FALSE(Exists(left));
    EXPECT_FALSE(Exists(nextPath));
}

// A process ended by SIGTERM (as a desktop session ends its programs) takes its folder,
// sub-folders and all, with it, and still ends by that signal.
TEST(TempDir, ProcessFolderGoesAtSigterm) {
    PrivateTempDir tmp;
    ASSERT_TRUE(tmp.Create("qvproc-"));
    Owner ended({"process-hold"}, tmp.path());
    const std::string path = ended.Line();
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(::mkdir((path + "/sub").c_str(), 0700), 0);
    ASSERT_TRUE(platform::io::WriteFileAtomically(path + "/sub/deeper.bin", std::vector<uint8_t>{1, 2, 3}));
    ended.Signal(SIGTERM);
    const int status = ended.Finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_FALSE(Exists(path));
}

// A program run in a temporary folder may make parts of it read-only; the folder still
// goes as a whole.
TEST(TempDir, ReadOnlySubFoldersAreRemovedToo) {
    std::string path;
    {
        PrivateTempDir dir;
        ASSERT_TRUE(dir.Create("qv-readonly-"));
        path = dir.path();
        ASSERT_EQ(::mkdir(dir.file("ro").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(dir.file("ro/deeper").c_str(), 0700), 0);
        WriteText(dir.file("ro/deeper/file"), "x");
        WriteText(dir.file("ro/file"), "x");
        ASSERT_EQ(::chmod(dir.file("ro/deeper").c_str(), 0500), 0);
        ASSERT_EQ(::chmod(dir.file("ro").c_str(), 0500), 0);
    }
    EXPECT_FALSE(Exists(path));
}
