#pragma once
#include <cstdint>

namespace voxdsp {

// In-place radix-2 transform of n complex values stored as interleaved floats (re, im), n a power
// of two. sign -1 is the forward transform, +1 the inverse; nothing is scaled, so forward then
// inverse gives n times the input.
void Fft(float* data, uint32_t n, int sign);

}  // namespace voxdsp
