// Blinks over a seeded random source: the closures a blink runs through at and below 30 fps,
// the pause between blinks, open eyes at the start of a run, and no blinks once the voice
// is over or the keys run out.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/job/BlinkState.h"

namespace {

// The eyelid closures of `steps` poses.
std::vector<int> Trace(int fps, int steps, uint64_t seed, bool speaking = true, bool roomLeft = true) {
    kernel::PlayerRandom rng(seed);
    kernel::BlinkState blink;
    std::vector<int> out;
    for (int i = 0; i < steps; ++i) out.push_back(blink.Step(fps, speaking, roomLeft, rng));
    return out;
}

struct Case {
    int fps;
    std::vector<int> blink;  // closures from the first shut pose until open again
};

TEST(Blink, EachBlinkRunsThroughItsClosuresThenPauses) {
    const Case cases[] = {
        {30, {80, 240, 100, 40, 0}},
        {60, {80, 240, 100, 40, 0}},
        {29, {240, 0}},
        {25, {240, 0}},
        {1, {240, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        for (uint64_t seed : {1u, 7u, 12345u}) {
            const std::vector<int> trace = Trace(c.fps, 2000, seed);
            int blinks = 0;
            size_t lastEnd = 0;
            for (size_t i = 0; i < trace.size();) {
                if (trace[i] == 0) {
                    ++i;
                    continue;
                }
                if (blinks > 0) {
                    EXPECT_GE(i - lastEnd, 5u) << "blink at " << i << " too soon after the last";
                }
                ++blinks;
                if (i + c.blink.size() > trace.size()) break;
                const std::vector<int> seen(trace.begin() + long(i), trace.begin() + long(i + c.blink.size()));
                EXPECT_EQ(seen, c.blink) << "seed " << seed << ", blink at pose " << i;
                i += c.blink.size();
                lastEnd = i - 1;
            }
            // one chance in 15 per pose once the pause is over: a blink every few seconds
            EXPECT_GE(blinks, 20) << "seed " << seed;
            EXPECT_LE(blinks, 200) << "seed " << seed;
        }
    }
}

TEST(Blink, TheFirstPoseOfARunHasTheEyesOpen) {
    for (int fps : {10, 25, 30}) {
        for (uint64_t seed = 1; seed <= 300; ++seed) {
            EXPECT_EQ(Trace(fps, 1, seed), std::vector<int>{0}) << fps << " fps, seed " << seed;
            kernel::PlayerRandom rng(seed);
            kernel::BlinkState blink;
            while (blink.Step(fps, true, true, rng) == 0) {
            }
            blink.Reset();
            EXPECT_EQ(blink.Step(fps, true, true, rng), 0) << "after a reset: " << fps << " fps, seed " << seed;
        }
    }
}

TEST(Blink, SeededSequenceRepeats) {
    EXPECT_EQ(Trace(30, 500, 7), Trace(30, 500, 7));
    EXPECT_NE(Trace(30, 500, 7), Trace(30, 500, 8));
}

TEST(Blink, NoBlinkStartsAfterTheVoiceOrTooCloseToTheLastKey) {
    for (int fps : {25, 30}) {
        const std::vector<int> open(1000, 0);
        EXPECT_EQ(Trace(fps, 1000, 7, false, true), open);
        EXPECT_EQ(Trace(fps, 1000, 7, true, false), open);
    }
}

TEST(Blink, ABlinkUnderWayFinishesWhenTheVoiceEnds) {
    kernel::PlayerRandom rng(7);
    kernel::BlinkState blink;
    while (blink.Step(30, true, true, rng) == 0) {
    }
    std::vector<int> rest;
    for (int i = 0; i < 6; ++i) rest.push_back(blink.Step(30, false, false, rng));
    EXPECT_EQ(rest, (std::vector<int>{240, 100, 40, 0, 0, 0}));
}

}  // namespace
