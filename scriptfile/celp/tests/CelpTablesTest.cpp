// The process-wide delay table, the delay window and the generated constant tables.
#include <gtest/gtest.h>

#include <cmath>

#include "scriptfile/celp/CelpConstants.h"
#include "scriptfile/celp/CelpTables.h"
#include "scriptfile/celp/tests/CelpTestSupport.h"

using namespace celp;

// The table rises in 1/3 steps from 20 to 26 (indices 0 to 18) and in 1/4 steps to 34 (index 50).
// It then rises in 1/3 steps to 80 (index 188) and in whole steps to 147 (index 255). The cases
// sit on each change of step.
TEST(CelpDelayTable, EntriesAtTheBoundariesOfEachStretch) {
    CelpTablesScope tables;
    const float* t = DelayTable();
    ASSERT_NE(t, nullptr);
    struct Case {
        int index;
        float delay;
    };
    const Case cases[] = {{0, 20.0f},      {1, 20.33334f}, {2, 20.66667f}, {17, 25.66667f},
                          {18, 26.0f},     {19, 26.25f},   {49, 33.75f},   {50, 34.0f},
                          {51, 34.33334f}, {187, 79.66667f}, {188, 80.0f}, {255, 147.0f}};
    // EXPECT_FLOAT_EQ allows a few units in the last place, so 20.33334f matches 20 + 1/3 rounded
    // to float.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(t[c.index], c.delay) << "index " << c.index;
    for (int i = 1; i < kDelayCount; ++i) EXPECT_LT(t[i - 1], t[i]) << i;
}

TEST(CelpDelayTable, WholeDelaysAreTwentyToOneHundredFortySevenInOrder) {
    CelpTablesScope tables;
    const float* t = DelayTable();
    int expected = 20;
    for (int i = 0; i < kDelayCount; ++i) {
        // Only entries with no fractional part are counted. They must run 20, 21, 22 and so on,
        // with no gap or repeat.
        if (t[i] != std::floor(t[i])) continue;
        EXPECT_EQ(static_cast<int>(t[i]), expected) << "index " << i;
        ++expected;
    }
    // The whole delays are 7 in the first stretch, 8 in the second, 46 in the third and 67 in the
    // fourth.
    EXPECT_EQ(expected, 148);  // 128 candidates
}

// The low end is around − 31, held to 0..192. So 32 gives 1, 100 gives 69, and 223 and above give
// 192.
TEST(CelpDelayWindow, LowEndClampsToTheTable) {
    struct Case {
        int around, low;
    };
    const Case cases[] = {{0, 0}, {10, 0}, {30, 0}, {31, 0}, {32, 1}, {100, 69},
                          {223, 192}, {224, 192}, {240, 192}, {255, 192}};
    for (const auto& c : cases) EXPECT_EQ(DelayWindowLow(c.around), c.low) << "around " << c.around;
}

TEST(CelpConstantTables, AnchorValues) {
    EXPECT_EQ(kLspLevels[0][0], 100);
    EXPECT_EQ(kLspLevels[0][7], 500);
    EXPECT_EQ(kLspLevels[9][0], 3190);
    EXPECT_EQ(kLspLevels[9][7], 3830);
    EXPECT_FLOAT_EQ(kPitchGainLevels[0], -0.993f);
    EXPECT_FLOAT_EQ(kPitchGainLevels[6], 0.0f);
    EXPECT_FLOAT_EQ(kPitchGainLevels[7], 0.139f);
    EXPECT_FLOAT_EQ(kPitchGainLevels[31], 1.991f);
    EXPECT_FLOAT_EQ(kCodebookGainLevels[0], -1330.0f);
    EXPECT_FLOAT_EQ(kCodebookGainLevels[31], 1330.0f);
    // Each level is the negative of its mirror, so with 32 strictly rising levels none is zero.
    for (int i = 0; i < 32; ++i) EXPECT_FLOAT_EQ(kCodebookGainLevels[i], -kCodebookGainLevels[31 - i]);
    for (int i = 1; i < 32; ++i) {
        EXPECT_LT(kPitchGainLevels[i - 1], kPitchGainLevels[i]);
        EXPECT_LT(kCodebookGainLevels[i - 1], kCodebookGainLevels[i]);
    }
}

TEST(CelpConstantTables, LspRowsRiseAndTopLevelsClearTheRowBefore) {
    for (int r = 0; r < kOrder; ++r) {
        // Each row has exactly 2^bits levels, so every index of the row's bit width selects a
        // level.
        EXPECT_EQ(kLspLevelCount[r], 1 << kLspBits[r]);
        for (int l = 1; l < kLspLevelCount[r]; ++l) EXPECT_LT(kLspLevels[r][l - 1], kLspLevels[r][l]);
        if (r == 0) continue;
        // The quantiser's raising loop relies on this to end.
        const int top = kLspLevels[r][kLspLevelCount[r] - 1];
        // Every level of the previous row must be strictly below this row's top level minus 39.
        for (int l = 0; l < kLspLevelCount[r - 1]; ++l) EXPECT_GT(top - 39, kLspLevels[r - 1][l]);
    }
}

TEST(CelpConstantTables, CodebookIsTernaryAndMostlyZero) {
    int zeros = 0;
    for (int i = 0; i < kCodebookSize; ++i) {
        const int v = kStochasticCodebook[i];
        EXPECT_TRUE(v == -1 || v == 0 || v == 1) << i;
        zeros += v == 0;
    }
    // The count of zeros is fixed, so any change to the generated codebook shows up here.
    EXPECT_EQ(zeros, 820);
    // Index 512's codeword starts at the table start, and index 1's codeword ends exactly at the
    // table end.
    EXPECT_EQ(CodewordStart(512), 0);
    EXPECT_EQ(CodewordStart(1) + kSubframeSamples, kCodebookSize);
}
