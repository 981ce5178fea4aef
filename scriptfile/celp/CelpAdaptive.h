#pragma once
// The adaptive-codebook vector: the excitation history read at a delay, repeated when
// the delay is shorter than a subframe.
#include <cmath>

#include "scriptfile/celp/CelpConstants.h"

namespace celp {

// past points just after the newest history sample (past[-1] is the newest, the buffer
// reaches back at least kMaxDelay + 1 samples). A fractional delay d = i + f mixes the
// samples at i and i + 1 linearly; the encoder only ever writes whole delays, where this
// is the plain copy x[n - d].
inline void AdaptiveVector(const float* past, float delay, float* v) {
    const int whole = static_cast<int>(delay);
    const float frac = delay - static_cast<float>(whole);
    auto at = [&](int n) { return n >= 0 ? v[n] : past[n]; };
    for (int n = 0; n < kSubframeSamples; ++n) {
        const float x0 = at(n - whole);
        v[n] = frac == 0.0f ? x0 : (1.0f - frac) * x0 + frac * at(n - whole - 1);
    }
}

}  // namespace celp
