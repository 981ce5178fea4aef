/*
 * Converts probabilities and log values into the engine's fixed-point integer scores and byte
 * codes, and rounds doubles the engine's way. Every integer result passes through clampToInt, so
 * infinities, NaN and out-of-range values saturate at a bound instead of reaching an undefined
 * cast.
 */
#include "lipsync/util/Scores.h"

#include <cmath>
#include <limits>

namespace lipsync {
namespace {
template <class I>
I clampToInt(double v) {
    if (std::isnan(v)) return std::numeric_limits<I>::min();
    if (v <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (v >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(v);
}
}  // namespace

int32_t Sprob2score(float p) { return clampToInt<int32_t>(std::floor(8192.0 * std::log10(static_cast<double>(p)) + 0.5)); }

int32_t Slog2score(float x) { return clampToInt<int32_t>(std::floor(8192.0 * static_cast<double>(x) + 0.5)); }

void Sprob2codes(const float* p, uint8_t* codes, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        double c = std::floor(-24.0 * std::log(static_cast<double>(p[i]) + 1e-30));
        if (!(c > 0.0)) c = 0.0;  // also NaN
        codes[i] = c >= 255.0 ? 255 : static_cast<uint8_t>(c);
    }
}

int64_t Sround(double y) {
    // Volatile makes each step a stored double, so the two steps are never merged in wider
    // precision: 3.5 gives a = 4.0 and b = 4 - 2^-51, which truncates to 3; 4.5 gives a = 5.0,
    // where b rounds back to 5.0 and truncates to 5.
    volatile double a = y + 0.5;
    volatile double b = a - kSnapEpsilon;
    return clampToInt<int64_t>(std::trunc(b));
}

}  // namespace lipsync
