/*
 * Converts one interleaved PCM channel to floats on the signed integer scale and back, with
 * writers that truncate and clamp; ChooseConverters picks the pair for a bit depth.
 */
#include "voxbench/dsp/PcmConverters.h"

#include <algorithm>
#include <cmath>

namespace voxdsp {

int32_t TruncateClamp(float value, int32_t low, int32_t high) {
  if (std::isnan(value)) value = 0.0f;
  // Comparing in double before the cast means out-of-range values are never converted: 3.7 gives
  // 3, -3.7 gives -3, and 1e10 gives high.
  const double t = std::trunc(static_cast<double>(value));
  if (t < low) return low;
  if (t > high) return high;
  return static_cast<int32_t>(t);
}

void Pcm8ToFloat(const uint8_t* data, float* samples, uint32_t frames, uint32_t channels, uint32_t channel) {
  // Unsigned bytes are centred on 128, so 0 becomes -128 and 255 becomes 127.
  for (uint32_t i = 0; i < frames; ++i)
    samples[i] = static_cast<float>(static_cast<int>(data[i * channels + channel]) - 128);
}

void FloatToPcm8(uint8_t* data, const float* samples, uint32_t frames, uint32_t channels, uint32_t channel) {
  for (uint32_t i = 0; i < frames; ++i) {
    // Below -128 is 0, above 127 is 255, as the truncated value + 128 clamped.
    data[i * channels + channel] = static_cast<uint8_t>(TruncateClamp(samples[i], -128, 127) + 128);
  }
}

void Pcm16ToFloat(const uint8_t* data, float* samples, uint32_t frames, uint32_t channels, uint32_t channel) {
  for (uint32_t i = 0; i < frames; ++i) {
    const uint8_t* p = data + 2u * (i * channels + channel);
    // The low byte comes first and the word is read as signed, so bytes 0xff 0xff give -1.
    samples[i] = static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))));
  }
}

void FloatToPcm16(uint8_t* data, const float* samples, uint32_t frames, uint32_t channels, uint32_t channel) {
  // Writes what the strided loop below would write for channel 0, with a two-byte stride.
  if (channels == 1) {
    // One channel: whole little-endian words in a row, which the compiler vectorises.
    for (size_t i = 0; i < frames; ++i) {
      // x == x is false only for NaN, which becomes 0.
      float f = samples[i] == samples[i] ? samples[i] : 0.0f;
      f = std::min(std::max(f, -32768.0f), 32767.0f);
      // After the clamp the float is within int16 range, so the int32 cast truncates toward zero:
      // -0.9 gives 0 and 40000 gives 32767.
      const auto v = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int32_t>(f)));
      data[2 * i] = static_cast<uint8_t>(v & 0xff);
      data[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return;
  }
  for (uint32_t i = 0; i < frames; ++i) {
    // TruncateClamp's result in float (clamping to whole bounds before truncating is the
    // same), NaN as 0: a form the compiler vectorises.
    float f = samples[i] == samples[i] ? samples[i] : 0.0f;
    f = std::min(std::max(f, -32768.0f), 32767.0f);
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int32_t>(f)));
    uint8_t* p = data + 2u * (i * channels + channel);
    p[0] = static_cast<uint8_t>(v & 0xff);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
}

DspResult ChooseConverters(uint32_t bitsPerSample, PcmToFloat* toFloat, FloatToPcm* toPcm) {
  if (bitsPerSample == 8) {
    *toFloat = Pcm8ToFloat;
    *toPcm = FloatToPcm8;
    return kDspOk;
  }
  if (bitsPerSample == 16) {
    *toFloat = Pcm16ToFloat;
    *toPcm = FloatToPcm16;
    return kDspOk;
  }
  *toFloat = nullptr;
  *toPcm = nullptr;
  // Both outputs are left null on this path.
  return kDspUnsupported;
}

}  // namespace voxdsp
