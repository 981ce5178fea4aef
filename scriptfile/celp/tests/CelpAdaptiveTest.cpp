// The adaptive-codebook vector at whole and fractional delays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "scriptfile/celp/CelpAdaptive.h"

using namespace celp;

namespace {

constexpr double kAmplitude = 1000.0;

// A history holding a sine of the given frequency (Hz at 8000 Hz), sample t at past[t].
struct SineHistory {
    float buffer[kMaxDelay + 1 + kSubframeSamples] = {};
    float* past = buffer + kMaxDelay + 1;
    double omega;
    explicit SineHistory(double hertz) : omega(2.0 * std::numbers::pi * hertz / 8000.0) {
        for (int t = -kMaxDelay - 1; t < 0; ++t) past[t] = static_cast<float>(Value(t));
    }
    double Value(double t) const { return kAmplitude * std::sin(omega * t); }
};

}  // namespace

TEST(CelpAdaptive, DelayedSineKeepsItsAmplitudeAtEveryDelay) {
    // The vector at delay d is the sine shifted by d. Checked where the read stays in the
    // history (n <= whole part - 20); a fractional delay that loses the upper band (as a
    // two-point interpolation does: -44 % at 2500 Hz for a half sample) fails here.
    struct Case {
        float delay;
        double hertz;
    };
    const Case cases[] = {{26.25f, 3000},    {33.5f, 2500},  {46.33334f, 3400}, {50.5f, 1000},
                          {70.75f, 2000},    {79.66667f, 500}, {40.0f, 3000},   {147.0f, 3400}};
    for (const auto& c : cases) {
        SineHistory history(c.hertz);
        float v[kSubframeSamples];
        AdaptiveVector(history.past, c.delay, v);
        for (int n = 0; n <= static_cast<int>(c.delay) - 20 && n < kSubframeSamples; ++n)
            EXPECT_NEAR(v[n], history.Value(n - static_cast<double>(c.delay)), 5.0)
                << "delay " << c.delay << ", " << c.hertz << " Hz, n " << n;
    }
}

TEST(CelpAdaptive, DelayShorterThanASubframeRepeatsThePeriod) {
    // A sine whose period is the delay continues unchanged over the whole subframe, also
    // where the vector reads the samples it has just produced.
    for (const float delay : {20.0f, 20.33334f, 26.75f, 33.5f, 45.66667f, 59.0f}) {
        SineHistory history(8000.0 / delay);
        float v[kSubframeSamples];
        AdaptiveVector(history.past, delay, v);
        for (int n = 0; n < kSubframeSamples; ++n)
            EXPECT_NEAR(v[n], history.Value(n), 10.0) << "delay " << delay << ", n " << n;
    }
}

TEST(CelpAdaptive, FractionalVectorIsTheInterpolatorSampleBySample) {
    // Each sample is the taps' sum over the history and the samples already produced, in
    // tap order; the vector must equal that to the bit at every fraction, also for the
    // short delays whose taps read samples of the same subframe.
    float history[kMaxDelay + 1];
    uint32_t seed = 12345;
    for (float& h : history) {
        seed = seed * 1664525u + 1013904223u;
        h = static_cast<float>(static_cast<int32_t>(seed >> 16) - 32768) * 0.25f;
    }
    const float* past = history + kMaxDelay + 1;
    for (const float delay : {20.33334f, 21.66667f, 22.66667f, 23.33334f, 23.66667f, 26.25f, 27.5f, 33.75f,
                              34.33334f, 59.66667f, 60.33334f, 79.66667f}) {
        const int whole = static_cast<int>(delay);
        const int twelfths = static_cast<int>(std::lround((delay - static_cast<float>(whole)) * 12.0f));
        const auto& taps = InterpolationTaps()[twelfths];
        float expected[kSubframeSamples];
        for (int n = 0; n < kSubframeSamples; ++n) {
            float sum = 0.0f;
            for (int j = 0; j < kInterpolationTaps; ++j) {
                const int p = n - whole + kInterpolationFirstTap + j;
                sum += (p >= 0 ? expected[p] : past[p]) * taps[j];
            }
            expected[n] = sum;
        }
        float v[kSubframeSamples];
        AdaptiveVector(past, delay, v);
        for (int n = 0; n < kSubframeSamples; ++n) ASSERT_EQ(v[n], expected[n]) << "delay " << delay << ", n " << n;
    }
}
