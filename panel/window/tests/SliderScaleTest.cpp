// Slider values against thumb offsets, including the scales that cannot move.
#include <gtest/gtest.h>

#include "panel/window/SliderScale.h"

using panel::SliderScale;

namespace {

TEST(SliderScale, ValueToPixel) {
    struct Case {
        SliderScale s;
        int value;
        std::optional<int> pixel;
    };
    const Case cases[] = {
        {{0, 100, 100, 10}, 0, 0},
        {{0, 100, 100, 10}, 100, 89},     // the last free pixel, L - T - 1
        {{0, 100, 100, 10}, 50, 45},
        {{0, 100, 100, 10}, -5, 0},       // clamped to the range first
        {{0, 100, 100, 10}, 250, 89},
        {{10, 20, 60, 10}, 15, 25},       // (5 x 49 + 9) / 10
        {{0, 0, 100, 10}, 0, std::nullopt},   // empty range: the thumb stays
        {{5, 1, 100, 10}, 3, std::nullopt},   // reversed range
        {{0, 10, 5, 10}, 10, 0},          // thumb longer than the track stays at 0
        {{0, 10, -20, -4}, 10, 0},        // negative sizes count as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.s.lower << ".." << c.s.upper << " L" << c.s.trackLength << " T"
                                          << c.s.thumbLength << " v" << c.value);
        EXPECT_EQ(c.s.PixelForValue(c.value), c.pixel);
    }
}

TEST(SliderScale, PixelToValue) {
    struct Case {
        SliderScale s;
        int pixel;
        std::optional<int> value;
    };
    const Case cases[] = {
        {{0, 100, 100, 10}, 0, 0},
        {{0, 100, 100, 10}, 1, 2},
        {{0, 100, 100, 10}, 89, 100},
        {{0, 100, 100, 10}, 99, 100},     // past the free length: never above upper
        {{0, 100, 100, 10}, 500, 100},    // clamped to L - 1 first
        {{0, 100, 100, 10}, -7, 0},
        {{-50, 50, 100, 10}, 0, -50},
        {{0, 100, 11, 10}, 0, std::nullopt},  // L - T below 2: no value, no division by 0
        {{0, 100, 12, 10}, 1, 100},           // L - T of exactly 2
        {{0, 0, 100, 10}, 40, std::nullopt},  // empty range
        {{0, 100, 10, 20}, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.s.lower << ".." << c.s.upper << " L" << c.s.trackLength << " T"
                                          << c.s.thumbLength << " p" << c.pixel);
        EXPECT_EQ(c.s.ValueForPixel(c.pixel), c.value);
    }
}

TEST(SliderScale, ExtremeBoundsDoNotOverflow) {
    SliderScale s{-2000000000, 2000000000, 30000, 10};
    EXPECT_EQ(s.PixelForValue(2000000000), 29989);
    EXPECT_EQ(s.ValueForPixel(29999), 2000000000);
    EXPECT_EQ(s.ValueForPixel(0), -2000000000);
}

}  // namespace
