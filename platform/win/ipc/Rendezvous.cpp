/*
 * Implements the per-user rendezvous: a private folder, lock files that keep a single instance,
 * and one Unix-socket server per process that answers requests for its windows. A client connects
 * to each peer socket, sends one length-prefixed frame that starts with the magic number and an op
 * code, reads one reply frame and closes. Every reply starts with a u32 status, followed by a
 * handle for find or a result for copy data. Both ends refuse a peer whose user id differs.
 * StartWindowServer makes the process visible, and StopWindowServer wakes the listener through a
 * pipe, joins it and removes the socket.
 */
#include "platform/win/ipc/Rendezvous.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/io/ByteReader.h"
#include "platform/io/ByteWriter.h"
#include "platform/io/EndingSignals.h"
#include "platform/win/User.h"

namespace platform::win::ipc {

namespace {

constexpr uint32_t kMagic = 0x31575651;  // "QVW1"
// 64 << 20 is 64 MiB; ReadFrame refuses any frame longer than this before sizing a buffer.
constexpr uint32_t kMaxRequest = 64u << 20;
enum : uint8_t { OpFind = 1, OpCopyData = 2, OpRestore = 3 };

bool Fail(std::string* e, const std::string& text) {
    if (e) *e = text;
    return false;
}

// For example, 1234 gives "1234.sock"; SweepDeadSockets and PeerSockets match this form, and
// FindRemoteWindow reads the pid back from it.
std::string SocketName(int pid) { return std::to_string(pid) + ".sock"; }

// The published socket goes with its process, however it ends: at exit, and on the signals
// that end a process by default (the handler removes it, then lets the signal end the
// process as it would have). The path lies in a fixed buffer, as a handler may use no other.
char g_published[sizeof(sockaddr_un::sun_path)];
pid_t g_publisher = 0;  // a child made by fork() leaves its parent's socket alone

// Unlinks only in the process that recorded g_publisher, and only while the buffer is non-empty;
// StopWindowServer empties it after unlinking the socket itself.
void RemovePublished() {
    if (g_published[0] && ::getpid() == g_publisher) ::unlink(g_published);
}

// The caller has already checked that the path plus its terminator fits sun_path. Handlers are
// registered once, so repeated start and stop cycles only replace the recorded path.
void RemoveOnExit(const std::string& path) {
    std::memcpy(g_published, path.c_str(), path.size() + 1);
    g_publisher = ::getpid();
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit(RemovePublished);
        platform::io::RunAtEndingSignal(RemovePublished);
    });
}

// Sockets of processes that are gone (killed before they could remove theirs).
void SweepDeadSockets(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        // Only digits followed by ".sock" qualify: "4321.sock" passes, while "a1.sock" and ".sock"
        // are skipped.
        if (n.size() <= 5 || n.compare(n.size() - 5, 5, ".sock") != 0 ||
            n.find_first_not_of("0123456789") != n.size() - 5)
            continue;
        const long pid = std::strtol(n.c_str(), nullptr, 10);
        struct stat st {};
        // Skips our own pid, entries that are not sockets (lstat does not follow links) and
        // sockets owned by another user.
        if (pid <= 0 || pid == ::getpid() || ::lstat((dir + "/" + n).c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) ||
            st.st_uid != ::getuid())
            continue;
        // Signal 0 only probes. ESRCH means the process is gone, so its socket is removed; success
        // or EPERM leaves it in place.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) ::unlink((dir + "/" + n).c_str());
    }
    ::closedir(d);
}

// Loops because send may write only part of the buffer. MSG_NOSIGNAL turns a closed peer into an
// error instead of SIGPIPE. EINTR is retried, and any other error or a zero return fails.
bool WriteAll(int fd, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    while (n) {
        ssize_t k = ::send(fd, b, n, MSG_NOSIGNAL);
        if (k <= 0) {
            if (k < 0 && errno == EINTR) continue;
            return false;
        }
        b += k, n -= size_t(k);
    }
    return true;
}

bool ReadAll(int fd, void* p, size_t n) {
    auto* b = static_cast<uint8_t*>(p);
    while (n) {
        ssize_t k = ::recv(fd, b, n, 0);
        // A return of 0 means the peer closed before n bytes arrived, which counts as failure.
        if (k <= 0) {
            if (k < 0 && errno == EINTR) continue;
            return false;
        }
        b += k, n -= size_t(k);
    }
    return true;
}

