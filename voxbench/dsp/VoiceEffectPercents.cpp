/*
 * Turns an edit's four effect percents into the voice chain's settings. Each effect whose bit is
 * set adds its stage flag, takes its one setting from its own percent, and counts toward
 * *stageCount. Effects that are not chosen keep zero settings, and the band gains stay at 100.
 */
#include "voxbench/dsp/VoiceEffectPercents.h"

namespace voxdsp {

float FloatRangeValue(int32_t percent, float low, float middle, float high) {
  // The two halves have their own slopes. For pitch (0.5, 1, 2), 25 % gives 0.5 + 0.5 * 25 * 0.02
  // = 0.75 and 75 % gives 1 + 1 * 25 * 0.02 = 1.5.
  if (percent <= 50) return low + (middle - low) * static_cast<float>(percent) * 0.02f;
  return middle + (high - middle) * static_cast<float>(percent - 50) * 0.02f;
}

VOICEEFFECTPARAMS VoiceEffectParamsFromPercents(uint32_t effectBits, const int32_t percents[4], uint32_t* stageCount) {
  VOICEEFFECTPARAMS p{};
  for (int32_t& gain : p.nBandGain) gain = 100;
  uint32_t count = 0;
  if (effectBits & (1u << static_cast<uint32_t>(VoiceEffect::kPitch))) {
    p.dwStages |= kStagePitch;
    p.fPitch = FloatRangeValue(percents[0], 0.5f, 1.0f, 2.0f);
    ++count;
  }
  if (effectBits & (1u << static_cast<uint32_t>(VoiceEffect::kResample))) {
    p.dwStages |= kStageResample;
    p.fResample = FloatRangeValue(percents[1], -0.5f, 0.0f, 1.0f);
    ++count;
  }
  if (effectBits & (1u << static_cast<uint32_t>(VoiceEffect::kComb))) {
    p.dwStages |= kStageComb;
    // Rounds p / 25 to the nearest whole number and adds 1: 0 % gives 1 (3 taps), 50 % gives 62 /
    // 25 + 1 = 3 (7 taps) and 100 % gives 5 (11 taps).
    p.nCombIndex = (percents[2] + 12) / 25 + 1;
    ++count;
  }
  if (effectBits & (1u << static_cast<uint32_t>(VoiceEffect::kEcho))) {
    p.dwStages |= kStageEcho;
    p.nEchoAmount = 2 * percents[3];
    ++count;
  }
  *stageCount = count;
  return p;
}

}  // namespace voxdsp
