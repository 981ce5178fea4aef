#pragma once
// Selecting times and expression ranges on the key track and setting the levels of the
// selected keys. Times are ms; x is a column of the track.
#include "voxbench/views/KeyTrackPeers.h"
#include "voxbench/views/KeyTrackRecord.h"

namespace voxbench::views {

// Starts a selection at x by the press zone: in the ruler the nearest key's time (within
// 32 columns) or the time at x; in the picture band and the level area the whole group
// under x, a key within 8 columns, or the time at x.
void SetTrackAnchor(KeyTrackRecord& r, KeyTrackPeers& peers, int x, bool redraw);
// Moves the selection's free end to x; both ends snap to boundaries.
void ExtendSelection(KeyTrackRecord& r, KeyTrackPeers& peers, int x, bool redraw);
// The selected keys (and the rest of the range the last of them lies in) take `level`,
// held within 0 and 255; reports 5 before the first change when an undo is pending, then 4.
void SetLevel(KeyTrackRecord& r, KeyTrackPeers& peers, int level, bool redraw);
// A point selection on (or within the snap tolerance of) a boundary becomes the block the
// boundary opens: the end moves to the next boundary, or to the total time.
void ApplyPointOnBoundary(KeyTrackRecord& r, KeyTrackPeers& peers);

}  // namespace voxbench::views
