#pragma once
// The adaptive-codebook vector: the excitation history read at a delay, repeated when
// the delay is shorter than a subframe.
#include <array>
#include <cmath>
#include <numbers>

#include "scriptfile/celp/CelpConstants.h"

namespace celp {

// Fractional delays are read through the standard's 40-point interpolator: a sinc shifted
// by the fraction, under a Hamming window of 481 points sampled every twelfth of a sample.
inline constexpr int kInterpolationTaps = 40;
inline constexpr int kInterpolationFirstTap = -20;

// Taps for a fraction of t/12 sample, t = 1..11; tap j weighs the sample at offset
// kInterpolationFirstTap + j from the whole delay.
inline const std::array<std::array<float, kInterpolationTaps>, 12>& InterpolationTaps() {
    static const auto taps = [] {
        std::array<std::array<float, kInterpolationTaps>, 12> t{};
        constexpr int kWindowPoints = 12 * kInterpolationTaps + 1;
        for (int twelfths = 1; twelfths < 12; ++twelfths) {
            for (int j = 0; j < kInterpolationTaps; ++j) {
                const double arg = twelfths / 12.0 + (kInterpolationFirstTap + j);
                const double sinc = std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
                const double window =
                    0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * (12 * j + twelfths) / (kWindowPoints - 1));
                t[twelfths][j] = static_cast<float>(sinc * window);
            }
        }
        return t;
    }();
    return taps;
}

// past points just after the newest history sample (past[-1] is the newest; the buffer
// reaches back at least kMaxDelay + 1 samples). A whole delay d gives the plain copy
// x[n - d], repeated when d < 60; this is all the encoder ever writes. A delay i + f with
// a fraction f (the table's quarters and thirds, i >= 20) is interpolated in place: taps
// that fall inside the subframe read the samples already produced, as the standard's
// decoder does, so short delays repeat too.
inline void AdaptiveVector(const float* past, float delay, float* v) {
    const int whole = static_cast<int>(delay);
    const int twelfths = static_cast<int>(std::lround((delay - static_cast<float>(whole)) * 12.0f));
    if (twelfths == 0 || twelfths == 12) {
        const int d = whole + twelfths / 12;
        for (int n = 0; n < kSubframeSamples; ++n) v[n] = n - d >= 0 ? v[n - d] : past[n - d];
        return;
    }
    const auto& taps = InterpolationTaps()[twelfths];
    for (int n = 0; n < kSubframeSamples; ++n) {
        const int first = n - whole + kInterpolationFirstTap;
        float sum = 0.0f;
        for (int j = 0; j < kInterpolationTaps; ++j) {
            const int p = first + j;  // always < n, as i >= 20
            sum += (p >= 0 ? v[p] : past[p]) * taps[j];
        }
        v[n] = sum;
    }
}

}  // namespace celp
