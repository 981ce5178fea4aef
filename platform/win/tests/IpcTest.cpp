// Between processes: the private rendezvous folder, single instance, and a second process
// that finds the first by class and hands it WM_COPYDATA through the command-line sender.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/io/TempDir.h"
#include "platform/win/ipc/Rendezvous.h"

using namespace platform::win;

// Passed to posix_spawn so the spawned helpers inherit this process's environment, including the
// QV_WIN_RENDEZVOUS value that SetUp sets; test, peer and sender therefore look in the same
// folder.
extern char** environ;

namespace {

// Helper programs are looked up under $QV_BUILD_DIR/platform/win; without the variable they are
// looked up relative to the current directory.
std::string BuildDir() {
    const char* b = std::getenv("QV_BUILD_DIR");
    return b ? std::string(b) + "/platform/win" : ".";
}

// Runs args[0] as a path, since posix_spawn does no PATH search, with all of args as its argv.
// Returns the child's pid, or -1 if the spawn failed. The argv array points into args, so args
// must stay alive for the call.
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Blocks until the process ends and returns its exit code. A child ended by a signal gives -1, so
// a test that expects a code also checks that the child exited normally.
int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test gets a fresh private temp dir and points QV_WIN_RENDEZVOUS at its "rv" entry. The
// first test expects that entry to be a 0700 folder once RendezvousFolder has run.
class Ipc : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.Create("ipc"));
        folder = tmp.file("rv");
        // Overwrite flag 1, so any value from the shell or an earlier test is replaced.
        setenv("QV_WIN_RENDEZVOUS", folder.c_str(), 1);
    }
    // Cleared so that no later code uses a folder inside this test's temp dir.
    void TearDown() override { unsetenv("QV_WIN_RENDEZVOUS"); }
    platform::io::PrivateTempDir tmp;
    std::string folder;
};

TEST_F(Ipc, RendezvousFolderMustBePrivate) {
    std::string err;
    ASSERT_FALSE(ipc::RendezvousFolder(&err).empty()) << err;
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // Only the owner bits may be set: 0700 means no access for the group or for others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Open to others, a link, a file: refused.
    std::string open = tmp.file("open");
    // 0755 gives group and others read and search access, which CheckPrivateFolder must refuse and
    // name in its message.
    mkdir(open.c_str(), 0755);
    EXPECT_FALSE(ipc::CheckPrivateFolder(open, &err));
    EXPECT_NE(err.find("open to other users"), std::string::npos);
    std::string link = tmp.file("link");
    ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
    // A link to the same folder that just passed is still refused, so the check looks at the link
    // itself and not at its target.
    setenv("QV_WIN_RENDEZVOUS", link.c_str(), 1);
    EXPECT_TRUE(ipc::RendezvousFolder(&err).empty());
    EXPECT_NE(err.find("symbolic link"), std::string::npos);
    std::string file = tmp.file("file");
    std::ofstream(file) << "x";
    // A plain file in place of a folder also fails; no message text is checked for this case.
    EXPECT_FALSE(ipc::CheckPrivateFolder(file, &err));
    // Changing a folder's owner to another id needs root, so this branch only runs as root.
    if (getuid() == 0) {  // a folder of another user
        std::string theirs = tmp.file("theirs");
        mkdir(theirs.c_str(), 0700);
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(ipc::CheckPrivateFolder(theirs, &err));
        EXPECT_NE(err.find("another user"), std::string::npos);
    }
}

