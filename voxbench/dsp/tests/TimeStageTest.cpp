#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>
#include <vector>

#include "voxbench/dsp/BestOffset.h"
#include "voxbench/dsp/LinearResampler.h"
#include "voxbench/dsp/ResampleSpliceStage.h"
#include "voxbench/dsp/TempoStage.h"
#include "voxbench/dsp/tests/SignalUtil.h"
#include "voxbench/dsp/tests/StageTestUtil.h"

namespace voxdsp {
namespace {

TEST(LinearResampler, InterpolatesAndHoldsTheLastSample) {
  struct Case {
    std::vector<float> in;
    uint32_t m;
    std::vector<float> out;
  };
  const Case cases[] = {
      {{0, 4, 8, 12}, 4, {0, 4, 8, 12}},
      {{0, 4, 8, 12}, 8, {0, 2, 4, 6, 8, 10, 12, 12}},
      {{0, 4, 8, 12}, 2, {0, 8}},
      {{0, 4, 8}, 2, {0, 6}},
      {{5}, 3, {5, 5, 5}},
  };
  for (const Case& c : cases) {
    // Exactly sized arrays, so that a read past the input shows under the sanitizer.
    std::unique_ptr<float[]> in(new float[c.in.size()]);
    std::copy(c.in.begin(), c.in.end(), in.get());
    std::vector<float> out(c.m);
    LinearResample(in.get(), static_cast<uint32_t>(c.in.size()), out.data(), c.m);
    EXPECT_EQ(out, c.out);
  }
}

TEST(LinearResampler, LongUpsamplingNeverReadsPastTheInput) {
  const uint32_t n = 4410, m = 2 * n + 1;
  std::unique_ptr<float[]> in(new float[n]);
  for (uint32_t i = 0; i < n; ++i) in[i] = static_cast<float>(i);
  std::vector<float> out(m);
  LinearResample(in.get(), n, out.data(), m);
  EXPECT_EQ(out.back(), static_cast<float>(n - 1));
}

TEST(BestOffset, SmallestDifferenceWinsTiesGoLowAndOnlyWholeCandidatesCount) {
  const float ref[] = {1, 2, 3};
  struct Case {
    std::vector<float> cand;
    uint32_t range;
    uint32_t expected;
  };
  const Case cases[] = {
      {{9, 9, 1, 2, 3, 9}, 4, 2},        // exact match at 2
      {{1, 2, 4, 1, 2, 4}, 4, 0},        // equal sums at 0 and 3: the lower
      {{9, 9, 9, 9, 1, 2}, 200, 3},      // the exact match at 4 would run past the end
      {{1, 2}, 200, 0},                   // shorter than the reference: nothing is read
      {{0, 0, 0, 1, 2, 3}, 3, 2},        // the exact match at 3 is outside the range
  };
  for (const Case& c : cases) {
    std::unique_ptr<float[]> cand(new float[c.cand.size()]);
    std::copy(c.cand.begin(), c.cand.end(), cand.get());
    EXPECT_EQ(BestOffset(ref, 3, cand.get(), static_cast<uint32_t>(c.cand.size()), c.range), c.expected);
  }
}

DspRef<ResampleSpliceStage> MakeSplice(uint32_t capacity, float r, uint32_t rate = 22050) {
  ResampleSpliceStage* raw = nullptr;
  EXPECT_EQ(ResampleSpliceStage::Create(capacity, 3 * (rate / 1000), 50 * (rate / 1000), r, &raw), kDspOk);
  return DspRef<ResampleSpliceStage>(raw);
}

std::vector<float> RunInBlocks(DspStage* stage, const std::vector<float>& input, uint32_t block, uint32_t capacity) {
  std::vector<float> output;
  for (size_t at = 0; at + block <= input.size(); at += block) {
    std::vector<float> part(input.begin() + at, input.begin() + at + block);
    auto out = test::RunBlock(stage, part, capacity);
    output.insert(output.end(), out.begin(), out.end());
  }
  return output;
}

// f = 1 gives the input back as it was, Latency() samples late.
TEST(ResampleSplice, FactorOneGivesTheInputBackLate) {
  auto stage = MakeSplice(4410, 0.0f);
  const auto input = test::Tone(440, 22050, 22050);
  const auto out = RunInBlocks(stage.Get(), input, 4410, 4410);
  ASSERT_EQ(out.size(), input.size());
  const uint32_t latency = stage->Latency();
  ASSERT_LT(latency, 4410u);
  double error = 0.0;
  for (size_t i = latency; i < input.size(); ++i) error = std::max(error, std::fabs(double(out[i]) - input[i - latency]));
  EXPECT_LT(error, 8.0);  // of 8000
}

// Both ends of the range, at 8000 and 22,050 Hz, in blocks as large as the capacity: a
// sample out for every sample in, every buffer kept to (shown by the sanitizer).
TEST(ResampleSplice, ExtremeFactorsKeepTheLength) {
  for (float r : {1.0f, -0.5f}) {
    for (uint32_t rate : {8000u, 22050u}) {
      SCOPED_TRACE(testing::Message() << r << " at " << rate);
      const uint32_t n = rate / 5;
      auto stage = MakeSplice(n, r, rate);
      const auto input = test::Tone(300, rate, 5 * n);
      const auto out = RunInBlocks(stage.Get(), input, n, n);
      EXPECT_EQ(out.size(), 5u * n);
    }
  }
}

// The pitch goes by 1 / f: r = 1 halves a tone, r = -0.5 doubles it.
TEST(ResampleSplice, PitchMovesByTheInverseFactor) {
  struct Case {
    float r;
    double hz;
  };
  for (const Case c : {Case{1.0f, 220.0}, Case{-0.5f, 880.0}, Case{0.0f, 440.0}}) {
    SCOPED_TRACE(c.r);
    auto stage = MakeSplice(8820, c.r);
    const auto out = RunInBlocks(stage.Get(), test::Tone(440, 22050, 22050 * 2), 4410, 8820);
    ASSERT_GT(out.size(), 22050u);
    EXPECT_NEAR(test::CrossingHz(out, 4000, 16384, 22050), c.hz, c.hz * 0.03);
  }
}

TEST(ResampleSplice, SizeQueryAndBadSettings) {
  auto stage = MakeSplice(4410, 1.0f);
  uint32_t size = 0;
  EXPECT_EQ(stage->QuerySize(4410, &size), kDspOk);
  EXPECT_EQ(size, 4410u);
  ResampleSpliceStage* raw = nullptr;
  EXPECT_EQ(ResampleSpliceStage::Create(4410, 66, 1102, 1.5f, &raw), kDspFail);
  EXPECT_EQ(ResampleSpliceStage::Create(4410, 66, 1102, -1.0f, &raw), kDspFail);
  EXPECT_EQ(ResampleSpliceStage::Create(4410, 66, 66, 0.0f, &raw), kDspFail);
  EXPECT_EQ(raw, nullptr);
}

// A 440 Hz tone with a slight vibrato, as a voice has (on a steady tone every piece would find
// the same offset and the length would hang on that one value).
TEST(Tempo, HalfAgainAsFastMakesAToneShorterAtTheSamePitch) {
  const uint32_t rate = 22050;
  TempoStage* raw = nullptr;
  ASSERT_EQ(TempoStage::Create(3 * (rate / 1000), 10 * (rate / 1000), 25 * (rate / 1000), 0.5f, &raw), kDspOk);
  auto stage = DspRef<TempoStage>(raw);
  uint32_t capacity = 0;
  EXPECT_EQ(stage->QuerySize(4410, &capacity), kDspOk);
  EXPECT_GE(capacity, 4410u);
  std::vector<float> input(rate * 3);
  double phase = 0.0;
  for (float& v : input) {
    phase += 2.0 * M_PI * 440.0 * (1.0 + 0.05 * std::sin(phase / 440.0 * 3.0)) / rate;
    v = static_cast<float>(8000.0 * std::sin(phase));
  }
  const auto out = RunInBlocks(stage.Get(), input, 4410, capacity);
  const double ratio = static_cast<double>(input.size()) / out.size();
  EXPECT_GT(ratio, 1.4);
  EXPECT_LT(ratio, 1.65);
  EXPECT_NEAR(test::CrossingHz(out, 1000, 16384, rate), 440.0, 440.0 * 0.02);
  RecordProperty("tempo_ratio", std::to_string(ratio));
}

}  // namespace
}  // namespace voxdsp