// Frames: u32 length, then the body.
bool SendFrame(int fd, const std::vector<uint8_t>& body) {
    // The length goes out as four raw bytes in host order, and ReadFrame reads it back the same
    // way.
    uint32_t n = uint32_t(body.size());
    return WriteAll(fd, &n, 4) && WriteAll(fd, body.data(), body.size());
}

bool ReadFrame(int fd, std::vector<uint8_t>& body) {
    uint32_t n = 0;
    if (!ReadAll(fd, &n, 4) || n > kMaxRequest) return false;
    body.resize(n);
    return ReadAll(fd, body.data(), n);
}

void SetTimeouts(int fd, int ms) {
    // For example, 2500 ms becomes {2, 500000}. The limit applies to each send or receive call,
    // not to the whole exchange.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool PeerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // Unreadable credentials count as another user.
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

int Connect(const std::string& path, int timeoutMs) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // A path that would not fit with its terminator is refused rather than truncated.
    if (path.size() >= sizeof a.sun_path) {
        ::close(fd);
        return -1;
    }
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    SetTimeouts(fd, timeoutMs);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || !PeerIsUs(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Uses one connection per request; a failure at connect, send or receive returns false.
bool Ask(const std::string& socket, const std::vector<uint8_t>& request, std::vector<uint8_t>& reply, int timeoutMs) {
    int fd = Connect(socket, timeoutMs);
    if (fd < 0) return false;
    bool ok = SendFrame(fd, request) && ReadFrame(fd, reply);
    ::close(fd);
    return ok;
}

// The wake pipe lets StopWindowServer interrupt the listener's blocking poll. g_server owns the
// object from a successful start until stop.
struct Server {
    int fd = -1;
    std::string path;
    std::thread thread;
    std::atomic<bool> stop{false};
    int wake[2] = {-1, -1};
};
Server* g_server = nullptr;

std::vector<uint8_t> Handle(const std::vector<uint8_t>& req) {
    platform::io::ByteReader r(req.data(), req.size());
    platform::io::ByteWriter w;
    uint32_t magic = 0;
    uint8_t op = 0;
    // A malformed header or an unknown op gets a reply of a single 0 status.
    if (!r.u32(magic) || magic != kMagic || !r.u8(op)) {
        w.u32(0);
        return std::move(w.buffer());
    }
    // A string is a u8 presence flag, then a u32 length (at most 4096) and its bytes. When absent,
    // s stays empty and present is false.
    auto readString = [&](std::string& s, bool& present) {
        uint8_t has = 0;
        uint32_t n = 0;
        if (!r.u8(has)) return false;
        present = has != 0;
        if (!present) return true;
        if (!r.u32(n) || n > 4096) return false;
        s.resize(n);
        return r.bytes(s.data(), n);
    };
    if (op == OpFind) {
        std::string cls, title;
        bool hasCls = false, hasTitle = false;
        if (!readString(cls, hasCls) || !readString(title, hasTitle)) {
            w.u32(0);
            return std::move(w.buffer());
        }
        // An absent string becomes null, so that criterion matches any window. The reply is 1 or
        // 0, then the handle, which is 0 when nothing was found.
        HWND h = FindWindow(hasCls ? cls.c_str() : nullptr, hasTitle ? title.c_str() : nullptr);
        w.u32(h ? 1 : 0);
        w.u64(reinterpret_cast<uint64_t>(h));
        return std::move(w.buffer());
    }
    uint64_t handle = 0;
    // Copy data and restore both name a window handle, which is checked with IsWindow first; a
    // stale handle gets status 0.
    if (!r.u64(handle) || !IsWindow(reinterpret_cast<HWND>(handle))) {
        w.u32(0);
        return std::move(w.buffer());
    }
    HWND target = reinterpret_cast<HWND>(handle);
    if (op == OpCopyData) {
        uint64_t sender = 0, dwData = 0;
        uint32_t size = 0;
        std::span<const uint8_t> bytes;
        if (!r.u64(sender) || !r.u64(dwData) || !r.u32(size) || !r.view(size, bytes)) {
            w.u32(0);
            return std::move(w.buffer());
        }
        std::vector<uint8_t> copy(bytes.begin(), bytes.end());
        // lpData points into a private copy of the payload; an empty payload passes null.
        COPYDATASTRUCT cds{ULONG_PTR(dwData), size, size ? copy.data() : nullptr};
        // The sender's handle belongs to the other process; it is passed on as a number.
        LRESULT res = SendMessage(target, WM_COPYDATA, WPARAM(sender), reinterpret_cast<LPARAM>(&cds));
        w.u32(1);
        w.i64(int64_t(res));
        return std::move(w.buffer());
    }
    if (op == OpRestore) {
        // Restores the window only when it is minimised, but brings it forward in both cases. The
        // reply is 1 whatever these calls return.
        if (IsIconic(target)) ShowWindow(target, SW_RESTORE);
        SetForegroundWindow(target);
        w.u32(1);
        return std::move(w.buffer());
    }
    w.u32(0);
    return std::move(w.buffer());
}

void Serve(Server* s) {
    while (!s->stop) {
        // Waits without a timeout on both the listener and the pipe. A poll error simply loops,
        // and any event on the pipe ends the loop before accept.
        pollfd fds[2] = {{s->fd, POLLIN, 0}, {s->wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) break;
        int c = ::accept4(s->fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        // Connections are served one at a time on this thread, so five-second limits bound how
        // long one slow client can hold each read or write.
        SetTimeouts(c, 5000);
        std::vector<uint8_t> req;
        // Peers of another user are refused before anything is read.
        if (PeerIsUs(c) && ReadFrame(c, req)) SendFrame(c, Handle(req));
        ::close(c);
    }
}

// Lists every ".sock" entry except our own without probing it; stale ones then fail in Ask.
std::vector<std::string> PeerSockets() {
    std::vector<std::string> out;
    std::string dir = RendezvousFolder();
    if (dir.empty()) return out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    std::string mine = SocketName(getpid());
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 5 && n.compare(n.size() - 5, 5, ".sock") == 0 && n != mine) out.push_back(dir + "/" + n);
    }
    ::closedir(d);
    return out;
}

}  // namespace

// lstat reports a link rather than following it. The 077 test rejects any group or other bit: 0750
// fails, 0700 passes.
bool CheckPrivateFolder(const std::string& path, std::string* error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return Fail(error, path + ": " + std::strerror(errno));
    if (S_ISLNK(st.st_mode)) return Fail(error, path + ": is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return Fail(error, path + ": not a folder");
    if (st.st_uid != getuid()) return Fail(error, path + ": owned by another user");
    if (st.st_mode & 077) return Fail(error, path + ": open to other users");
    return true;
}

std::string RendezvousFolder(std::string* error) {
    std::string path;
    if (const char* e = std::getenv("QV_WIN_RENDEZVOUS"); e && *e) {
        path = e;
    } else if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) {
        path = std::string(x) + "/qv-win";
    } else {
        path = "/tmp/qv-win-" + std::to_string(getuid());
    }
    // An existing folder is accepted here but still has to pass CheckPrivateFolder, so one made by
    // someone else is refused.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = path + ": " + std::strerror(errno);
        return {};
    }
    if (!CheckPrivateFolder(path, error)) return {};
    return path;
}

