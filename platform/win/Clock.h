#pragma once
// The layer's clock in milliseconds: the monotonic system clock, or a virtual clock that
// only moves when a test advances it (timers, double clicks and tooltip delays follow it).
#include "platform/win/WinTypes.h"

namespace platform::win {

DWORD GetTickCount();
void UseVirtualClock(DWORD start = 1000);
void UseRealClock();
bool IsVirtualClock();
// Moves the virtual clock on and wakes every thread queue so that due timers fire.
void AdvanceClock(DWORD ms);

}  // namespace platform::win
