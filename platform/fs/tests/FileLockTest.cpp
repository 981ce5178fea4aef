/*
 * Tests FileLock in private temporary folders. Locks in one process exclude each other, because
 * each FileLock opens its own descriptor. A lock removed by its holder hands over to a waiter on
 * the re-created file. A forked child blocks until the parent unlocks. UserLockFolder is checked
 * under varied environment variables.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/fs/FileLock.h"
#include "platform/io/TempDir.h"

using platform::fs::FileLock;

// a and b each open the file separately, so b's flock conflicts with a's even within one process.
TEST(FileLock, SecondHolderInTheSameProcessWaits) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvlock"));
    FileLock a("exportlock", dir.path()), b("exportlock", dir.path()), other("otherlock", dir.path());
    ASSERT_TRUE(a.Lock());
    EXPECT_FALSE(b.TryLock());
    EXPECT_TRUE(other.TryLock());  // names are independent
    a.Unlock();
    EXPECT_TRUE(b.TryLock());
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("exportlock.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A lock named after something passing goes with its holder; one that waited on the removed
// file takes the lock on the file the name gives now, so two holders never hold one name.
TEST(FileLock, ALockRemovedByItsHolderLeavesNoFileAndStillExcludes) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvlock"));
    FileLock first("export-output-1", dir.path()), waiting("export-output-1", dir.path()),
        later("export-output-1", dir.path());
    ASSERT_TRUE(first.Lock());
    // TryLock opened the file before its flock failed, so waiting keeps a descriptor on the first
    // holder's file.
    EXPECT_FALSE(waiting.TryLock());  // it has the first holder's file open
    first.UnlockAndRemove();
    EXPECT_NE(::access(dir.file("export-output-1.lock").c_str(), F_OK), 0);
    // The flock succeeds on the unlinked file, but the name no longer leads to it. So acquire
    // closes it, re-creates the file by name and locks that.
    ASSERT_TRUE(waiting.TryLock());
    EXPECT_FALSE(later.TryLock());
    // later failed only because the lock is busy (EWOULDBLOCK), not because of an error.
    EXPECT_TRUE(later.HeldElsewhere());
    waiting.UnlockAndRemove();
    ASSERT_TRUE(later.TryLock());
    later.UnlockAndRemove();
    EXPECT_NE(::access(dir.file("export-output-1.lock").c_str(), F_OK), 0);
}

// Two processes contend: the child blocks in Lock until the parent releases.
TEST(FileLock, TwoProcessesTakeTurns) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvlock"));
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    FileLock parent("save", dir.path());
    ASSERT_TRUE(parent.Lock());
    using Clock = std::chrono::steady_clock;
    // start is taken before fork, so the child's elapsed time covers the parent's whole hold.
    auto start = Clock::now();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipefd[0]);
        FileLock child("save", dir.path());
        // Expected to fail at once: the parent still holds the lock.
        bool tried = child.TryLock();  // must fail while the parent holds it
        bool got = child.Lock();
        // Lock returns only after the parent's Unlock, so ms should be at least the parent's
        // sleep.
        long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        char answer[64];
        int n = snprintf(answer, sizeof answer, "%d %d %ld", tried ? 1 : 0, got ? 1 : 0, ms);
        (void)!::write(pipefd[1], answer, static_cast<size_t>(n));
        // _exit leaves the child without running the test framework's exit handlers.
        _exit(0);
    }
    ::close(pipefd[1]);
    // The parent holds the lock for 300 ms; the check of 250 ms leaves 50 ms of slack.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    parent.Unlock();
    char buf[64] = {};
    // read blocks until the child writes its answer, or returns 0 if the child ends without one.
    ssize_t got = ::read(pipefd[0], buf, sizeof buf - 1);
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_GT(got, 0);
    int tried = -1, locked = -1;
    long ms = -1;
    ASSERT_EQ(sscanf(buf, "%d %d %ld", &tried, &locked, &ms), 3);
    EXPECT_EQ(tried, 0);
    EXPECT_EQ(locked, 1);
    EXPECT_GE(ms, 250);
}

// Runs against the real environment, whichever folder it yields.
TEST(FileLock, UserFolderIsPrivate) {
    std::string error;
    std::string folder = platform::fs::UserLockFolder(&error);
    ASSERT_FALSE(folder.empty()) << error;
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

// Where the lock file goes: the runtime folder only when it is ours and closed to others,
// else the state folder; never the temporary folder.
TEST(FileLock, UserFolderIsTheRuntimeOrStateFolderNeverTemp) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-lockfolder-"));
    const std::string runtime = dir.path() + "/run", root = dir.path() + "/root", temp = dir.path() + "/tmp";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(runtime.c_str(), (dir.path() + "/runlink").c_str()), 0);
    // Records whether the variable was set, and its value, so it can be restored at the end.
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return std::pair<bool, std::string>(v != nullptr, v ? v : "");
    };
    const auto oldRuntime = keep("XDG_RUNTIME_DIR"), oldRoot = keep("QV_DATA_ROOT"), oldTemp = keep("TMPDIR");
    ::setenv("QV_DATA_ROOT", root.c_str(), 1);
    ::setenv("TMPDIR", temp.c_str(), 1);
    struct Case {
        const char* runtime;  // nullptr: unset
        mode_t mode;
        bool inRuntime;
    };
    const std::string link = dir.path() + "/runlink";
    // Only a real, absolute 0700 runtime folder is taken. A 0755 mode, a symlink (lstat sees the
    // link), a relative path, an empty value and an unset variable all fall back to the state
    // folder.
    const Case cases[] = {
        {runtime.c_str(), 0700, true},
        {runtime.c_str(), 0755, false},  // open to others
        {link.c_str(), 0700, false},     // a link
        {"relative/run", 0700, false},
        {"", 0700, false},
        {nullptr, 0700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.runtime ? c.runtime : "(unset)") + " " + std::to_string(c.mode));
        // The mode applies to the real folder that both the runtime path and the link lead to.
        ASSERT_EQ(::chmod(runtime.c_str(), c.mode), 0);
        if (c.runtime) ::setenv("XDG_RUNTIME_DIR", c.runtime, 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        std::string error;
        const std::string folder = platform::fs::UserLockFolder(&error);
        EXPECT_EQ(folder, c.inRuntime ? runtime : root + "/state/locks") << error;
        struct stat st {};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u);
        FileLock lock("save", folder);
        ASSERT_TRUE(lock.Lock(&error)) << error;
        lock.Unlock();
        // rmdir succeeds only on an empty folder. The folder is then re-created for the next case.
        EXPECT_EQ(::rmdir(temp.c_str()), 0) << "the temporary folder holds something";
        ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    }
    // A state lock folder someone opened to others is refused, not used.
    ::unsetenv("XDG_RUNTIME_DIR");
    // Opening the state lock folder to others makes UserLockFolder refuse it, with an error,
    // rather than fall back further.
    ASSERT_EQ(::chmod((root + "/state/locks").c_str(), 0777), 0);
    std::string error;
    EXPECT_EQ(platform::fs::UserLockFolder(&error), "");
    EXPECT_NE(error.find("not a private folder"), std::string::npos) << error;
    ASSERT_EQ(::chmod((root + "/state/locks").c_str(), 0700), 0);

    // Each variable is restored, or unset if it was not set before the test.
    for (auto [name, old] : {std::pair{"XDG_RUNTIME_DIR", oldRuntime}, {"QV_DATA_ROOT", oldRoot}, {"TMPDIR", oldTemp}}) {
        if (old.first) ::setenv(name, old.second.c_str(), 1);
        else ::unsetenv(name);
    }
}
