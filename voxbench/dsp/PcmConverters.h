#pragma once
#include <cstdint>

#include "voxbench/dsp/DspResult.h"

namespace voxdsp {

// One channel of interleaved PCM to floats and back. frames samples are read or written at
// data[frame * channels + channel].
using PcmToFloat = void (*)(const uint8_t* data, float* samples, uint32_t frames, uint32_t channels,
                            uint32_t channel);
using FloatToPcm = void (*)(uint8_t* data, const float* samples, uint32_t frames, uint32_t channels,
                            uint32_t channel);

// 8-bit: value - 128; back: truncated, below -128 gives 0, above 127 gives 255, else value + 128.
void Pcm8ToFloat(const uint8_t* data, float* samples, uint32_t frames, uint32_t channels, uint32_t channel);
void FloatToPcm8(uint8_t* data, const float* samples, uint32_t frames, uint32_t channels, uint32_t channel);
// 16-bit little-endian signed; back: truncated, then clamped to -32768..32767.
void Pcm16ToFloat(const uint8_t* data, float* samples, uint32_t frames, uint32_t channels, uint32_t channel);
void FloatToPcm16(uint8_t* data, const float* samples, uint32_t frames, uint32_t channels, uint32_t channel);

// The pair for a bit depth; kDspUnsupported for anything but 8 and 16.
DspResult ChooseConverters(uint32_t bitsPerSample, PcmToFloat* toFloat, FloatToPcm* toPcm);

// A float truncated toward zero and clamped to [low, high] (NaN gives 0 clamped).
int32_t TruncateClamp(float value, int32_t low, int32_t high);

}  // namespace voxdsp
