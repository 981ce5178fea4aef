#pragma once
// The key track view (window class "YKWaveVisual"): the editor's keys under the wave form,
// their expressions, levels, closed-mouth stretches and a time ruler; selection of times
// and expression ranges, level dragging. Reports to its parent with 0x403 (1 selection
// set, 2 changing, 3 double-click in a selected range, 4 a level changed, 5 a level is
// about to change first in a drag) and 0x404 with 6 or 7 (scroll while dragging beyond an
// edge). Every operation takes the track's window; `redraw` 1 repaints at once. The
// selection is mirrored to the linked wave form (LinkWaveForm), which snaps its ends to
// expression boundaries.
#include <cstdint>

#include "common/VisualKey.h"
#include "platform/win/WinTypes.h"

namespace voxbench::views {

struct KeyTrackRecord;

inline constexpr char kKeyTrackClass[] = "YKWaveVisual";
inline constexpr int kKeyTrackHeight = 122;

// Registers YKWaveVisual (once; later calls answer TRUE) and the track's answers to the
// linked wave form (KeyTrackLink).
platform::win::BOOL RegisterKeyTrackClass(platform::win::HINSTANCE instance = nullptr);

void SetKeys(platform::win::HWND track, VisualKey* keys, int count, double totalTimeMs, int redraw);
void SetTrackViewStart(platform::win::HWND track, double ms, int redraw);
void SetTrackViewSpan(platform::win::HWND track, double ms, int redraw);
void MarkTrackDirty(platform::win::HWND track);
// Loads bitmap `bitmap` of `module` (its resource bundle; the editor's own bitmaps when
// null or when the bundle has none) as the expression pictures, `transparent` (a COLORREF)
// showing the track. 0 when it is not an 8-bit bitmap or has more than 64 other colours.
int LoadExpressionPictures(platform::win::HWND track, platform::win::HINSTANCE module, int bitmap,
                           uint32_t transparent);
void LinkWaveForm(platform::win::HWND track, platform::win::HWND waveForm);
void SetTrackAnchor(platform::win::HWND track, int x, int redraw);
void ExtendSelection(platform::win::HWND track, int x, int redraw);
void SetLevel(platform::win::HWND track, int level, int redraw);
void SetPlayTime(platform::win::HWND track, int ms, int redraw);
void SetTrackPlaying(platform::win::HWND track, int playing);
int IsTrackPlaying(platform::win::HWND track);

// The track's record, for the linked wave form and the tests (null for another window).
KeyTrackRecord* KeyTrackOf(platform::win::HWND track);

}  // namespace voxbench::views
