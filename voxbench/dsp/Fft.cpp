/*
 * Performs an iterative radix-2 FFT on complex values stored as interleaved floats. It first
 * permutes the complex values into bit-reversed order, then runs log2(n) butterfly stages. The
 * twiddle factor is advanced by multiplying with a fixed rotation, not recomputed.
 */
#include "voxbench/dsp/Fft.h"

#include <cmath>
#include <utility>

#include "voxbench/dsp/DspResult.h"

namespace voxdsp {

void Fft(float* data, uint32_t n, int sign) {
  const uint32_t floats = 2 * n;
  // Bit reversal of the pair indices, counted in floats (bit 1 upwards).
  for (uint32_t i = 2; i < floats - 2; i += 2) {
    uint32_t j = 0;
    for (uint32_t bit = 2; bit < floats; bit <<= 1) {
      // j collects the bits of the complex index in reverse order, kept in float units.
      if (i & bit) ++j;
      j <<= 1;
    }
    // i < j makes each pair of positions swap only once; with n 8, complex 1 (binary 001) trades
    // with complex 4 (binary 100).
    if (i < j) {
      std::swap(data[i], data[j]);
      std::swap(data[i + 1], data[j + 1]);
    }
  }
  uint32_t stages = 0;
  while ((1u << stages) < n) ++stages;
  uint32_t le = 2;
  for (uint32_t stage = 0; stage < stages; ++stage) {
    le <<= 1;  // 4, 8, ... floats per butterfly group
    const uint32_t half = le >> 1;
    // Half a group holds le/4 complex values, so the twiddle step is pi/(le/4): pi for groups of 2
    // and pi/2 for groups of 4.
    const float arg = static_cast<float>(kDspPi / static_cast<double>(le >> 2));
    const float wr = std::cos(arg);
    const float wi = static_cast<float>(sign) * std::sin(arg);
    float ur = 1.0f, ui = 0.0f;
    for (uint32_t j = 0; j < half; j += 2) {
      for (uint32_t i = j; i < floats; i += le) {
        float* p1 = data + i;
        float* p2 = p1 + half;
        const float tr = p2[0] * ur - p2[1] * ui;
        const float ti = p2[0] * ui + p2[1] * ur;
        p2[0] = p1[0] - tr;
        p2[1] = p1[1] - ti;
        p1[0] += tr;
        p1[1] += ti;
      }
      // Multiplies u by w = e^(i·arg), turning the twiddle to the next complex position of the
      // half group.
      const float next = ur * wr - ui * wi;
      ui = ur * wi + ui * wr;
      ur = next;
    }
  }
}

}  // namespace voxdsp
