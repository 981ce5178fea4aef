/*
 * Checks the engine's rounding and the probability conversions against worked values, including
 * exact halves, zero probability and a probability above one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lipsync/util/Scores.h"

using namespace lipsync;

TEST(Scores, Sround) {
    struct Case {
        double y;
        int64_t r;
    } cases[] = {{2.5, 2}, {3.5, 3}, {4.5, 5}, {2.6, 3}, {0.5, 0}, {0.0, 0}, {1.4999, 1}, {5.5, 6}, {-2.5, -2}, {53.13, 53}};
    for (const Case& c : cases) EXPECT_EQ(Sround(c.y), c.r) << c.y;
}

TEST(Scores, ProbabilityScoresAndCodes) {
    EXPECT_EQ(Sprob2score(1.0f), 0);
    // log10(0.1f) is within float error of -1, so 8192 × log10(p) + 0.5 floors to -8192.
    EXPECT_EQ(Sprob2score(0.1f), -8192);
    EXPECT_EQ(Sprob2score(0.0f), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Slog2score(1.0f), 8192);
    EXPECT_EQ(Slog2score(-0.5f), -4096);
    const float p[] = {1.0f, 0.0f, 0.5f, 1e-3f, 1.5f};
    uint8_t codes[5];
    Sprob2codes(p, codes, 5);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 255);
    EXPECT_EQ(codes[2], static_cast<uint8_t>(std::floor(-24.0 * std::log(0.5))));  // 16
    // -24 ln(0.001) is about 165.8, which floors to 165.
    EXPECT_EQ(codes[3], 165);
    EXPECT_EQ(codes[4], 0);  // above 1: held at 0
}
