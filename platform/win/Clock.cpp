/*
 * Serves GetTickCount from the steady clock or, after UseVirtualClock, from an atomic counter that
 * AdvanceClock moves. Advancing or leaving the virtual clock wakes every thread queue so timers
 * see the new time.
 */
#include "platform/win/Clock.h"

#include <atomic>
#include <chrono>

#include "platform/win/Internal.h"

namespace platform::win {

namespace {
std::atomic<bool> g_virtual{false};
std::atomic<DWORD> g_now{0};
}  // namespace

DWORD GetTickCount() {
    if (g_virtual.load()) return g_now.load();
    using namespace std::chrono;
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void UseVirtualClock(DWORD start) {
    g_now = start;
    g_virtual = true;
}

void UseRealClock() {
    g_virtual = false;
    detail::WakeAllQueues();
}

bool IsVirtualClock() { return g_virtual.load(); }

void AdvanceClock(DWORD ms) {
    g_now += ms;
    detail::WakeAllQueues();
}

}  // namespace platform::win
