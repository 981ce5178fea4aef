/*
 * Checks the pitch tracker's frame-by-frame estimates across bit depths, sample rates and levels,
 * the intonation stage's target-pitch and shift-factor arithmetic, and its effect on a tone. It
 * also checks that the tracker and the stage refuse a 24-bit depth.
 */
#include <gtest/gtest.h>

#include <vector>

#include "voxbench/dsp/IntonationStage.h"
#include "voxbench/dsp/tests/SignalUtil.h"
#include "voxbench/dsp/tests/StageTestUtil.h"

namespace voxdsp {
namespace {

// Each case feeds 200 ms of tone (rate / 5 samples); expected 0 means no pitch is reported. At 16
// bits, amplitude 8000 is tracked and 3000 is not; at 8 bits, 60 is tracked and 15 is not.
TEST(PitchTracker, FindsTheToneOrNothingUnderTheLevel) {
  struct Case {
    uint32_t bits;
    uint32_t rate;
    double hz;
    double amplitude;
    double expected;  // 0: no pitch
  };
  const Case cases[] = {
      {16, 22050, 220, 8000, 220}, {16, 8000, 110, 8000, 110}, {16, 48000, 350, 8000, 350},
      {8, 11025, 150, 60, 150},    {16, 22050, 220, 3000, 0},  {8, 22050, 220, 15, 0},
      {16, 22050, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits " << c.rate << " Hz " << c.hz);
    PitchTracker tracker;
    ASSERT_EQ(PitchTracker::Make(c.bits, c.rate, &tracker), kDspOk);
    const auto tone = test::Tone(c.hz, c.rate, c.rate / 5, c.amplitude);
    uint32_t at = 0, frames = 0;
    double last = -1.0;
    while (at < tone.size()) {
      uint32_t taken = 0;
      // Push takes as many samples as it needs and returns true when a frame is complete. The loop
      // then moves on by the count taken.
      if (tracker.Push(tone.data() + at, static_cast<uint32_t>(tone.size() - at), &taken)) {
        ++frames;
        last = tracker.Pitch();
      }
      at += taken;
    }
    // Only whole frames are reported; a partial frame at the end of the tone gives no estimate.
    EXPECT_EQ(frames, (c.rate / 5) / tracker.FrameLength());
    // For expected 0 the tolerance is also 0. Because last starts at -1, at least one frame must
    // have reported exactly 0.
    EXPECT_NEAR(last, c.expected, c.expected * 0.02);
  }
  PitchTracker tracker;
  EXPECT_EQ(PitchTracker::Make(24, 8000, &tracker), kDspUnsupported);
}

TEST(Intonation, TargetsAndShiftFactors) {
  struct Case {
    double pitch, reference, strength, target;
  };
  // Strength 0 keeps the pitch. Strength -1 takes 300 to the reference 200, but takes 100 only to
  // 140, and -0.5 takes it to 120.
  const Case cases[] = {
      {300, 200, 1.0, 370},  {100, 200, 1.0, 30},   {300, 200, 0.0, 300},
      {300, 200, -1.0, 200}, {100, 200, -1.0, 140}, {100, 200, -0.5, 120},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(IntonationStage::Target(c.pitch, c.reference, c.strength), c.target, 1e-9) << c.pitch << " " << c.strength;
  EXPECT_FLOAT_EQ(IntonationStage::ShiftFactor(200, 200), 1.0f);
  EXPECT_FLOAT_EQ(IntonationStage::ShiftFactor(100, 200), 1.58823526f);
  // A pitch of 0 (nothing tracked) gives factor 1, so no shift is applied.
  EXPECT_FLOAT_EQ(IntonationStage::ShiftFactor(0, 200), 1.0f);
}

// A 300 Hz tone against a reference of 200 Hz at strength 1 aims at 370 Hz and moves by
// (370 / 300 - 1) * 0.588 + 1: to about 341 Hz, at the input's level.
TEST(Intonation, MovesAToneAwayFromTheReference) {
  IntonationStage* raw = nullptr;
  ASSERT_EQ(IntonationStage::Create(1.0f, 200.0f, 16, 22050, &raw), kDspOk);
  auto stage = test::Hold(raw);
  // A 2 s tone at the default amplitude of 8000, fed in 4410-sample (200 ms) blocks.
  const auto input = test::Tone(300, 22050, 22050 * 2);
  std::vector<float> output;
  for (size_t at = 0; at < input.size(); at += 4410) {
    std::vector<float> part(input.begin() + at, input.begin() + at + 4410);
    auto out = test::RunBlock(stage.Get(), part, 4410);
    output.insert(output.end(), out.begin(), out.end());
  }
  ASSERT_EQ(output.size(), input.size());
  const double expected = ((370.0 / 300.0 - 1.0) * 0.58823526 + 1.0) * 300.0;
  // Measured from sample 8192 onward, so the first output is left out.
  EXPECT_NEAR(test::CrossingHz(output, 8192, 16384, 22050), expected, expected * 0.02);
  double peak = 0.0;
  for (size_t i = 8192; i < output.size(); ++i) peak = std::max(peak, std::fabs(double(output[i])));
  // The peak, again from sample 8192 on, must stay within 20 % of the input amplitude of 8000.
  EXPECT_NEAR(peak, 8000.0, 8000.0 * 0.2);
}

TEST(Intonation, BitDepthsOtherThanEightAndSixteenAreUnsupported) {
  IntonationStage* raw = nullptr;
  // The failed create leaves raw null.
  EXPECT_EQ(IntonationStage::Create(1.0f, 0.0f, 24, 22050, &raw), kDspUnsupported);
  EXPECT_EQ(raw, nullptr);
}

}  // namespace
}  // namespace voxdsp
