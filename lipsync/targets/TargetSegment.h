#pragma once
#include <cstdint>
#include <vector>

#include "lipsync/keys/KeyCurve.h"
#include "lipsync/segments/PhonemeSegmentList.h"

namespace lipsync {

// The speech-target builder's working record for one phoneme segment.
struct TargetSegment {
    int32_t start = 0;
    int32_t end = 0;
    int32_t phonemeId = -1;  // 0..40, 41 ShortSil, 42 Flap, -1 unknown
    uint8_t vowel = 0;
    double attainment = -1.0;
    KeyCurve keys;

    // eetRangeFailure for an id outside 0..42; the vowel flag follows the id.
    int32_t SetPhonemeId(int32_t id);
    // eetRangeFailure when the start would pass the end.
    int32_t SetStart(int32_t ms);
};

// The working records of a segment list, in order, with attainment -1 and no keys.
std::vector<TargetSegment> MakeTargetSegments(const PhonemeSegmentList& list);

}  // namespace lipsync
