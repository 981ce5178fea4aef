#include "voxbench/dsp/LinearResampler.h"

namespace voxdsp {

void LinearResample(const float* in, uint32_t n, float* out, uint32_t m) {
  if (m == 0) return;
  if (n == 0) {
    for (uint32_t j = 0; j < m; ++j) out[j] = 0.0f;
    return;
  }
  const float step = static_cast<float>(n) / static_cast<float>(m);
  float p = 0.0f;
  for (uint32_t j = 0; j < m; ++j) {
    // The running position can round past the last sample when m > n; it reads that sample.
    uint32_t i = static_cast<uint32_t>(p);
    if (i > n - 1) i = n - 1;
    const float frac = p - static_cast<float>(i);
    const float next = i + 1 < n ? in[i + 1] : in[n - 1];
    out[j] = frac * next + (1.0f - frac) * in[i];
    p += step;
  }
}

}  // namespace voxdsp
