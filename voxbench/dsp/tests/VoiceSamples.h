/*
 * Builds PCM for tests and reads it back: TonePcm writes a sine tone as interleaved 8- or 16-bit
 * little-endian samples, and Channel16 turns one channel of 16-bit interleaved bytes into floats
 * on the int16 scale.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace voxdsp::test {

// Interleaved PCM of a tone (every channel the same tone, a little louder per channel).
inline std::vector<uint8_t> TonePcm(double hz, uint32_t rate, uint32_t bits, uint32_t channels, uint32_t frames,
                                    double level = 0.5) {
  std::vector<uint8_t> pcm(static_cast<size_t>(frames) * channels * (bits / 8));
  for (uint32_t i = 0; i < frames; ++i)
    for (uint32_t c = 0; c < channels; ++c) {
      // Channel c is scaled by 1 - 0.1c: at level 0.5, channel 0 peaks at 0.5 and channel 2 at
      // 0.4.
      const double v = level * (1.0 - 0.1 * c) * std::sin(2.0 * M_PI * hz * i / rate);
      const size_t at = (static_cast<size_t>(i) * channels + c) * (bits / 8);
      if (bits == 8) {
        // Eight-bit samples are unsigned with silence at 128; wider ones are written as signed
        // 16-bit values, low byte first.
        pcm[at] = static_cast<uint8_t>(std::lround(128.0 + 127.0 * v));
      } else {
        const auto s = static_cast<uint16_t>(static_cast<int16_t>(std::lround(32767.0 * v)));
        pcm[at] = static_cast<uint8_t>(s & 0xff);
        pcm[at + 1] = static_cast<uint8_t>(s >> 8);
      }
    }
  return pcm;
}

// One channel of 16-bit interleaved PCM as floats.
inline std::vector<float> Channel16(const std::vector<uint8_t>& pcm, uint32_t channels, uint32_t channel) {
  std::vector<float> out(pcm.size() / 2 / channels);
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t at = 2 * (i * channels + channel);
    // The floats are not normalised: full scale is about ±32767, and a trailing partial frame is
    // dropped by the division above.
    out[i] = static_cast<int16_t>(static_cast<uint16_t>(pcm[at] | (pcm[at + 1] << 8)));
  }
  return out;
}

}  // namespace voxdsp::test
