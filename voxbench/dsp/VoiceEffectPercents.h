#pragma once
#include <cstdint>

#include "voxbench/dsp/VoiceEffectParams.h"

namespace voxdsp {

// The four effects an edit chooses, in this order, with their percents (0 to 100).
enum class VoiceEffect : uint32_t { kPitch = 0, kResample = 1, kComb = 2, kEcho = 3 };

// 0 gives low, 50 middle and 100 high, linearly in two pieces of 0.02 per percent.
float FloatRangeValue(int32_t percent, float low, float middle, float high);

// Settings for the effects whose bit (1 << effect) is set in effectBits: pitch factor 0.5 to 2,
// resample r -0.5 to 1, comb index (p + 12) / 25 + 1, echo amount 2p. All other settings are 0,
// the band gains 100. *stageCount is the number of effects chosen.
VOICEEFFECTPARAMS VoiceEffectParamsFromPercents(uint32_t effectBits, const int32_t percents[4], uint32_t* stageCount);

}  // namespace voxdsp
