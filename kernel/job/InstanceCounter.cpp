#include "kernel/job/InstanceCounter.h"

#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

std::string InstanceCounterName() { return "/qv-render-kernel." + std::to_string(::getuid()); }

int NextInstanceId(const std::string& shmName) {
    // Private to the user (0600): other users' processes cannot move the counter.
    const int fd = ::shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        struct stat st {};
        bool ok = ::fstat(fd, &st) == 0;
        // A fresh object is zero-filled; growing it to its size again changes nothing.
        if (ok && st.st_size < off_t(sizeof(uint32_t))) ok = ::ftruncate(fd, sizeof(uint32_t)) == 0;
        void* p = ok ? ::mmap(nullptr, sizeof(uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
        ::close(fd);
        if (p != MAP_FAILED) {
            const uint32_t id = Step(std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(p)));
            ::munmap(p, sizeof(uint32_t));
            return static_cast<int>(id);
        }
    }
    uint32_t old = g_localCounter.load(), next;
    do {
        next = (old + 1) & 0xffff;
    } while (!g_localCounter.compare_exchange_weak(old, next));
    return static_cast<int>(next);
}

int NextInstanceId() { return NextInstanceId(InstanceCounterName()); }

}  // namespace kernel
