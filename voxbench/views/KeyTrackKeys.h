#pragma once
// The key track's view of the key table: grouping of expression boundaries that lie too
// close to draw apart, and the key lookups of selection and drawing.
#include "voxbench/views/KeyTrackLink.h"
#include "voxbench/views/KeyTrackRecord.h"

namespace voxbench::views {

// Boundaries less than 16 columns apart form a group; every key from a group's first to
// its last boundary is marked grouped with those two indices (the last open group runs
// to the end of the table). Keys outside groups have their own index as both bounds.
void GroupKeys(KeyTrackRecord& r);
// The first key not before the rounded view start (keyCount when none).
int FirstKeyAtViewStart(const KeyTrackRecord& r);
// The key nearest to a time (the nearest boundary when `boundaryOnly`); -1 when none.
int NearestKey(const KeyTrackRecord& r, double t, bool boundaryOnly);
// What the linked wave form's snapping reads of the track.
KeyTrackSnapState SnapStateOf(const KeyTrackRecord& r);

}  // namespace voxbench::views