TEST_F(Ipc, ARendezvousFolderTooDeepForASocketIsNamedInTheError) {
    // A private folder whose socket names cannot fit a socket address (108 bytes).
    std::string deep = folder;
    while (deep.size() < 120) deep += "/deeper-folder";
    // -m 700 makes the innermost folder private, so its length is the only fault. The path is
    // single-quoted for the shell.
    ASSERT_EQ(std::system(("mkdir -p -m 700 '" + deep + "'").c_str()), 0);
    setenv("QV_WIN_RENDEZVOUS", deep.c_str(), 1);
    // Any server this process started earlier is stopped first, so the start below must set up
    // under the deep folder.
    ipc::StopWindowServer();
    std::string err;
    EXPECT_FALSE(ipc::StartWindowServer(&err));
    // The message must contain the offending path itself and must name the socket length limit.
    EXPECT_NE(err.find(deep), std::string::npos) << err;
    EXPECT_NE(err.find("longer than a socket's"), std::string::npos) << err;
}

TEST_F(Ipc, SingleInstanceHeldForTheObjectsLife) {
    {
        // The lock is held for as long as the object lives. A second object with the same name is
        // refused while the first exists, and once the block ends the name is free again.
        ipc::SingleInstance first("app");
        EXPECT_TRUE(first.first()) << first.error();
        ipc::SingleInstance second("app");
        EXPECT_FALSE(second.first());
        EXPECT_NE(second.error().find("another instance"), std::string::npos);
    }
    ipc::SingleInstance again("app");
    EXPECT_TRUE(again.first());
    // A name that climbs out of the folder with ".." is refused.
    ipc::SingleInstance bad("../escape");
    EXPECT_FALSE(bad.first());
}

