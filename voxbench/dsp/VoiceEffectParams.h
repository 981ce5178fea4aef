#pragma once
#include <cstdint>

namespace voxdsp {

// Stage flags of VOICEEFFECTPARAMS::dwStages, in the order the chain builds them.
enum VoiceEffectStage : uint32_t {
  kStageIntonation = 1,
  kStagePitch = 2,
  kStageResample = 4,
  kStageTempo = 8,
  kStageComb = 16,
  kStageEcho = 32,
  kStageEqualiser = 64,
  kStageGain = 128,
};

// The voice effect chain's settings: fourteen 32-bit fields in this order.
struct VOICEEFFECTPARAMS {
  float fIntoneStrength;   // intonation: strength of the change
  float fIntoneReference;  // intonation: reference pitch (0: the recent mean)
  float fPitch;            // pitch shift: frequency factor
  float fResample;         // resample and splice: r, the signal is resampled by 1 + r
  float fTempo;            // tempo: r, the tempo changes by 1 + r
  int32_t nCombIndex;      // Hann comb: taps = 2 * value + 1
  int32_t nEchoAmount;     // echo: delay in 1/100 of a block's samples
  float fGain;             // gain factor
  int32_t nBandGain[5];    // equaliser band gains in percent
  uint32_t dwStages;       // stage flags
};
static_assert(sizeof(VOICEEFFECTPARAMS) == 14 * 4, "fourteen 32-bit fields");

}  // namespace voxdsp
