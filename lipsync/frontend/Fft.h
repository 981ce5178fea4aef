#pragma once
#include <cstdint>

namespace lipsync {

// Real FFT of n points (n a power of two), unscaled, packed into n floats: [0] = X[0],
// [1] = X[n/2], [2k], [2k+1] = re, im of X[k] for k = 1..n/2-1. Copies input to output
// first when they differ. A bad size is fatal.
void Srfft(const float* input, float* output, int32_t n);
// Frees the cached bit-reversal and twiddle tables.
void SfftRelease();
// Number of bit-reversal tables currently cached (for tests).
int32_t SfftCachedTables();

}  // namespace lipsync
