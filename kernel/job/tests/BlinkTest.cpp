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
        {30, {80, 256, 100, 40, 0}},
        {60, {80, 256, 100, 40, 0}},
        {29, {256, 0}},
        {25, {256, 0}},
        {1, {256, 0}},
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
    EXPECT_EQ(rest, (std::vector<int>{256, 100, 40, 0, 0, 0}));
}

// Timed blinks, as the frame renderer asks for them at 25 fps: each pose (every 240 ms here)
// may start one at its first frame, and every frame in between shows the lid where it is.
TEST(Blink, ATimedBlinkClosesAndOpensOverTheFramesBetweenThePoses) {
    for (uint64_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        kernel::PlayerRandom rng(seed);
        kernel::BlinkState blink;
        std::vector<int> frames;
        for (int64_t pose = 0; pose < 500; ++pose) {
            const int64_t ms = pose * 240;
            EXPECT_EQ(blink.StepAt(ms, true, true, rng), blink.ClosureAt(ms));
            for (int64_t f = 0; f < 6; ++f) frames.push_back(blink.ClosureAt(ms + 40 * f));
        }
        EXPECT_EQ(frames[0], 0) << "the first frame has the eyes open";
        int blinks = 0;
        for (size_t i = 1; i < frames.size(); ++i) {
            if (frames[i - 1] != 0 || frames[i] == 0) continue;
            ++blinks;
            // closing in 100-150 ms, shut, opening in 100-150 ms: at 25 fps three frames down to
            // shut and three or four back up, each one a step of the way
            size_t shut = i;
            while (shut < frames.size() && frames[shut] < 256) ++shut;
            size_t open = shut;
            while (open < frames.size() && frames[open] != 0) ++open;
            if (open == frames.size()) break;
            EXPECT_GE(shut - i + 1, 3u) << "frame " << i;
            EXPECT_LE(shut - i + 1, 4u) << "frame " << i;
            EXPECT_GE(open - shut, 4u) << "frame " << i;
            EXPECT_LE(open - shut, 6u) << "frame " << i;
            for (size_t k = i; k < shut; ++k) EXPECT_LT(frames[k], frames[k + 1]) << "frame " << k;
            for (size_t k = shut; k + 1 < open; ++k) EXPECT_GE(frames[k], frames[k + 1]) << "frame " << k;
        }
        EXPECT_GE(blinks, 8);  // one chance in 15 a pose after a pause: every few seconds
        EXPECT_LE(blinks, 100);
    }
}

TEST(Blink, TimedClosures) {
    using kernel::BlinkState;
    const struct {
        int64_t ms;
        int closure;
    } cases[] = {
        {-40, 0}, {0, 0}, {BlinkState::kCloseMs / 2, 128}, {BlinkState::kCloseMs, 256},
        {BlinkState::kCloseMs + BlinkState::kShutMs, 256}, {BlinkState::kCloseMs + BlinkState::kShutMs + BlinkState::kOpenMs / 2, 128},
        {BlinkState::kBlinkMs, 0}, {BlinkState::kBlinkMs + 1000, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(BlinkState::TimedClosure(c.ms), c.closure) << c.ms;
    EXPECT_GE(BlinkState::kCloseMs, 100);
    EXPECT_LE(BlinkState::kCloseMs, 150);
    EXPECT_GE(BlinkState::kOpenMs, 100);
    EXPECT_LE(BlinkState::kOpenMs, 150);
}

TEST(Blink, NoTimedBlinkStartsAfterTheVoiceAndOneUnderWayFinishes) {
    kernel::PlayerRandom rng(7);
    kernel::BlinkState blink;
    for (int64_t ms = 0; ms < 100000; ms += 240) EXPECT_EQ(blink.StepAt(ms, false, true, rng), 0);
    int64_t ms = 0;
    while (blink.StepAt(ms, true, true, rng) == 0 && blink.ClosureAt(ms + 40) == 0) ms += 240;
    ms += 240;
    EXPECT_EQ(blink.StepAt(ms, false, false, rng), blink.ClosureAt(ms));
    EXPECT_EQ(blink.ClosureAt(ms + kernel::BlinkState::kBlinkMs), 0);
    blink.Reset();
    EXPECT_EQ(blink.ClosureAt(ms + 40), 0);
}

}  // namespace
