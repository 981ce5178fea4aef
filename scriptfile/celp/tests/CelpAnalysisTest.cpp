// Linear prediction, the line-spectral-pair conversions and the quantisers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "scriptfile/celp/CelpAnalysis.h"
#include "scriptfile/celp/CelpConstants.h"
#include "scriptfile/celp/CelpFilters.h"
#include "scriptfile/celp/CelpLsp.h"
#include "scriptfile/celp/CelpSample.h"

using namespace celp;

namespace {

// Holds the Hamming window and two per-coefficient weight vectors for LinearPredictor's third
// argument. `expansion[i]` is kBandwidthExpansion raised to the power i. `none` is all ones, which
// gives the predictor with no bandwidth expansion.
struct Analysis {
    float window[kFrameSamples];
    float expansion[kOrder + 1];
    float none[kOrder + 1];
    Analysis() {
        MakeHammingWindow(window);
        expansion[0] = none[0] = 1.0f;
        for (int i = 1; i <= kOrder; ++i) {
            // Each weight is the previous one times the factor, so `expansion[i]` equals
            // kBandwidthExpansion^i exactly as the last check of PredictorOfASecondOrderResonance
            // expects.
            expansion[i] = expansion[i - 1] * kBandwidthExpansion;
            none[i] = 1.0f;
        }
    }
};

}  // namespace

// The test treats 239 as the last index, so both ends must read 0.54 - 0.46 = 0.08. At n = 119,
// cos(2 pi 119 / 239) = cos(pi - pi / 239) = -cos(pi / 239), which gives the expected middle
// value.
TEST(CelpAnalysis, HammingWindowEnds) {
    Analysis an;
    EXPECT_NEAR(an.window[0], 0.08f, 1e-6f);
    EXPECT_NEAR(an.window[239], 0.08f, 1e-5f);
    EXPECT_NEAR(an.window[119], 0.54f + 0.46f * std::cos(std::numbers::pi_v<float> / 239.0f), 1e-5f);
}

// The output is prefilled with 5 so that the exact comparisons prove LinearPredictor writes every
// coefficient for an all-zero frame rather than leaving them.
TEST(CelpAnalysis, SilentFrameGivesTheFlatPredictor) {
    Analysis an;
    const float silence[kFrameSamples] = {};
    float a[kOrder + 1];
    std::fill(a, a + kOrder + 1, 5.0f);
    LinearPredictor(silence, an.window, an.expansion, a);
    EXPECT_EQ(a[0], 1.0f);
    for (int i = 1; i <= kOrder; ++i) EXPECT_EQ(a[i], 0.0f) << i;
}

// The first 200 samples start from zeros and are skipped so the start-up transient fades. The
// frame begins at x + 200, and the unexpanded weights are used so the coefficients can be compared
// with the true 1.6 and 0.81.
TEST(CelpAnalysis, PredictorOfASecondOrderResonance) {
    // x[n] = 1.6 x[n-1] - 0.81 x[n-2] + noise: A(z) = 1 - 1.6 z^-1 + 0.81 z^-2.
    Analysis an;
    // A fixed seed keeps the noise, and so the tolerances, the same on every run.
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 100.0f);
    float x[kFrameSamples + 200] = {};
    for (int n = 2; n < kFrameSamples + 200; ++n) x[n] = 1.6f * x[n - 1] - 0.81f * x[n - 2] + noise(rng);
    float a[kOrder + 1];
    LinearPredictor(x + 200, an.window, an.none, a);
    // The expected signs show the convention A(z) = 1 + sum a_i z^-i: a[1] comes out near -1.6,
    // not +1.6.
    EXPECT_NEAR(a[1], -1.6f, 0.2f);
    EXPECT_NEAR(a[2], 0.81f, 0.2f);
    // The predictor whitens the frame: the error keeps little of the energy.
    double energy = 0, error = 0;
    for (int n = 0; n < kFrameSamples; ++n) {
        const float* s = x + 200 + n;
        float e = s[0];
        // Adds a[i] times the past samples, matching the 1 + sum convention. For n < kOrder, s[-i]
        // reaches before the frame into the warm-up samples, which exist as long as kOrder is at
        // most 200.
        for (int i = 1; i <= kOrder; ++i) e += a[i] * s[-i];
        energy += double(s[0]) * s[0];
        error += double(e) * e;
    }
    EXPECT_LT(error, 0.1 * energy);
    // Bandwidth expansion scales a_i by 0.994127^i.
    float b[kOrder + 1];
    LinearPredictor(x + 200, an.window, an.expansion, b);
    // A 1e-5 tolerance shows that the expansion weights act as an exact scaling of each solved
    // coefficient by expansion[i], and do not change the solution in any other way.
    for (int i = 1; i <= kOrder; ++i) EXPECT_NEAR(b[i], a[i] * std::pow(kBandwidthExpansion, float(i)), 1e-5f);
}

