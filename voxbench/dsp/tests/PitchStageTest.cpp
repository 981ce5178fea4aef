#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "voxbench/dsp/Fft.h"
#include "voxbench/dsp/PitchShiftStage.h"
#include "voxbench/dsp/tests/SignalUtil.h"
#include "voxbench/dsp/tests/StageTestUtil.h"

namespace voxdsp {
namespace {

TEST(Fft, ImpulseTransformsToOnesAndCosineToTwoBins) {
  for (uint32_t n : {2u, 8u, 64u, 1024u}) {
    SCOPED_TRACE(n);
    std::vector<float> impulse(2 * n, 0.0f);
    impulse[0] = 1.0f;
    Fft(impulse.data(), n, -1);
    for (uint32_t k = 0; k < n; ++k) {
      EXPECT_NEAR(impulse[2 * k], 1.0f, 1e-6);
      EXPECT_NEAR(impulse[2 * k + 1], 0.0f, 1e-6);
    }
    if (n < 8) continue;
    const uint32_t m = n / 8 + 1;
    std::vector<float> cosine(2 * n, 0.0f);
    for (uint32_t i = 0; i < n; ++i) cosine[2 * i] = static_cast<float>(std::cos(2.0 * M_PI * m * i / n));
    Fft(cosine.data(), n, -1);
    for (uint32_t k = 0; k < n; ++k) {
      const float expected = (k == m || k == n - m) ? n / 2.0f : 0.0f;
      EXPECT_NEAR(cosine[2 * k], expected, 2e-3 * n) << k;
      EXPECT_NEAR(cosine[2 * k + 1], 0.0f, 2e-3 * n) << k;
    }
  }
}

TEST(Fft, ForwardThenInverseGivesNTimesTheInput) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (uint32_t n : {4u, 256u, 1024u}) {
    std::vector<float> input(2 * n);
    for (float& v : input) v = value(random);
    std::vector<float> work = input;
    Fft(work.data(), n, -1);
    Fft(work.data(), n, 1);
    for (uint32_t i = 0; i < 2 * n; ++i) EXPECT_NEAR(work[i], n * input[i], 1e-4 * n) << n << " " << i;
  }
}

DspRef<PitchShiftStage> MakePitch(float factor, uint32_t rate = 22050, uint32_t capacity = 4410) {
  PitchShiftStage* raw = nullptr;
  EXPECT_EQ(PitchShiftStage::Create(capacity, factor, 4, rate, &raw), kDspOk);
  return DspRef<PitchShiftStage>(raw);
}

std::vector<float> RunInBlocks(DspStage* stage, const std::vector<float>& input, uint32_t block) {
  std::vector<float> output;
  for (size_t at = 0; at < input.size(); at += block) {
    std::vector<float> part(input.begin() + at, input.begin() + std::min(input.size(), at + block));
    auto out = test::RunBlock(stage, part, block + 1);
    output.insert(output.end(), out.begin(), out.end());
  }
  return output;
}

TEST(PitchShift, CreationNeedsRoomForOneFrameAndAPositiveFactor) {
  PitchShiftStage* raw = nullptr;
  EXPECT_EQ(PitchShiftStage::Create(1025, 1.0f, 4, 8000, &raw), kDspFail);
  EXPECT_EQ(PitchShiftStage::Create(1026, 0.0f, 4, 8000, &raw), kDspFail);
  EXPECT_EQ(raw, nullptr);
  auto stage = MakePitch(1.0f, 8000, 1026);
  const float bad = -1.0f;
  EXPECT_EQ(stage->SetParam(1, &bad), kDspFail);
  EXPECT_EQ(stage->SetParam(2, &bad), kDspUnsupported);
}

// Factor 1 gives the input back one frame (1024 samples) late, at 1.5 times its level. The FIFO
// runs 768 samples behind the input, but a frame is handed out from its oldest samples on, one
// step later: 768 + 256. Four overlapping Hann windows, applied twice, add up to 1.5 (the
// chain's peak match takes the level back). Nothing comes out before the first frame.
TEST(PitchShift, FactorOneGivesTheInputOneFrameLate) {
  std::vector<float> input(22050);
  std::mt19937 random(3);
  std::normal_distribution<float> noise(0.0f, 300.0f);
  const auto a = test::Tone(220, 22050, 22050, 6000), b = test::Tone(1375, 22050, 22050, 2000);
  for (size_t i = 0; i < input.size(); ++i) input[i] = a[i] + b[i] + noise(random);
  auto stage = MakePitch(1.0f);
  const auto output = RunInBlocks(stage.Get(), input, 4410);
  ASSERT_EQ(output.size(), input.size());
  double level = 0.0;
  for (float v : input) level = std::max(level, 1.5 * std::fabs(double(v)));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(output[i], 0.0f) << i;
  // Once four frames have filled the overlap, the error stays below 0.5 % of the level.
  double error = 0.0;
  for (size_t i = 2048; i < input.size(); ++i)
    error = std::max(error, std::fabs(double(output[i]) - 1.5 * input[i - 1024]));
  EXPECT_LT(error, 0.005 * level);
  RecordProperty("max_error_of_level", std::to_string(error / level));
}

// Bins 2s and 2s + 1 both take source bin s with its frequency doubled: the strongest synthesis
// bin sits at 880 Hz and the output crosses zero 880 times a second.
TEST(PitchShift, FactorTwoMovesA440HzToneTo880AndFillsEveryBin) {
  auto stage = MakePitch(2.0f);
  const auto output = RunInBlocks(stage.Get(), test::Tone(440, 22050, 22050), 4410);
  uint32_t strongest = 0;
  for (uint32_t k = 1; k <= 512; ++k) {
    EXPECT_GT(stage->SynthesisMagnitudes()[k], 0.0f) << k;
    EXPECT_NE(stage->SynthesisFrequencies()[k], 0.0f) << k;
    if (stage->SynthesisMagnitudes()[k] > stage->SynthesisMagnitudes()[strongest]) strongest = k;
  }
  EXPECT_NEAR(strongest * 22050.0 / 1024, 880.0, 22050.0 / 1024);
  EXPECT_NEAR(stage->SynthesisFrequencies()[strongest], 880.0, 1.0);
  EXPECT_NEAR(test::CrossingHz(output, 4096, 16384, 22050), 880.0, 880.0 * 0.01);
}

TEST(PitchShift, FactorHalfLeavesTheUpperHalfOfTheBinsSilent) {
  auto stage = MakePitch(0.5f);
  const auto output = RunInBlocks(stage.Get(), test::Tone(440, 22050, 22050), 4410);
  EXPECT_NEAR(test::DominantHz(output, 4096, 8192, 22050), 220.0, 22050.0 / 8192);
  EXPECT_NEAR(test::CrossingHz(output, 4096, 16384, 22050), 220.0, 220.0 * 0.01);
  EXPECT_GT(stage->SynthesisMagnitudes()[256], 0.0f);
  for (uint32_t k = 257; k <= 512; ++k) EXPECT_EQ(stage->SynthesisMagnitudes()[k], 0.0f) << k;
}

TEST(PitchShift, DisabledStageCopies) {
  auto stage = MakePitch(2.0f);
  const float off = 0.0f;
  EXPECT_EQ(stage->SetParam(0, &off), kDspOk);
  EXPECT_EQ(test::RunBlock(stage.Get(), {1, 2, 3}), (std::vector<float>{1, 2, 3}));
}

}  // namespace
}  // namespace voxdsp
