#pragma once
#include <cstdint>
#include <vector>

#include "lipsync/targets/SpeechTargetParams.h"
#include "lipsync/targets/TargetSegment.h"

namespace lipsync {

// In one walk: a silence shorter than shortSilenceMs becomes ShortSil; a d or t between two
// vowels becomes Flap; an hh that is not last and not followed by a silence is merged into
// the next record (which takes its start). 0, or eetRangeFailure (the records stay as far
// as the walk got).
int32_t CleanUpSegments(const SpeechTargetParams& params, std::vector<TargetSegment>& segments);

}  // namespace lipsync
