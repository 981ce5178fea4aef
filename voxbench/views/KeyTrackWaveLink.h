#pragma once
// What the key track asks of its linked wave-form view (none linked: nothing).
#include <cstdint>

#include "platform/win/WinTypes.h"

namespace voxbench {

// The wave form's sample count (0 without one or without samples).
int64_t WaveLinkSampleCount(platform::win::HWND waveForm);
// The wave form's anchor and cursor become these samples, as they are.
void WaveLinkSetSelection(platform::win::HWND waveForm, int64_t anchor, int64_t cursor);
// The wave form draws again at once.
void WaveLinkRepaint(platform::win::HWND waveForm);

}  // namespace voxbench
