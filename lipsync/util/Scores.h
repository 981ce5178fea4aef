#pragma once
#include <cstdint>

namespace lipsync {

// 2^-51: the engine's snapping and rounding epsilon.
inline constexpr double kSnapEpsilon = 4.440892098500626e-16;

// floor(8192 log10 p + 0.5), in double precision, held within int32 (p = 0 gives INT32_MIN).
int32_t Sprob2score(float p);
// floor(8192 x + 0.5), held within int32.
int32_t Slog2score(float x);
// codes[i] = min(255, floor(-24 ln(p[i] + 1e-30))), never below 0.
void Sprob2codes(const float* p, uint8_t* codes, int32_t n);
// The engine's rounding: the integer part of (y + 0.5) - 2^-51, each step in double
// precision, so exact halves below 4 round down and 4.5 rounds up.
int64_t Sround(double y);

}  // namespace lipsync
