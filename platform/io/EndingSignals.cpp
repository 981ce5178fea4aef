#include "platform/io/EndingSignals.h"

#include <atomic>
#include <csignal>
#include <mutex>

namespace platform::io {

namespace {

constexpr int kMostCleanups = 8;
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
std::atomic<void (*)()> g_cleanups[kMostCleanups];
std::atomic<int> g_count{0};
// The handler found in place for each signal when it is one that ends the process too: that
// of another module that carries its own copy of these clean-ups (a library loaded into the
// program). It runs after ours.
void (*g_chained[NSIG])(int) = {};

void RunCleanupsAndEnd(int signal) {
    const int count = g_count.load();
    for (int i = 0; i < count && i < kMostCleanups; ++i)
        if (void (*cleanup)() = g_cleanups[i].load()) cleanup();
    if (signal > 0 && signal < NSIG && g_chained[signal]) g_chained[signal](signal);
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
        for (int signal : kSignals) {
            struct sigaction now {};
            if (::sigaction(signal, nullptr, &now) != 0) continue;
            // A handler that runs once and then leaves the signal to end the process
            // (SA_RESETHAND, as ours) is such a handler of another module: it is chained.
            // Any other the program chose is left in place.
            const bool ending = !(now.sa_flags & SA_SIGINFO) && now.sa_handler != SIG_DFL &&
                                now.sa_handler != SIG_IGN && (now.sa_flags & SA_RESETHAND);
            if (now.sa_handler != SIG_DFL && !ending) continue;
            if (ending) g_chained[signal] = now.sa_handler;
            struct sigaction running {};
            running.sa_handler = RunCleanupsAndEnd;
            running.sa_flags = SA_RESETHAND;
            sigemptyset(&running.sa_mask);
            ::sigaction(signal, &running, nullptr);
        }
    });
    return true;
}

}  // namespace platform::io
