#pragma once
// The key track's picture: bands, time ruler, selection and play cursor layers, the keys'
// pictures and level bars (or group ranges), closed-mouth stretches and key marks.
#include "voxbench/views/KeyTrackRecord.h"
#include "voxbench/views/ViewPicture.h"

namespace voxbench::views {

// A track wider than 32 and higher than 100 columns, with a span of 0 or more and loaded
// pictures; any other shows only the dark fill.
bool KeyTrackDrawable(const KeyTrackRecord& r);
// Regroups the keys and draws the whole picture (record width x height); clears the dirty
// flag. False, and the picture emptied, when the track is not drawable.
bool DrawKeyTrack(KeyTrackRecord& r, ViewPicture& picture);
// Moves the play cursor in a drawn picture: the last drawn one's bit 64 cleared, the
// current one's set.
void MovePlayCursor(KeyTrackRecord& r, ViewPicture& picture);

}  // namespace voxbench::views
