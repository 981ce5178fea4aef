#pragma once
#include <vector>

#include "lipsync/training/LabelFiles.h"

namespace lipsync::training {

// Widens the closed-mouth phones (p, b, m) of a phone list by `seconds` on each side, taking the
// time from the phone next to them. An aligner's closures tend to be short and to start late
// (the silent hold before a plosive's burst is given to the phone before), so a network trained
// on them opens the lips too early. A side is left as it is when it borders silence ("sil", or no
// label at all), another closed-mouth phone, or a phone that does not touch it; a phone given up
// to closures on one or both sides keeps at least half of its length. Times are in seconds;
// labels are expected in time order (others are left alone).
void WidenClosures(std::vector<TimedLabel>& phones, double seconds);

}  // namespace lipsync::training
