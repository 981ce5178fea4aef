#pragma once
#include <cstdint>

namespace voxdsp {

// The offset o in 0..range-1 whose candidate samples cand[o .. o + length) differ least from
// ref[0 .. length) (sum of absolute differences); on equal sums the smaller offset. Only offsets
// whose candidate lies wholly inside the candCount samples of cand are tried; 0 when none does.
uint32_t BestOffset(const float* ref, uint32_t length, const float* cand, uint32_t candCount, uint32_t range);

}  // namespace voxdsp
