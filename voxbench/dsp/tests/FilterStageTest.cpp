/*
 * Checks the gain, echo, Hann comb and FIR stages. Each stage is made with its Create call, held
 * by test::Hold and run with test::RunBlock. The splitting tests feed one signal in several block
 * lengths, so results only match if the stage's state carries across calls. The parameter tests
 * pin which ids each stage reads or writes, and what it returns for unknown ids or a value it
 * cannot take.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "voxbench/dsp/EchoStage.h"
#include "voxbench/dsp/FirStage.h"
#include "voxbench/dsp/GainStage.h"
#include "voxbench/dsp/HannCombStage.h"
#include "voxbench/dsp/tests/StageTestUtil.h"

namespace voxdsp {
namespace {

using test::Hold;
using test::RunBlock;

// Consecutive distinct values make a tap that lands on the wrong sample visible in the result.
std::vector<float> Ramp(int n, float start = 1.0f) {
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) v[i] = start + static_cast<float>(i);
  return v;
}

TEST(GainStages, ScalesAndKnowsOnlyParameterOne) {
  GainStage* raw = nullptr;
  // Only id 1 is known, for reading and for writing alike.
  ASSERT_EQ(GainStage::Create(3.0f, &raw), kDspOk);
  auto gain = Hold(raw);
  EXPECT_EQ(RunBlock(gain.Get(), {1, -2}), (std::vector<float>{3, -6}));
  float value = 0.0f;
  EXPECT_EQ(gain->GetParam(1, &value), kDspOk);
  EXPECT_EQ(value, 3.0f);
  const float half = 0.5f;
  EXPECT_EQ(gain->SetParam(1, &half), kDspOk);
  EXPECT_EQ(gain->SetParam(0, &half), kDspUnsupported);
  EXPECT_EQ(gain->GetParam(2, &value), kDspUnsupported);
  EXPECT_EQ(RunBlock(gain.Get(), {4}), (std::vector<float>{2}));
}

TEST(EchoStages, DelayZeroAddsTheFourEchoGainsToTheInput) {
  EchoStage* raw = nullptr;
  // With delay 0 every echo lands on the sample itself: 16 becomes 16 * (1 + 1/2 + 1/4 + 1/8 +
  // 1/16) = 31, and 1 becomes 1.9375.
  ASSERT_EQ(EchoStage::Create(0, 5, 0.5f, &raw), kDspOk);
  auto echo = Hold(raw);
  EXPECT_EQ(RunBlock(echo.Get(), {16, -32, 1}), (std::vector<float>{31, -62, 1.9375f}));
}

// An impulse echoes at D, 2D, 3D and 4D with gains 1/2 .. 1/16, also across block boundaries.
TEST(EchoStages, EchoesReachIntoLaterBlocks) {
  for (int block : {2, 3, 5, 40}) {
    SCOPED_TRACE(block);
    EchoStage* raw = nullptr;
    // Delay 3 with the impulse at sample 1 puts the echoes at 4, 7, 10 and 13. Blocks of 2, 3 and
    // 5 make them cross block edges.
    ASSERT_EQ(EchoStage::Create(3, 5, 0.5f, &raw), kDspOk);
    auto echo = Hold(raw);
    std::vector<float> input(40, 0.0f), output;
    input[1] = 16.0f;
    for (int at = 0; at < 40; at += block) {
      std::vector<float> part(input.begin() + at, input.begin() + std::min(40, at + block));
      auto out = RunBlock(echo.Get(), part);
      output.insert(output.end(), out.begin(), out.end());
    }
    std::vector<float> expected(40, 0.0f);
    expected[1] = 16;
    expected[4] = 8;
    expected[7] = 4;
    expected[10] = 2;
    expected[13] = 1;
    EXPECT_EQ(output, expected);
  }
}

TEST(EchoStages, ParametersAreWriteOnlyAndUnknownIdsChangeNothing) {
  EchoStage* raw = nullptr;
  ASSERT_EQ(EchoStage::Create(2, 5, 0.5f, &raw), kDspOk);
  auto echo = Hold(raw);
  const float three = 3.0f, zero = 0.0f, one = 1.0f;
  float value = 0.0f;
  EXPECT_EQ(echo->SetParam(3, &three), kDspUnsupported);
  EXPECT_EQ(echo->GetParam(0, &value), kDspUnsupported);
  EXPECT_EQ(echo->SetParam(1, &three), kDspFail);  // longer than the ring was made for
  // The refused set left delay 2 and gain 0.5 in place: the 8 echoes as 4 two samples on, then 2
  // four on.
  EXPECT_EQ(RunBlock(echo.Get(), {8, 0, 0, 0, 0}), (std::vector<float>{8, 0, 4, 0, 2}));
  EXPECT_EQ(echo->SetParam(1, &one), kDspOk);
  EXPECT_EQ(echo->SetParam(2, &one), kDspOk);
  EXPECT_EQ(RunBlock(echo.Get(), {1, 0}),
            (std::vector<float>{1, 1}));  // the 8 lies five back, past four taps of delay 1
  // Parameter 0 at 0 passes the input through. With delay 1 and gain 1 still set, 6 would
  // otherwise pick up the 5.
  EXPECT_EQ(echo->SetParam(0, &zero), kDspOk);
  EXPECT_EQ(RunBlock(echo.Get(), {5, 6}), (std::vector<float>{5, 6}));
}

TEST(HannCombStages, WeightsAreNormalisedHannValues) {
  struct Case {
    uint32_t taps;
    std::vector<float> weights;
  };
  // A Hann window's first value is 0, and the rest are scaled to sum to 1. For 5 taps, 0.138 +
  // 0.362 + 0.362 + 0.138 = 1.
  const Case cases[] = {
      {3, {0.0f, 0.5f, 0.5f}},
      {4, {0.0f, 0.25f, 0.5f, 0.25f}},
      {5, {0.0f, 0.1381966f, 0.3618034f, 0.3618034f, 0.1381966f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taps);
    HannCombStage* raw = nullptr;
    ASSERT_EQ(HannCombStage::Create(2, c.taps, &raw), kDspOk);
    auto comb = Hold(raw);
    for (uint32_t k = 0; k < c.taps; ++k) EXPECT_NEAR(comb->Weights()[k], c.weights[k], 1e-6);
  }
}

// Three taps average x[i - L] and x[i], with x before the block from the history, whatever the
// block lengths.
TEST(HannCombStages, ThreeTapsAverageTheSampleAndTheOneASpacingBack) {
  const std::vector<float> input = Ramp(30, 1.0f);
  for (int block : {1, 3, 4, 30}) {
    SCOPED_TRACE(block);
    HannCombStage* raw = nullptr;
    // Spacing 4 with three taps: the zero first weight drops out, leaving 0.5 x[i] + 0.5 x[i - 4].
    // For example, i = 5 gives 0.5 * 2 + 0.5 * 6 = 4.
    ASSERT_EQ(HannCombStage::Create(4, 3, &raw), kDspOk);
    auto comb = Hold(raw);
    std::vector<float> output;
    for (int at = 0; at < 30; at += block) {
      std::vector<float> part(input.begin() + at, input.begin() + std::min(30, at + block));
      auto out = RunBlock(comb.Get(), part);
      output.insert(output.end(), out.begin(), out.end());
    }
    for (int i = 0; i < 30; ++i) {
      const float earlier = i >= 4 ? input[i - 4] : 0.0f;
      EXPECT_FLOAT_EQ(output[i], 0.5f * earlier + 0.5f * input[i]) << i;
    }
  }
}

TEST(HannCombStages, DisabledCombCopies) {
  HannCombStage* raw = nullptr;
  // Parameter 0 at 0 turns the comb off so the block is copied, and id 1 is refused for writing.
  ASSERT_EQ(HannCombStage::Create(1, 3, &raw), kDspOk);
  auto comb = Hold(raw);
  const float zero = 0.0f;
  EXPECT_EQ(comb->SetParam(0, &zero), kDspOk);
  EXPECT_EQ(comb->SetParam(1, &zero), kDspUnsupported);
  EXPECT_EQ(RunBlock(comb.Get(), {4, 8}), (std::vector<float>{4, 8}));
}

TEST(FirStages, BlocksContinueOneConvolution) {
  const double h[] = {0.5, -1.0, 0.25, 2.0};
  const std::vector<float> input = Ramp(17, -3.0f);
  for (int block : {1, 2, 5, 17}) {
    SCOPED_TRACE(block);
    FirStage* raw = nullptr;
    // Parameter 1 reads back the 3 given here, and parameter 2 reads back 4, the length of h.
    ASSERT_EQ(FirStage::Create(3, h, &raw), kDspOk);
    auto fir = Hold(raw);
    float value = 0.0f;
    EXPECT_EQ(fir->GetParam(1, &value), kDspOk);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(fir->GetParam(2, &value), kDspOk);
    EXPECT_EQ(value, 4.0f);
    EXPECT_EQ(fir->GetParam(0, &value), kDspUnsupported);
    std::vector<float> output;
    for (int at = 0; at < 17; at += block) {
      std::vector<float> part(input.begin() + at, input.begin() + std::min(17, at + block));
      auto out = RunBlock(fir.Get(), part);
      output.insert(output.end(), out.begin(), out.end());
    }
    // The reference convolution counts samples before the start as 0. Output 0 is 0.5 * -3 = -1.5,
    // and output 1 is 0.5 * -2 - 1 * -3 = 2.
    for (int i = 0; i < 17; ++i) {
      double expected = 0.0;
      for (int k = 0; k < 4; ++k)
        if (i - k >= 0) expected += h[k] * input[i - k];
      EXPECT_NEAR(output[i], expected, 1e-5) << i;
    }
  }
}

TEST(FilterStages, OutputTooSmallForTheBlockFails) {
  GainStage* raw = nullptr;
  ASSERT_EQ(GainStage::Create(1.0f, &raw), kDspOk);
  auto gain = Hold(raw);
  DspBuffer *in = nullptr, *out = nullptr;
  // Eight valid input samples against an output that holds four: Process must report kDspFail.
  DspBuffer::Create(8, &in);
  DspBuffer::Create(4, &out);
  DspBufferPair pair(in, out);
  in->SetValid(8);
  EXPECT_EQ(gain->Process(&pair), kDspFail);
}

}  // namespace
}  // namespace voxdsp