// Each set is increasing in (0, 0.5). It goes to a predictor and back and must return within 2e-4
// of where it started. The zeros are only the fallback set PredictorToLsp takes, so they play no
// part when the result is Found.
TEST(CelpLsp, ConversionsAreInverse) {
    const float sets[][kOrder] = {
        {0.03f, 0.05f, 0.09f, 0.13f, 0.19f, 0.23f, 0.29f, 0.33f, 0.39f, 0.44f},
        {0.0125f, 0.0275f, 0.0575f, 0.11f, 0.16f, 0.25f, 0.3f, 0.35f, 0.4f, 0.45f},
        {0.04f, 0.08f, 0.12f, 0.16f, 0.2f, 0.24f, 0.28f, 0.32f, 0.36f, 0.4f},
    };
    const float zeros[kOrder] = {};
    for (const auto& set : sets) {
        float a[kOrder + 1];
        LspToPredictor(set, a);
        EXPECT_EQ(a[0], 1.0f);
        float back[kOrder];
        ASSERT_EQ(PredictorToLsp(a, zeros, back), LspResult::Found);
        for (int i = 0; i < kOrder; ++i) EXPECT_NEAR(back[i], set[i], 2e-4f) << i;
    }
}

TEST(CelpLsp, FlatPredictorGivesEvenlySpacedPairs) {
    // With A(z) = 1 the pairs are the roots of cos(11 pi f) and sin(11 pi f): (i + 1) / 22.
    const float a[kOrder + 1] = {1.0f};
    const float zeros[kOrder] = {};
    float lsp[kOrder];
    ASSERT_EQ(PredictorToLsp(a, zeros, lsp), LspResult::Found);
    // For example, i = 0 expects 1/22, about 0.0455, and i = 9 expects 10/22, about 0.4545.
    for (int i = 0; i < kOrder; ++i) EXPECT_NEAR(lsp[i], float(i + 1) / 22.0f, 1e-4f) << i;
}

// A(z) = 1 + 3 z^-10 has all its roots at radius 3^(1/10), which is above 1. The test asserts only
// that the result is not Found and that the returned set is nondecreasing.
TEST(CelpLsp, UnstablePredictorFallsBackToThePreviousSet) {
    // Roots outside the unit circle leave the symmetric polynomial with too few roots.
    float a[kOrder + 1] = {1.0f};
    a[10] = 3.0f;
    const float previous[kOrder] = {0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f, 0.09f, 0.1f};
    float lsp[kOrder];
    const LspResult r = PredictorToLsp(a, previous, lsp);
    ASSERT_NE(r, LspResult::Found);
    for (int i = 1; i < kOrder; ++i) EXPECT_GE(lsp[i], lsp[i - 1]);
}

