#pragma once
// The machine's minimum for the program: a processor with MMX and a display of at least
// 16 bits per pixel and 800 by 600 pixels. Both probes can be replaced (tests).
#include <cstdint>
#include <functional>

namespace mainapp {

struct DisplayMode {
    int bitsPerPixel = 0;
    int width = 0;
    int height = 0;
};

struct MachineProbe {
    std::function<bool()> hasMmx;
    std::function<DisplayMode()> display;
};

// The kernel's processor test and the presenter's screen.
MachineProbe SystemProbe();

bool DisplayMeetsMinimum(const DisplayMode& mode);

// 0 when the machine will do, else the string id of the reason: 1053 (no MMX) or 1054
// (display below the minimum); the processor is checked first.
uint32_t FailedRequirement(const MachineProbe& probe);

inline constexpr uint32_t kStringNoMmx = 1053;
inline constexpr uint32_t kStringDisplayMode = 1054;

}  // namespace mainapp
