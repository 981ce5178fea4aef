/*
 * Forks a child that asks to be traced, stops itself, then runs the command through /bin/sh. The
 * parent steps it from system call to system call and, at the entry of an open or openat whose
 * name matches the path, leaves it stopped there and records its id in pid_. A pipe tells the
 * parent, before it waits, whether PTRACE_TRACEME failed. Release detaches the child so the open
 * goes ahead. Start calls Release first, so one OpenHold holds at most one program at a time.
 */
#include "tools/qvexport/tests/OpenHold.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qvexporttest {

namespace {

// The file name a stopped open names: up to the first NUL, at most PATH_MAX bytes.
std::string ReadName(pid_t pid, unsigned long long address) {
    std::string name;
    char chunk[256];
    // Reads 256-byte chunks at successive offsets until a chunk holds a NUL or 4096 bytes are
    // gathered; a read that fails or returns nothing ends the loop with what was read so far.
    while (name.size() < 4096) {
        iovec local{chunk, sizeof chunk};
        iovec remote{reinterpret_cast<void*>(address + name.size()), sizeof chunk};
        const ssize_t n = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
        if (n <= 0) break;
        const void* end = std::memchr(chunk, 0, size_t(n));
        // Keeps only the bytes before the NUL, or the whole chunk when there is none, so the next
        // read starts at address + name.size().
        name.append(chunk, end ? static_cast<const char*>(end) - chunk : size_t(n));
        if (end) break;
    }
    return name;
}

}  // namespace

pid_t OpenHold::Start(const std::string& command, const std::string& path, std::string* why) {
    Release();
    // Reset here so Refused() speaks only of this Start.
    refused_ = false;
    int ready[2];
    if (::pipe(ready) != 0) {
        *why = std::strerror(errno);
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        *why = std::strerror(errno);
        ::close(ready[0]);
        ::close(ready[1]);
        return -1;
    }
    if (pid == 0) {
        ::close(ready[0]);
        // (one byte back when this process cannot be watched)
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            // The byte makes the parent's read return 1; a child that is traced instead just
            // closes its end, and that read returns 0.
            [[maybe_unused]] ssize_t n = ::write(ready[1], "n", 1);
            ::_exit(127);
        }
        ::close(ready[1]);
        ::raise(SIGSTOP);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    char refused = 0;
    // Blocks until the child either writes the byte or closes the write end.
    const bool cannot = ::read(ready[0], &refused, 1) == 1;
    ::close(ready[0]);
    int status = 0;
    if (cannot) {
        ::waitpid(pid, &status, 0);
        *why = "this process may not watch its child (ptrace is refused)";
        refused_ = true;
        return -1;
    }
    // Follows the program's calls; exec stops and its own signals pass through.
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        *why = "the command ended before it started";
        return -1;
    }
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    // A signal caught at the last stop, handed back on the next PTRACE_SYSCALL so the program
    // still receives it.
    int deliver = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(intptr_t(deliver))) != 0 ||
            ::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
            *why = "the command ended before it opened " + path;
            return -1;
        }
        deliver = 0;
        const int sig = WSTOPSIG(status);
        if (sig == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) <= 0) continue;
            // Each system call stops twice, at entry and at exit; only the entry is examined,
            // before the open has happened.
            if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
            const auto nr = info.entry.nr;
            const bool opens = nr == SYS_openat || nr == SYS_open;
            // openat takes the name as its second argument, open as its first; the comparison is
            // exact, so a relative name matches only as the program spells it.
            if (opens && ReadName(pid, info.entry.args[nr == SYS_openat ? 1 : 0]) == path) {
                // Returning here leaves the program stopped at the open's entry until Release
                // detaches it.
                pid_ = pid;
                return pid;
            }
        } else if (sig != SIGTRAP && status >> 16 == 0) {
            deliver = sig;  // a signal of its own
        }
    }
}

void OpenHold::Release() {
    // Nothing held, or already released.
    if (pid_ < 0) return;
    ::ptrace(PTRACE_DETACH, pid_, nullptr, nullptr);
    pid_ = -1;
}

}  // namespace qvexporttest