// The midpoints of the levels -1, 0 and 2 are -0.5 and 1.0. A value exactly on a midpoint takes
// the lower level, anything beyond the ends takes the end level, and NaN gives level 0.
TEST(CelpQuantiser, NearestLevelPrefersTheLowerOnATieAndClampsAtTheEnds) {
    const float levels[] = {-1.0f, 0.0f, 2.0f};
    struct Case {
        float value;
        int level;
    };
    const Case cases[] = {{-5.0f, 0}, {-0.5f, 0}, {-0.49f, 1}, {1.0f, 1}, {1.01f, 2}, {99.0f, 2}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(NearestLevel(levels, 3, c.value), c.level) << c.value;
}

TEST(CelpQuantiser, TableLevelsQuantiseToThemselves) {
    // A set made of levels spaced well apart: each pair finds its own level.
    const int want[kOrder] = {1, 3, 4, 5, 6, 2, 3, 3, 4, 5};
    float lsp[kOrder];
    // Table entries are in Hz. Dividing by 8000 gives the normalised form that QuantiseLsp takes
    // and that the CelpLsp tests use.
    for (int i = 0; i < kOrder; ++i) lsp[i] = float(kLspLevels[i][want[i]]) / 8000.0f;
    int levels[kOrder];
    QuantiseLsp(lsp, levels);
    for (int i = 0; i < kOrder; ++i) EXPECT_EQ(levels[i], want[i]) << i;
}

TEST(CelpQuantiser, SpacingRule) {
    // Pairs 1 and 2 (rows 100..500 and 210..880) close together. Raise or lower is chosen
    // by the smaller error; for pair 2 lowering touches only pair 1.
    struct Case {
        const char* what;
        float hz1, hz2;
        int level1, level2;
    };
    const Case cases[] = {
        // 240 -> level 3 (250), 245 -> level 1 (235): 235 - 39 <= 250.
        // raise: |245-265| + |240-250| = 30; lower: |240-225| + |245-235| = 25 -> pair 1 down.
        {"lower the first pair", 240.0f, 245.0f, 2, 1},
        // 248 -> level 3 (250), 262 -> level 2 (265): raise |262-295| + |248-250| = 35,
        // lower |248-225| + |262-265| = 26 -> lower pair 1 to 225 (265 - 39 = 226 > 225).
        {"lower again", 248.0f, 262.0f, 2, 2},
        // 100 -> level 0, 215 -> level 0 (210): 171 <= 100? no: 210-39 = 171 > 100, unchanged.
        {"far enough apart", 100.0f, 215.0f, 0, 0},
        // 170 -> level 1 (170), 200 -> level 0 (210): 171 > 170 unchanged.
        {"just far enough", 170.0f, 200.0f, 1, 0},
        // 225 -> level 2, 212 -> level 0 (210): raise |212-235| + |225-225| = 23, lower
        // |225-170| + |212-210| = 57 -> raise to 235, then 265 (235-39 < 225), 265-39 = 226 stops.
        {"raise until clear", 225.0f, 212.0f, 2, 2},
    };
    for (const auto& c : cases) {
        float lsp[kOrder];
        // Every pair starts at the middle level of its row, so only pairs 1 and 2 differ between
        // cases.
        for (int i = 0; i < kOrder; ++i) lsp[i] = float(kLspLevels[i][kLspLevelCount[i] / 2]) / 8000.0f;
        lsp[0] = c.hz1 / 8000.0f;
        lsp[1] = c.hz2 / 8000.0f;
        int levels[kOrder];
        QuantiseLsp(lsp, levels);
        EXPECT_EQ(levels[0], c.level1) << c.what;
        EXPECT_EQ(levels[1], c.level2) << c.what;
    }
}

// ToSample truncates toward zero and saturates to the int16 range. For example, -0.7 gives 0,
// -32768.5 gives -32768, infinity gives 32767 and NaN gives 0.
TEST(CelpSample, SaturatesAndTruncatesTowardZero) {
    struct Case {
        float v;
        int16_t s;
    };
    const Case cases[] = {{1.9f, 1},         {-0.7f, 0},       {-1.9f, -1},        {32767.9f, 32767},
                          {40000.0f, 32767}, {-32768.5f, -32768}, {-1e30f, -32768}, {INFINITY, 32767},
                          {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(ToSample(c.v), c.s) << c.v;
}

// Run filters the buffer in place. After 2000 samples of a constant 1000, the last output must be
// below 1 in magnitude, which shows the filter removes the constant.
TEST(CelpFilters, HighPassRemovesAConstant) {
    HighPassFilter hp;
    float s[2000];
    std::fill(std::begin(s), std::end(s), 1000.0f);
    hp.Run(s, 2000);
    EXPECT_LT(std::fabs(s[1999]), 1.0f);
}