TEST_F(Ipc, SecondProcessHandsCopyDataToTheFirst) {
    std::string ready = tmp.file("ready"), out = tmp.file("out");
    // The peer gets the ready and output paths and no third argument, so it stops its server
    // before it exits.
    pid_t peer = Spawn({BuildDir() + "/win_ipc_peer", ready, out});
    ASSERT_GT(peer, 0);
    // Polls up to 200 times at 20 ms, about 4 s, for the ready file. The peer writes that file
    // only once its lock, window and server are up.
    for (int i = 0; i < 200 && access(ready.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(access(ready.c_str(), F_OK), 0);
    // The second start sees the first instance.
    ipc::SingleInstance second("qvzo-test");
    EXPECT_FALSE(second.first());
    // A stale socket (its process is gone) is skipped.
    {
        // Binds and closes a socket in the <pid>.sock form: the file stays but nothing listens on
        // it. FindRemoteWindow must pass over it rather than fail.
        int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::string p = folder + "/1.sock";
        // Copies the terminator too; the path must fit in sun_path.
        std::memcpy(a.sun_path, p.c_str(), p.size() + 1);
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        close(s);
    }
    ipc::RemoteWindow w;
    EXPECT_FALSE(ipc::FindRemoteWindow("NoSuchClass", nullptr, &w));
    ASSERT_TRUE(ipc::FindRemoteWindow("qvzocommuclass", nullptr, &w));  // classes compare without case
    // The window found is reported with the pid of the process that published it, here the peer.
    EXPECT_EQ(w.pid, peer);
    EXPECT_TRUE(ipc::RestoreRemoteWindow(w));
    // The command-line sender delivers record 2 with some bytes; the window answers 77.
    pid_t sender = Spawn({BuildDir() + "/qv_copydata", "--class", "QVZOCommuClass", "2", "hello"});
    // The sender exits 0 after delivering. The peer then leaves its loop on the first WM_COPYDATA
    // and also exits 0.
    EXPECT_EQ(Wait(sender), 0);
    EXPECT_EQ(Wait(peer), 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    // The peer writes the record number, the payload bytes and wParam, separated by colons.
    EXPECT_EQ(line, "2:hello:0");
    // Nobody left to answer.
    EXPECT_FALSE(ipc::FindRemoteWindow("QVZOCommuClass", nullptr, &w));
    pid_t none = Spawn({BuildDir() + "/qv_copydata", "--class", "QVZOCommuClass", "2"});
    // With no window of that class left, the sender exits with code 2.
    EXPECT_EQ(Wait(none), 2);
}

// A published socket goes with its process however it ends; one that a killed process left
// is swept by the next server that starts.
TEST_F(Ipc, APublishedSocketGoesWithItsProcess) {
    // Each case starts a fresh peer, ends it one way, then checks whether its <pid>.sock file is
    // still there.
    const struct {
        const char* name;
        const char* mode;  // the peer's third argument
        int signal;        // sent once it is ready; 0: it gets its copy data and ends
        bool left;         // its socket is left behind (to be swept)
    } cases[] = {
        {"server stopped", "stop", 0, false},
        {"exit alone", "leave", 0, false},
        {"SIGTERM", "stop", SIGTERM, false},
        {"SIGHUP", "stop", SIGHUP, false},
        {"SIGKILL", "stop", SIGKILL, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The ready file from the previous case is removed, or else the wait below would pass at
        // once.
        const std::string ready = tmp.file("ready"), out = tmp.file("out");
        ::unlink(ready.c_str());
        pid_t peer = Spawn({BuildDir() + "/win_ipc_peer", ready, out, c.mode});
        ASSERT_GT(peer, 0);
        // Up to 500 polls at 20 ms, about 10 s.
        for (int i = 0; i < 500 && access(ready.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(access(ready.c_str(), F_OK), 0);
        // Published sockets are named <pid>.sock inside the rendezvous folder.
        const std::string socket = folder + "/" + std::to_string(peer) + ".sock";
        ASSERT_EQ(access(socket.c_str(), F_OK), 0);
        // Signal cases kill the waiting peer. The other cases send copy data, so the peer quits
        // its loop and returns, and in stop mode it stops its server first.
        if (c.signal) {
            ::kill(peer, c.signal);
        } else {
            pid_t sender = Spawn({BuildDir() + "/qv_copydata", "--class", "QVZOCommuClass", "2", "bye"});
            EXPECT_EQ(Wait(sender), 0);
        }
        int status = 0;
        ::waitpid(peer, &status, 0);
        // Signal cases must end by that same signal, not by a normal exit. Even so, for SIGTERM
        // and SIGHUP the socket must be gone.
        const bool endedAsAsked = c.signal ? WIFSIGNALED(status) && WTERMSIG(status) == c.signal
                                           : WIFEXITED(status) && WEXITSTATUS(status) == 0;
        EXPECT_TRUE(endedAsAsked) << status;
        // Of the five cases, only SIGKILL expects its socket to be left behind.
        EXPECT_EQ(access(socket.c_str(), F_OK) == 0, c.left);
        if (c.left) {
            // The next server started, here in this process, removes the leftover file. It is then
            // stopped so the next case starts clean.
            ASSERT_TRUE(ipc::StartWindowServer());
            EXPECT_NE(access(socket.c_str(), F_OK), 0) << "swept";
            ipc::StopWindowServer();
        }
    }
}

TEST_F(Ipc, AnotherUserCannotReachTheSockets) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    std::string ready = tmp.file("ready"), out = tmp.file("out");
    pid_t peer = Spawn({BuildDir() + "/win_ipc_peer", ready, out});
    for (int i = 0; i < 200 && access(ready.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string sock = folder + "/" + std::to_string(peer) + ".sock";
    // The forked child drops to another group and then another user; the group comes first,
    // because after setuid it could no longer change it. It then tries to connect. It exits 0 if
    // refused, 1 if connected, and 9 if it could not change its ids.
    pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(9);
        int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, sock.c_str(), sock.size() + 1);
        _exit(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 1 : 0);
    }
    EXPECT_EQ(Wait(child), 0);  // refused
    ipc::RemoteWindow w;
    // The test itself, still root, can find the peer. The one message it sends makes the peer
    // quit, so it can be reaped.
    ASSERT_TRUE(ipc::FindRemoteWindow("QVZOCommuClass", nullptr, &w));
    ipc::SendRemoteCopyData(w, 0, 1, "x", 1, nullptr);
    EXPECT_EQ(Wait(peer), 0);
}

}  // namespace
