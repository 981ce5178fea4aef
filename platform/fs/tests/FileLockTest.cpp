#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/fs/FileLock.h"
#include "platform/io/TempDir.h"

using platform::fs::FileLock;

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

// Two processes contend: the child blocks in Lock until the parent releases.
TEST(FileLock, TwoProcessesTakeTurns) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvlock"));
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    FileLock parent("save", dir.path());
    ASSERT_TRUE(parent.Lock());
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipefd[0]);
        FileLock child("save", dir.path());
        bool tried = child.TryLock();  // must fail while the parent holds it
        bool got = child.Lock();
        long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        char answer[64];
        int n = snprintf(answer, sizeof answer, "%d %d %ld", tried ? 1 : 0, got ? 1 : 0, ms);
        (void)!::write(pipefd[1], answer, static_cast<size_t>(n));
        _exit(0);
    }
    ::close(pipefd[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    parent.Unlock();
    char buf[64] = {};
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
