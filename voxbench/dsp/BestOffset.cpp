#include "voxbench/dsp/BestOffset.h"

#include <cmath>
#include <cstddef>

#include "voxbench/dsp/VectorClones.h"

namespace voxdsp {

namespace {

// The sum of |ref[t] - cand[t]| in eight running sums (which the compiler keeps in vector
// registers: AVX2 ones where the processor has them).
VOXDSP_VECTOR_CLONES float Distance(const float* ref, const float* cand, size_t length) {
  float part[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  size_t t = 0;
  for (; t + 8 <= length; t += 8)
    for (size_t k = 0; k < 8; ++k) part[k] += std::fabs(ref[t + k] - cand[t + k]);
  float sum = ((part[0] + part[1]) + (part[2] + part[3])) + ((part[4] + part[5]) + (part[6] + part[7]));
  for (; t < length; ++t) sum += std::fabs(ref[t] - cand[t]);
  return sum;
}

}  // namespace

uint32_t BestOffset(const float* ref, uint32_t length, const float* cand, uint32_t candCount, uint32_t range) {
  if (candCount < length) return 0;
  const uint32_t fits = candCount - length + 1;
  if (range > fits) range = fits;
  uint32_t best = 0;
  float bestSum = 0.0f;
  for (uint32_t o = 0; o < range; ++o) {
    const float sum = Distance(ref, cand + o, length);
    if (o == 0 || sum < bestSum) {
      best = o;
      bestSum = sum;
    }
  }
  return best;
}

}  // namespace voxdsp
