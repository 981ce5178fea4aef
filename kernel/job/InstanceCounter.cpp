#include "kernel/job/InstanceCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io/EndingSignals.h"

namespace kernel {

namespace {

uint32_t Step(std::atomic_ref<uint32_t> counter) {
    uint32_t old = counter.load();
    uint32_t next;
    do {
        next = (old + 1) & 0xffff;
    } while (!counter.compare_exchange_weak(old, next));
    return next;
}

std::atomic<uint32_t> g_localCounter{0};

int Flock(int fd, int how) {
    int r;
    while ((r = ::flock(fd, how)) < 0 && errno == EINTR) {
    }
    return r;
}

// A shared lock on the counter. The user's own processes hold an exclusive lock only for the
// moment of removing it as they end, so the lock is tried a bounded number of times, a
// millisecond apart, never waited for.
bool TakeShared(int fd) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (Flock(fd, LOCK_SH | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK) return false;
        ::usleep(1000);
    }
    return false;
}

// True when `path` (the counter's file under /dev/shm) is the object open as `fd`.
bool Names(const char* path, int fd) {
    const int named = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (named < 0) return false;
    struct stat a {}, b {};
    const bool same = ::fstat(fd, &a) == 0 && ::fstat(named, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    ::close(named);
    return same;
}

// The counters this process uses. Each is held with a shared lock from its first use until the
// process ends, normally or by a signal that ends it: the last process to end finds no other
// lock on it and removes it, so that no counter stays behind once no program of the user runs.
// A process killed outright leaves its counter to the next one that ends.
struct Held {
    std::atomic<int> fd{-1};
    pid_t owner = 0;  // (a child forked from it shares its lock: only the holder lets go)
    uint32_t* word = nullptr;
    char name[96] = {};
    char path[112] = {};  // under /dev/shm, where shm_open keeps it
};
constexpr int kMostCounters = 8;
Held g_held[kMostCounters];
std::mutex g_holding;

// Async-signal-safe.
void Release(Held& h) {
    const int fd = h.fd.exchange(-1);
    if (fd < 0) return;
    if (h.owner == ::getpid() && Flock(fd, LOCK_EX | LOCK_NB) == 0 && Names(h.path, fd)) ::unlink(h.path);
    ::close(fd);
}

void ReleaseAll() {
    for (Held& h : g_held) Release(h);
}

struct ReleaseAtExit {
    ~ReleaseAtExit() { ReleaseAll(); }
};

uint32_t* Word(const std::string& name) {
    std::lock_guard lock(g_holding);
    Held* free = nullptr;
    for (Held& h : g_held) {
        if (h.fd.load() >= 0 && name == h.name) return h.word;
        if (h.fd.load() < 0 && !h.word && !free) free = &h;
    }
    if (!free || name.size() >= sizeof free->name || name.empty() || name[0] != '/') return nullptr;
    static ReleaseAtExit atExit;
    static const bool atSignal = platform::io::RunAtEndingSignal(ReleaseAll);
    (void)atSignal;
    // A last user that was ending may have removed the name between our open and our lock:
    // that object went with it, and the name is opened anew.
    const std::string path = "/dev/shm" + name;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Private to the user (0600): other users' processes cannot move the counter. An
        // object of that name that is not the user's own and private (another user planted
        // it, or opened it up) is not used, and nobody else's lock on it is waited for: the
        // process counts on its own then.
        const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return nullptr;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
            !TakeShared(fd)) {
            ::close(fd);
            return nullptr;
        }
        if (!Names(path.c_str(), fd)) {
            ::close(fd);
            continue;
        }
        bool ok = ::fstat(fd, &st) == 0;
        // A fresh object is zero-filled; growing it to its size again changes nothing.
        if (ok && st.st_size < off_t(sizeof(uint32_t))) ok = ::ftruncate(fd, sizeof(uint32_t)) == 0;
        void* p = ok ? ::mmap(nullptr, sizeof(uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
        if (p == MAP_FAILED) {
            ::close(fd);
            return nullptr;
        }
        // (the mapping stays for the process's life: a word of the process's memory)
        free->word = static_cast<uint32_t*>(p);
        free->owner = ::getpid();
        std::memcpy(free->name, name.c_str(), name.size() + 1);
        std::memcpy(free->path, path.c_str(), path.size() + 1);
        free->fd.store(fd);
        return free->word;
    }
    return nullptr;
}

}  // namespace

std::string InstanceCounterName() { return "/qv-render-kernel." + std::to_string(::getuid()); }

int NextInstanceId(const std::string& shmName) {
    if (uint32_t* word = Word(shmName)) return static_cast<int>(Step(std::atomic_ref<uint32_t>(*word)));
    uint32_t old = g_localCounter.load(), next;
    do {
        next = (old + 1) & 0xffff;
    } while (!g_localCounter.compare_exchange_weak(old, next));
    return static_cast<int>(next);
}

int NextInstanceId() { return NextInstanceId(InstanceCounterName()); }

}  // namespace kernel
