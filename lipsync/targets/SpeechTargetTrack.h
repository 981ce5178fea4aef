#pragma once
#include <cstdint>
#include <vector>

#include "lipsync/keys/KeyCurve.h"

namespace lipsync {

// The key curve of one mapping column (column 0 is the rest target).
struct SpeechTargetTrack {
    int32_t column = 0;
    KeyCurve curve;
};

using SpeechTargetTrackList = std::vector<SpeechTargetTrack>;

}  // namespace lipsync
