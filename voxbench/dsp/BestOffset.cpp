#include "voxbench/dsp/BestOffset.h"

#include <cmath>

namespace voxdsp {

uint32_t BestOffset(const float* ref, uint32_t length, const float* cand, uint32_t candCount, uint32_t range) {
  if (candCount < length) return 0;
  const uint32_t fits = candCount - length + 1;
  if (range > fits) range = fits;
  uint32_t best = 0;
  float bestSum = 0.0f;
  for (uint32_t o = 0; o < range; ++o) {
    float sum = 0.0f;
    for (uint32_t t = 0; t < length; ++t) sum += std::fabs(ref[t] - cand[o + t]);
    if (o == 0 || sum < bestSum) {
      best = o;
      bestSum = sum;
    }
  }
  return best;
}

}  // namespace voxdsp
