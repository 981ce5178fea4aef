#pragma once
// The wave-form view (window class YKWaveForm): the samples of the visible range, the
// selection or cursor and the play cursor; the left button sets and extends the
// selection. Its parent gets kMsgSelection, kMsgScroll (6, 7 while dragging beyond an
// edge) and kMsgWaveRedrawing. Each operation takes the view's window; `redraw` 1 marks the
// view dirty and repaints it at once.
#include <cstdint>

#include "platform/win/User.h"
#include "voxbench/views/WaveFormRecord.h"

namespace voxbench::views {

inline constexpr char kWaveFormClass[] = "YKWaveForm";
inline constexpr char kWaveScrollClass[] = "YKWaveScroll";

// Registers YKWaveForm and YKWaveScroll (once; later calls answer TRUE).
platform::win::BOOL RegisterWaveFormClasses(platform::win::HINSTANCE instance = nullptr);

// The record of a wave-form view; nullptr for other windows.
WaveFormRecord* GetWaveForm(platform::win::HWND wave);

// Samples of the editor (not copied; mono, 8 or 16 bits). Anchor and cursor are held within
// the sample count; a view past the last sample moves back (or shows everything). `reset`
// shows the whole wave from sample 0 and redraws.
void SetWaveData(platform::win::HWND wave, const uint8_t* samples, uint32_t byteSize, int bitsPerSample,
                 int reset);
void SetViewStart(platform::win::HWND wave, int32_t start, int redraw);
void SetViewLength(platform::win::HWND wave, int32_t length, int redraw);
void MarkDirty(platform::win::HWND wave);
void SetWaveColour(platform::win::HWND wave, platform::win::COLORREF colour, int redraw);
void SetWaveEnabled(platform::win::HWND wave, int enabled);
void LinkKeyTrack(platform::win::HWND wave, platform::win::HWND keyTrack);

// Anchor and cursor = the snapped sample at x (0 without data); mirrored to the key track.
void SetAnchorAt(platform::win::HWND wave, int x, int redraw);
// Cursor = the snapped sample at x (at most the sample count); mirrored.
void ExtendTo(platform::win::HWND wave, int x, int redraw);
// Anchor 0, cursor the sample count; mirrored.
void SelectWhole(platform::win::HWND wave, int redraw);
// For the key track: anchor and cursor as given (held within the samples), not mirrored.
void SetWaveSelection(platform::win::HWND wave, int32_t anchor, int32_t cursor, int redraw);
// Snaps anchor and cursor to expression boundaries and mirrors them to the key track
// (a selection shorter than 0.99 ms collapses onto the anchor).
void ResnapWaveSelection(platform::win::HWND wave, int redraw);

void SetPlayPosition(platform::win::HWND wave, int32_t sample, int redraw);
void SetPlaying(platform::win::HWND wave, int playing);

// The sample at x (held within 0 .. width); an x outside starts the 50 ms auto-scroll timer.
int32_t XToSample(platform::win::HWND wave, int x);

}  // namespace voxbench::views