SingleInstance::SingleInstance(const std::string& name) {
    std::string dir = RendezvousFolder(&error_);
    if (dir.empty()) return;
    // Rejecting a slash or a leading dot keeps the lock file inside the folder and rules out names
    // like "..".
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') {
        error_ = "bad instance name";
        return;
    }
    std::string path = dir + "/" + name + ".lock";
    // O_NOFOLLOW refuses a symbolic link placed at the lock path.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = path + ": " + std::strerror(errno);
        return;
    }
    // A non-blocking exclusive lock. On failure the descriptor is closed, so first() reports false
    // and held() reports true.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error_ = "another instance holds " + path;
        held_ = true;
        ::close(fd);
        return;
    }
    fd_ = fd;
}

SingleInstance::~SingleInstance() {
    // Closing the descriptor releases the lock; the lock file stays on disk.
    if (fd_ >= 0) ::close(fd_);
}

bool StartWindowServer(std::string* error) {
    // A second call does nothing while a server is running.
    if (g_server) return true;
    std::string dir = RendezvousFolder(error);
    if (dir.empty()) return false;
    auto* s = new Server;
    SweepDeadSockets(dir);
    s->path = dir + "/" + SocketName(getpid());
    ::unlink(s->path.c_str());  // a socket of an earlier process with our number
    s->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (s->path.size() >= sizeof a.sun_path) {
        const std::string why = s->path + ": the name is longer than a socket's " +
                                std::to_string(sizeof a.sun_path - 1) + " bytes (a shorter rendezvous folder is needed)";
        if (s->fd >= 0) ::close(s->fd);
        delete s;
        return Fail(error, why);
    }
    if (s->fd < 0 || ::pipe2(s->wake, O_CLOEXEC) != 0) {
        if (s->fd >= 0) ::close(s->fd);
        delete s;
        return Fail(error, "cannot make the window socket");
    }
    std::memcpy(a.sun_path, s->path.c_str(), s->path.size() + 1);
    // A 077 umask during bind creates the socket file with no group or other access; the old mask
    // is restored straight after.
    mode_t old = ::umask(077);
    int rc = ::bind(s->fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::umask(old);
    if (rc != 0 || ::listen(s->fd, 16) != 0) {
        std::string why = s->path + ": " + std::strerror(errno);
        ::close(s->fd);
        ::close(s->wake[0]);
        ::close(s->wake[1]);
        delete s;
        return Fail(error, why);
    }
    // Removal at exit is recorded only once bind and listen have succeeded; the thread starts
    // last, before g_server is set.
    RemoveOnExit(s->path);
    s->thread = std::thread(Serve, s);
    g_server = s;
    return true;
}

void StopWindowServer() {
    if (!g_server) return;
    // The flag is set before the pipe byte wakes poll, and the join comes before closing any
    // descriptor the thread uses.
    g_server->stop = true;
    [[maybe_unused]] ssize_t n = ::write(g_server->wake[1], "x", 1);
    g_server->thread.join();
    ::close(g_server->fd);
    ::close(g_server->wake[0]);
    ::close(g_server->wake[1]);
    ::unlink(g_server->path.c_str());
    // Emptying the buffer makes the exit and signal handlers do nothing later.
    g_published[0] = 0;
    delete g_server;
    g_server = nullptr;
}

// Peers are asked in directory order and the first positive answer wins; peers that fail or do not
// match are skipped.
bool FindRemoteWindow(const char* className, const char* title, RemoteWindow* out, int timeoutMs) {
    platform::io::ByteWriter w;
    w.u32(kMagic);
    w.u8(OpFind);
    for (const char* s : {className, title}) {
        w.u8(s ? 1 : 0);
        if (s) {
            w.u32(uint32_t(std::strlen(s)));
            w.bytes(s, std::strlen(s));
        }
    }
    for (const std::string& sock : PeerSockets()) {
        std::vector<uint8_t> reply;
        if (!Ask(sock, w.buffer(), reply, timeoutMs)) continue;  // stale or not answering
        platform::io::ByteReader r(reply.data(), reply.size());
        uint32_t found = 0;
        uint64_t handle = 0;
        if (!r.u32(found) || !found || !r.u64(handle)) continue;
        if (out) {
            // The pid comes from the socket file name, so ".../1234.sock" gives 1234.
            std::string base = sock.substr(sock.rfind('/') + 1);
            *out = {std::atoi(base.c_str()), handle, sock};
        }
        return true;
    }
    return false;
}

bool SendRemoteCopyData(const RemoteWindow& to, uint64_t sender, ULONG_PTR dwData, const void* data, uint32_t size,
                        LRESULT* result, int timeoutMs) {
    // Leaves 64 bytes of the frame limit for the header; a non-zero size needs data.
    if (size > kMaxRequest - 64 || (size && !data)) return false;
    platform::io::ByteWriter w;
    w.u32(kMagic);
    w.u8(OpCopyData);
    w.u64(to.handle);
    w.u64(sender);
    w.u64(uint64_t(dwData));
    w.u32(size);
    if (size) w.bytes(data, size);
    std::vector<uint8_t> reply;
    if (!Ask(to.socket, w.buffer(), reply, timeoutMs)) return false;
    platform::io::ByteReader r(reply.data(), reply.size());
    uint32_t ok = 0;
    int64_t res = 0;
    // A zero status, such as for a stale handle, returns false and leaves *result untouched.
    if (!r.u32(ok) || !ok || !r.i64(res)) return false;
    if (result) *result = LRESULT(res);
    return true;
}

bool RestoreRemoteWindow(const RemoteWindow& to, int timeoutMs) {
    platform::io::ByteWriter w;
    w.u32(kMagic);
    w.u8(OpRestore);
    w.u64(to.handle);
    std::vector<uint8_t> reply;
    if (!Ask(to.socket, w.buffer(), reply, timeoutMs)) return false;
    platform::io::ByteReader r(reply.data(), reply.size());
    uint32_t ok = 0;
    return r.u32(ok) && ok;
}

}  // namespace platform::win::ipc
