#pragma once
// The key track's picture: bands, time ruler, selection and play cursor layers, the keys'
// pictures and level bars (or group ranges), closed-mouth stretches and key marks.
#include <cstdint>
#include <vector>

#include "voxbench/views/KeyTrackRecord.h"

namespace voxbench {

// A track wider than 32 and higher than 100 columns, with a span of 0 or more and loaded
// pictures; any other shows only the dark fill.
bool KeyTrackDrawable(const KeyTrackRecord& r);
// Regroups the keys and draws the whole picture into `pixels` (8-bit, bottom-up, rows
// padded to 4 bytes, record width x height); clears the dirty flag. False, and `pixels`
// left empty, when the track is not drawable.
bool DrawKeyTrack(KeyTrackRecord& r, std::vector<uint8_t>& pixels);
// Moves the play cursor in a drawn picture: the last drawn one's bit 64 cleared, the
// current one's set.
void MovePlayCursor(KeyTrackRecord& r, std::vector<uint8_t>& pixels);

}  // namespace voxbench
