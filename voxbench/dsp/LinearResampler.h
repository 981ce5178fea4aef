#pragma once
#include <cstdint>

namespace voxdsp {

// n input samples become m output samples by linear interpolation: out[j] = (p - i) * in[i + 1] +
// (1 - (p - i)) * in[i] with i = p truncated, p starting at 0 and growing by n / m (a float).
// Past the last input sample the last one is used.
void LinearResample(const float* in, uint32_t n, float* out, uint32_t m);

}  // namespace voxdsp
