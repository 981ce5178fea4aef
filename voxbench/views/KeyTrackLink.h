#pragma once
// What the wave-form view asks of the key track it is linked to. The key track registers
// its answers once (SetKeyTrackLink, usually when its class is registered); until then, or
// for a window that is not a key track, the wave form neither snaps nor mirrors.
#include <cstdint>

#include "common/VisualKey.h"
#include "platform/win/WinTypes.h"

namespace voxbench::views {

// The keys and the scale that snapping needs.
struct KeyTrackSnapState {
    const VisualKey* keys = nullptr;  // ascending time; the expression-boundary flag is `tensionFlag`
    int32_t keyCount = 0;
    double totalTime = 0;  // ms
    double viewSpan = 0;   // ms
    int width = 0;         // the key track's drawing width in pixels
};

struct KeyTrackLink {
    // Fills `out`; false when `track` is not a key track.
    bool (*snapState)(platform::win::HWND track, KeyTrackSnapState* out) = nullptr;
    // Clears the range-selected flag (a selection end that did not snap).
    void (*clearRangeSelected)(platform::win::HWND track) = nullptr;
    // The track's selection start and end, in ms, mirrored from the wave form.
    void (*setSelection)(platform::win::HWND track, double startMs, double endMs) = nullptr;
};

// The table stays the caller's; nullptr unregisters.
void SetKeyTrackLink(const KeyTrackLink* link);
const KeyTrackLink* GetKeyTrackLink();

}  // namespace voxbench::views
