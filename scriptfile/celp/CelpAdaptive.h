#pragma once
// The adaptive-codebook vector: the excitation history read at a delay, repeated when
// the delay is shorter than a subframe.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "scriptfile/celp/CelpConstants.h"
#include "scriptfile/celp/CelpLanes.h"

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
    // The history the taps reach, followed by the samples produced so far.
    const int reach = whole - kInterpolationFirstTap;
    float run[kMaxDelay - kInterpolationFirstTap + kSubframeSamples];
    std::copy(past - reach, past, run);
    float* const out = run + reach;
    int n = 0;
    // Four samples at once where none of them reads another of the four: the last tap of
    // sample n reads n - whole + kLastTap, so delays from kLastTap + 4 on. Each lane sums in
    // the scalar order, so the result is the same either way.
    constexpr int kLastTap = kInterpolationFirstTap + kInterpolationTaps - 1;
    static_assert(kSubframeSamples % 4 == 0);
    if (whole > kLastTap + 3) {
        for (; n < kSubframeSamples; n += 4) {
            const float* x = out + n - whole + kInterpolationFirstTap;
            Lanes sum{};
            for (int j = 0; j < kInterpolationTaps; ++j) sum += Load(x + j) * taps[j];
            Store(out + n, sum);
        }
    }
    for (; n < kSubframeSamples; ++n) {
        const float* x = out + n - whole + kInterpolationFirstTap;  // reads out[n - 1] at most
        float sum = 0.0f;
        for (int j = 0; j < kInterpolationTaps; ++j) sum += x[j] * taps[j];
        out[n] = sum;
    }
    std::copy(out, out + kSubframeSamples, v);
}

}  // namespace celp
