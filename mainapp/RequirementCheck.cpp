/*
 * Decides whether the machine meets the program's minimum by calling two probe functions: MMX
 * first, then the display mode. SystemProbe binds them to the kernel's processor test and the
 * screen's current settings.
 */
#include "mainapp/RequirementCheck.h"

#include "kernel/player/HeadPlayer.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace mainapp {

namespace win = platform::win;

MachineProbe SystemProbe() {
    MachineProbe p;
    p.hasMmx = [] { return kernel::CHeadPlayer::HasMmx() != 0; };
    // The lambdas query the system when they are called, not when SystemProbe runs, so a mode
    // change in between is seen.
    p.display = [] {
        DisplayMode m;
        win::HDC dc = win::GetDC(nullptr);
        m.bitsPerPixel = win::GetDeviceCaps(dc, win::BITSPIXEL);
        win::ReleaseDC(nullptr, dc);
        m.width = win::GetSystemMetrics(win::SM_CXSCREEN);
        m.height = win::GetSystemMetrics(win::SM_CYSCREEN);
        return m;
    };
    return p;
}

bool DisplayMeetsMinimum(const DisplayMode& mode) {
    return mode.bitsPerPixel >= 16 && mode.width >= 800 && mode.height >= 600;
}

uint32_t FailedRequirement(const MachineProbe& probe) {
    // A probe with no function set counts as a failed requirement.
    if (!probe.hasMmx || !probe.hasMmx()) return kStringNoMmx;
    if (!probe.display || !DisplayMeetsMinimum(probe.display())) return kStringDisplayMode;
    return 0;
}

}  // namespace mainapp
