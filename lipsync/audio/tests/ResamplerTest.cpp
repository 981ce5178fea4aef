/*
 * Checks the downsampler against a slow reference built straight from its definition. PlanResample
 * reduces the rate ratio to L/M and sizes a Kaiser-windowed sinc of half-length N, and
 * ResampleAudio must match the reference sum within 1e-9, even on inputs shorter than the filter.
 * The remaining tests cover refused arguments, the Bessel function against the standard library,
 * and identical bits from every PolyphaseFilter vector width under any block split. They also
 * check golden taps from an impulse, a constant input, and pass and stop band levels measured on
 * tones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "lipsync/ErrorType.h"
#include "lipsync/audio/PolyphaseFilter.h"
#include "lipsync/audio/Resampler.h"

using namespace lipsync;

namespace {
// The resampler written straight from its definition: every output sums
// h[mL - p] x[clamp(i + m)] for m = 0, -1, ... and then m = 1, 2, ....
std::vector<double> direct(const std::vector<double>& x, uint32_t inRate, uint32_t outRate) {
    ResamplePlan plan;
    EXPECT_EQ(PlanResample(inRate, outRate, 0.125, 60.0, plan), 0);
    const int64_t L = plan.L, M = plan.M, N = plan.N;
    const double pi = 4.0 * std::atan(1.0);
    auto h = [&](int64_t k) {
        // The centre tap is the limit of the sinc term as k goes to 0, which is L/M.
        if (k == 0) return double(L) / double(M);
        // The filter is even, h(-k) = h(k), so the golden impulse test can read taps either side
        // of the centre.
        k = std::llabs(k);
        // r runs from 0 at the centre to 1 at the outermost tap k = N, where the window falls to
        // 1/I0(beta).
        const double r = double(k) / double(N);
        return double(L) * std::sin(pi * k / M) / (pi * k) * BesselI0(plan.beta * std::sqrt(1.0 - r * r)) / BesselI0(plan.beta);
    };
    const int64_t last = int64_t(x.size()) - 1;
    // Indices outside the input repeat the first or last sample, so a one-sample input gives that
    // sample at every tap.
    auto at = [&](int64_t i) { return x[i < 0 ? 0 : i > last ? last : i]; };
    // The output count is floor(L*n/M) + 1. For example, 44100 to 16000 with 4410 samples (L =
    // 160, M = 441) gives 1600 + 1 = 1601, as ConstantStaysConstant expects.
    std::vector<double> y(uint64_t(L) * x.size() / M + 1);
    for (size_t j = 0; j < y.size(); ++j) {
        // Output j sits at j*M on the L-times upsampled grid, split into input index i and phase
        // p. For 22050 to 16000 (L = 320, M = 441), j = 1 gives t = 441, i = 1, p = 121.
        const int64_t t = int64_t(j) * M, i = t / L, p = t % L;
        double s = 0.0;
        // Walks back from m = 0 and then forward from m = 1 until the tap index mL - p leaves [-N,
        // N], so every tap within the filter is used exactly once.
        for (int64_t m = 0; m * L - p >= -N; --m) s += h(m * L - p) * at(i + m);
        for (int64_t m = 1; m * L - p <= N; ++m) s += h(m * L - p) * at(i + m);
        y[j] = s;
    }
    return y;
}

// A sine of the given frequency sampled at the given rate, starting at phase 0.
std::vector<double> tone(double hz, uint32_t rate, size_t n, double amplitude = 1000.0) {
    std::vector<double> x(n);
    const double pi = 4.0 * std::atan(1.0);
    for (size_t i = 0; i < n; ++i) x[i] = amplitude * std::sin(2.0 * pi * hz * double(i) / rate);
    return x;
}

// Level in dB of the output relative to the input, away from both edges.
double gainDb(const std::vector<double>& in, const std::vector<double>& out) {
    // The RMS over the half-open range [from, to).
    auto rms = [](const std::vector<double>& v, size_t from, size_t to) {
        double s = 0;
        for (size_t i = from; i < to; ++i) s += v[i] * v[i];
        return std::sqrt(s / double(to - from));
    };
    // Both signals are measured on their middle half, so the edge samples that the clamp repeats
    // do not count; the RMS ratio is then given in dB.
    return 20.0 * std::log10(rms(out, out.size() / 4, out.size() * 3 / 4) / rms(in, in.size() / 4, in.size() * 3 / 4));
}
}  // namespace

// L and M are the output and input rates divided by their greatest common divisor; for example,
// 22050/16000 reduces to 441/320. N follows M here: both M = 441 plans share 12788 whatever L is.
// Beta is one value for every case, since all are planned with the same transition and
// attenuation.
TEST(Resampler, Plans) {
    struct Case {
        uint32_t in, out, L, M;
        int64_t N;
    } cases[] = {
        {22050, 16000, 320, 441, 12788}, {48000, 16000, 1, 3, 87}, {44100, 16000, 160, 441, 12788},
        {32000, 16000, 1, 2, 58},        {11025, 8000, 320, 441, 12788}, {12000, 8000, 2, 3, 87},
    };
    for (const Case& c : cases) {
        ResamplePlan plan;
        ASSERT_EQ(PlanResample(c.in, c.out, 0.125, 60.0, plan), 0) << c.in;
        EXPECT_EQ(plan.L, c.L) << c.in;
        EXPECT_EQ(plan.M, c.M) << c.in;
        EXPECT_EQ(plan.N, c.N) << c.in;
        EXPECT_NEAR(plan.beta, 5.652158, 1e-12);
    }
}

// Each call starts with y holding one sample, so a refusal that left y untouched would fail the
// emptiness check. Equal and rising rates are refused, as are transitions of 0, 2.5 and NaN, while
// 2.0 is accepted. Attenuation 8.71 is refused and 8.72 accepted. A huge attenuation, or the ratio
// 48000/47999 that cannot reduce, gives eetRangeFailure instead.
TEST(Resampler, ArgumentsAndLimits) {
    std::vector<double> x(100, 1.0), y{7.0};
    struct Case {
        const double* input;
        uint32_t count, in, out;
        double transition, attenuation;
        int32_t rc;
    } cases[] = {
        {x.data(), 100, 16000, 8000, 0.125, 60, 0},
        {nullptr, 100, 16000, 8000, 0.125, 60, eetArgumentFailure},
        {x.data(), 0, 16000, 8000, 0.125, 60, eetArgumentFailure},
        {x.data(), 100, 0, 8000, 0.125, 60, eetArgumentFailure},
        {x.data(), 100, 16000, 0, 0.125, 60, eetArgumentFailure},
        {x.data(), 100, 16000, 16000, 0.125, 60, eetArgumentFailure},
        {x.data(), 100, 8000, 16000, 0.125, 60, eetArgumentFailure},  // raising the rate: M = 1
        {x.data(), 100, 16000, 8000, 0.0, 60, eetArgumentFailure},
        {x.data(), 100, 16000, 8000, 2.5, 60, eetArgumentFailure},
        {x.data(), 100, 16000, 8000, NAN, 60, eetArgumentFailure},
        {x.data(), 100, 16000, 8000, 0.125, 8.71, eetArgumentFailure},
        {x.data(), 100, 16000, 8000, 2.0, 8.72, 0},
        {x.data(), 100, 16000, 8000, 0.125, 1e12, eetRangeFailure},  // filter beyond the limit
        {x.data(), 100, 48000, 47999, 0.001, 60, eetRangeFailure},
    };
    for (const Case& c : cases) {
        y.assign(1, 7.0);
        EXPECT_EQ(ResampleAudio(c.input, c.count, c.in, y, c.out, c.transition, c.attenuation), c.rc)
            << c.in << "->" << c.out << " " << c.transition << " " << c.attenuation;
        if (c.rc != 0) {
            EXPECT_TRUE(y.empty());
        }
    }
}

TEST(Resampler, BesselI0) {
    // Checked as a ratio so that one relative bound holds from 0 up to 30, where I0 is large.
    for (double x : {0.0, 0.5, 1.0, 3.7, 3.75, 5.652158, 10.0, 30.0})
        EXPECT_NEAR(BesselI0(x) / std::cyl_bessel_i(0.0, x), 1.0, 2e-7) << x;
}

// The taps are summed in independent partial sums, so the outputs may differ from the
// definition's one-by-one sum in the last bits only.
TEST(Resampler, MatchesTheDefinition) {
    std::vector<double> x(3000);
    // The signal is deterministic and irregular, without a random generator, so any failure
    // repeats exactly.
    for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.01 * double(i * i % 977)) * 3000.0 + double(i % 17);
    for (auto [in, out] : {std::pair{44100u, 16000u}, {48000u, 16000u}, {22050u, 16000u}, {12000u, 8000u}}) {
        std::vector<double> y;
        ASSERT_EQ(ResampleAudio(x.data(), uint32_t(x.size()), in, y, out, 0.125, 60.0), 0);
        std::vector<double> want = direct(x, in, out);
        ASSERT_EQ(y.size(), want.size());
        // The bound is absolute, 1e-9, on values of up to about 3000.
        for (size_t j = 0; j < y.size(); ++j) ASSERT_NEAR(y[j], want[j], 1e-9) << in << " output " << j;
    }
}

// Inputs shorter than the filter, down to one sample: the edge samples stand in on both sides.
TEST(Resampler, ShortInputsMatchTheDefinition) {
    // With n = 1 every tap reads the one sample; 44100 to 16000 then gives floor(160/441) + 1 = 1
    // output.
    for (size_t n : {1, 2, 5, 40, 300}) {
        std::vector<double> x(n);
        for (size_t i = 0; i < n; ++i) x[i] = double(i % 3) * 1000.0 - double(i) * 7.0 + 5.0;
        for (auto [in, out] : {std::pair{44100u, 16000u}, {48000u, 16000u}, {11025u, 8000u}}) {
            std::vector<double> y;
            ASSERT_EQ(ResampleAudio(x.data(), uint32_t(n), in, y, out, 0.125, 60.0), 0);
            const std::vector<double> want = direct(x, in, out);
            ASSERT_EQ(y.size(), want.size()) << n << " samples at " << in;
            for (size_t j = 0; j < y.size(); ++j)
                ASSERT_NEAR(y[j], want[j], 1e-9) << n << " samples at " << in << ", " << j;
        }
    }
}

// The sums run in vectors as wide as the processor has; every width, and every way of
// cutting the output into blocks, gives the same bits (no multiply fused with its add).
TEST(Resampler, EveryWidthAndBlockGivesTheSameBits) {
    std::vector<double> x(20000);
    // Whole-number samples, as 16-bit audio would give, and long enough for the blocks to span
    // thousands of outputs.
    for (size_t i = 0; i < x.size(); ++i) x[i] = std::round(std::sin(0.003 * double(i * i % 7919)) * 30000.0);
    // The filter reads its samples through this accessor rather than through the array.
    auto in = [&](int64_t i) { return x[size_t(i)]; };
    for (auto [inRate, outRate] :
         {std::pair{44100u, 16000u}, {48000u, 16000u}, {32000u, 16000u}, {22050u, 16000u}, {12000u, 8000u}}) {
        std::vector<double> whole;
        ASSERT_EQ(ResampleAudio(x.data(), uint32_t(x.size()), inRate, whole, outRate, 0.125, 60.0), 0);
        for (int lanes : {2, 4, 8}) {
            PolyphaseFilter filter;
            if (!filter.UseLanes(lanes)) continue;  // not on this processor
            ASSERT_EQ(filter.Design(inRate, outRate, 0.125, 60.0), 0);
            // The filter's own output count must agree with the length ResampleAudio produced.
            ASSERT_EQ(filter.OutputCount(uint32_t(x.size())), whole.size());
            std::vector<double> y(whole.size()), samples;
            // blocks of 1, 2056, 1825, ... outputs: starts, lengths and phases of all kinds
            for (size_t j = 0, k = 0; j < y.size(); ++k) {
                // The block length is 1 + (2048k + 7k^2) mod 2300, cut to what remains. For
                // example, k = 0 gives 1, k = 1 gives 2056, and k = 2 gives 1 + 4124 - 2300 =
                // 1825.
                const size_t n = std::min(y.size() - j, size_t{1} + (k * 2048 + k * k * 7) % 2300);
                // Writes n outputs starting at output j; the same samples vector is handed in for
                // every block.
                filter.Outputs(j, n, in, uint32_t(x.size()), y.data() + j, samples);
                ASSERT_LE(samples.size(), filter.BlockSamples(n));  // what a caller sets aside for them
                j += n;
            }
            for (size_t j = 0; j < y.size(); ++j)
                ASSERT_EQ(y[j], whole[j]) << inRate << " Hz, " << lanes << " lanes, output " << j;
        }
    }
}

TEST(Resampler, GoldenValues) {
    // An impulse of 1000 at input 100, 48000 Hz to 16000 Hz: outputs near the impulse are
    // the filter taps h[3j - 100] times 1000.
    std::vector<double> x(300, 0.0);
    x[100] = 1000.0;
    std::vector<double> y;
    // With L = 1 and M = 3, output j lies on input 3j at phase 0, so the impulse meets tap 100 -
    // 3j. For example, j = 33 takes tap 1, j = 36 takes tap -8 and j = 30 takes tap 10.
    ASSERT_EQ(ResampleAudio(x.data(), 300, 48000, y, 16000, 0.125, 60.0), 0);
    // 300/3 + 1 = 101 outputs.
    ASSERT_EQ(y.size(), 101u);
    const double golden[][2] = {
        {33, 275.57114862331701}, {34, 137.64570395564928}, {35, -54.667957048467606},
        {36, 33.718207696971646}, {30, -26.646273027487528}, {0, 0.0},
    };
    // Output 0 is exactly 0, because its taps reach only up to input N = 87, short of the impulse
    // at 100.
    for (auto& g : golden) EXPECT_NEAR(y[size_t(g[0])], g[1], 1e-9) << g[0];
}

TEST(Resampler, ConstantStaysConstant) {
    std::vector<double> x(4410, 500.0), y;
    ASSERT_EQ(ResampleAudio(x.data(), 4410, 44100, y, 16000, 0.125, 60.0), 0);
    ASSERT_EQ(y.size(), 1601u);
    // Within 0.5 of 500 across the whole output, edges included, where the clamp keeps the input
    // constant.
    for (double v : y) ASSERT_NEAR(v, 500.0, 0.5);
}

TEST(Resampler, FrequencyResponse) {
    // Half a second of tone at 44100 Hz.
    const uint32_t n = 44100 / 2;
    struct Case {
        double hz;
        double minDb, maxDb;
    } cases[] = {
        {100, -0.01, 0.01}, {1000, -0.01, 0.01}, {5000, -0.01, 0.01}, {7000, -0.05, 0.05},  // pass band
        {9000, -200, -50},  {12000, -200, -55},  {20000, -200, -55},                      // above 8 kHz
    };
    for (const Case& c : cases) {
        std::vector<double> x = tone(c.hz, 44100, n), y;
        ASSERT_EQ(ResampleAudio(x.data(), n, 44100, y, 16000, 0.125, 60.0), 0);
        // The pass band holds within 0.05 dB up to 7 kHz, while 9 kHz and above, past the 8 kHz
        // Nyquist limit of the output, must be at least 50 to 55 dB down.
        const double db = gainDb(x, y);
        EXPECT_GE(db, c.minDb) << c.hz << " Hz";
        EXPECT_LE(db, c.maxDb) << c.hz << " Hz";
    }
}
