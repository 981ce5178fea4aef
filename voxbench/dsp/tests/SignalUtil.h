#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "voxbench/dsp/Fft.h"

namespace voxdsp::test {

inline std::vector<float> Tone(double hz, uint32_t rate, uint32_t count, double amplitude = 8000.0) {
  std::vector<float> v(count);
  for (uint32_t i = 0; i < count; ++i)
    v[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * i / rate));
  return v;
}

// Frequency of the strongest bin of a Hann-windowed transform of `size` samples from `from`.
inline double DominantHz(const std::vector<float>& signal, uint32_t from, uint32_t size, uint32_t rate) {
  std::vector<float> work(2 * size, 0.0f);
  for (uint32_t i = 0; i < size; ++i)
    work[2 * i] = signal[from + i] * static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / size));
  Fft(work.data(), size, -1);
  uint32_t best = 1;
  double bestPower = -1.0;
  for (uint32_t k = 1; k < size / 2; ++k) {
    const double p = double(work[2 * k]) * work[2 * k] + double(work[2 * k + 1]) * work[2 * k + 1];
    if (p > bestPower) {
      bestPower = p;
      best = k;
    }
  }
  return static_cast<double>(best) * rate / size;
}

// Frequency from the count of rising zero crossings over [from, from + count).
inline double CrossingHz(const std::vector<float>& signal, uint32_t from, uint32_t count, uint32_t rate) {
  int crossings = 0;
  for (uint32_t i = from + 1; i < from + count; ++i)
    if (signal[i - 1] < 0.0f && signal[i] >= 0.0f) ++crossings;
  return crossings * static_cast<double>(rate) / count;
}

}  // namespace voxdsp::test
