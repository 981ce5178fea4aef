#pragma once
// The overview scroll bar (window class YKWaveScroll): a strip whose thumb shows the
// visible range within the whole wave. Dragging the thumb scrolls, dragging its edges
// zooms, pressing beside it pages (again after 500 ms, then every 200 ms). Changes are
// reported to the parent as kMsgScroll (command, record) as the notify flags allow.
#include <cstdint>

#include "platform/win/User.h"
#include "voxbench/views/WaveScrollRecord.h"

namespace voxbench::views {

// Registers YKWaveScroll alone (RegisterWaveFormClasses registers it with the wave form).
platform::win::BOOL RegisterWaveScrollClass(platform::win::HINSTANCE instance = nullptr);

WaveScrollRecord* GetWaveScroll(platform::win::HWND bar);

void SetScrollRange(platform::win::HWND bar, int32_t minimum, int32_t maximum, int redraw);
// Held within minimum .. maximum - page.
void SetScrollPosition(platform::win::HWND bar, int32_t position, int redraw);
void SetScrollPage(platform::win::HWND bar, int32_t page, int redraw);
void SetNotifyFlags(platform::win::HWND bar, uint32_t flags);
// By page / 8 (at least 1); reports 3 when the position moved.
void StepLeft(platform::win::HWND bar);
void StepRight(platform::win::HWND bar);
// Position = sample - page / 2, held within the range; reports 3.
void CenterOn(platform::win::HWND bar, int32_t sample);
// 1 page left, 5 page right, 6 home, 7 end; reports the command.
void ScrollCommand(platform::win::HWND bar, int command);

}  // namespace voxbench::views
