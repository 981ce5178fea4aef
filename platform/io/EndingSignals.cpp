#include "platform/io/EndingSignals.h"

#include <atomic>
#include <csignal>
#include <mutex>

namespace platform::io {

namespace {

constexpr int kMostCleanups = 8;
std::atomic<void (*)()> g_cleanups[kMostCleanups];
std::atomic<int> g_count{0};

void RunCleanupsAndEnd(int signal) {
    const int count = g_count.load();
    for (int i = 0; i < count && i < kMostCleanups; ++i)
        if (void (*cleanup)() = g_cleanups[i].load()) cleanup();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

bool RunAtEndingSignal(void (*cleanup)()) {
    static std::mutex adding;
    std::lock_guard lock(adding);
    const int at = g_count.load();
    if (at >= kMostCleanups) return false;
    g_cleanups[at].store(cleanup);
    g_count.store(at + 1);
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
            struct sigaction now {};
            if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
            struct sigaction running {};
            running.sa_handler = RunCleanupsAndEnd;
            sigemptyset(&running.sa_mask);
            ::sigaction(signal, &running, nullptr);
        }
    });
    return true;
}

}  // namespace platform::io
