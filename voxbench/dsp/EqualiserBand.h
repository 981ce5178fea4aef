#pragma once
#include <cstdint>

namespace voxdsp {

enum class EqualiserBandType : int32_t { kLowpass = 1, kHighpass = 2, kBandpass = 3, kBandstop = 4 };

// One band of the equaliser: edges and transition width as fractions of the sample rate, the
// passband gain and the stopband attenuation in dB.
struct EqualiserBand {
  EqualiserBandType type;
  double low;
  double high;
  double transition;
  double gain;
  double attenuation;
};

// The five bands of the voice effects: lowpass to 0.1, bandpasses 0.1-0.2, 0.2-0.3, 0.3-0.4,
// highpass from 0.4.
inline constexpr EqualiserBand kVoiceBands[5] = {
    {EqualiserBandType::kLowpass, 0.0, 0.1, 0.02, 1.0, 40.0},
    {EqualiserBandType::kBandpass, 0.1, 0.2, 0.02, 1.0, 40.0},
    {EqualiserBandType::kBandpass, 0.2, 0.3, 0.02, 1.0, 40.0},
    {EqualiserBandType::kBandpass, 0.3, 0.4, 0.02, 1.0, 40.0},
    {EqualiserBandType::kHighpass, 0.4, 0.5, 0.02, 1.0, 40.0},
};

}  // namespace voxdsp
