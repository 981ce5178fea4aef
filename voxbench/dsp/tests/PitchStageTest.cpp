/*
 * Tests the in-place FFT and the pitch-shift stage. The FFT is checked on an impulse, a cosine and
 * a forward-then-inverse round trip. The stage is checked for its creation limits, exact
 * delay-only output at factor 1, the fundamental and harmonic purity at each effect factor, and
 * pass-through when disabled. MakePitch builds a stage and RunInBlocks feeds it block by block.
 * PowerSpectrum and MeasureHarmonics turn the output into a measured fundamental and a
 * harmonic-to-rest ratio in dB.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "voxbench/dsp/Fft.h"
#include "voxbench/dsp/PitchShiftStage.h"
#include "voxbench/dsp/tests/SignalUtil.h"
#include "voxbench/dsp/tests/StageTestUtil.h"

namespace voxdsp {
namespace {

// Fft works in place on n interleaved (real, imaginary) values; sign -1 is used as the forward
// direction. An impulse transforms to all ones.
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
    // A cosine at bin m puts n / 2 in bins m and n - m. For example, n = 64 gives m = 9, with
    // peaks at bins 9 and 55. The tolerance grows with n.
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

// Seed 7 fixes the data. The +1 transform applies no 1/n, so the round trip returns n times the
// input, and the tolerance scales with n.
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

// The default capacity of 4410 is 200 ms at 22050 Hz.
DspRef<PitchShiftStage> MakePitch(float factor, uint32_t rate = 22050, uint32_t capacity = 4410) {
  PitchShiftStage* raw = nullptr;
  EXPECT_EQ(PitchShiftStage::Create(capacity, factor, 4, rate, &raw), kDspOk);
  return DspRef<PitchShiftStage>(raw);
}

std::vector<float> RunInBlocks(DspStage* stage, const std::vector<float>& input, uint32_t block) {
  std::vector<float> output;
  for (size_t at = 0; at < input.size(); at += block) {
    // The last part may be shorter than a block. RunBlock is given block + 1 capacity for every
    // part.
    std::vector<float> part(input.begin() + at, input.begin() + std::min(input.size(), at + block));
    auto out = test::RunBlock(stage, part, block + 1);
    output.insert(output.end(), out.begin(), out.end());
  }
  return output;
}

TEST(PitchShift, CreationNeedsRoomForOneFrameAndAPositiveFactor) {
  PitchShiftStage* raw = nullptr;
  // Capacity 1025 is refused and 1026 is accepted. Factor 0 is refused even with room.
  EXPECT_EQ(PitchShiftStage::Create(1025, 1.0f, 4, 8000, &raw), kDspFail);
  EXPECT_EQ(PitchShiftStage::Create(1026, 0.0f, 4, 8000, &raw), kDspFail);
  EXPECT_EQ(raw, nullptr);
  auto stage = MakePitch(1.0f, 8000, 1026);
  const float bad = -1.0f;
  // Parameter 1 refuses a negative value, and parameter 2 is not known to the stage.
  EXPECT_EQ(stage->SetParam(1, &bad), kDspFail);
  EXPECT_EQ(stage->SetParam(2, &bad), kDspUnsupported);
}

// Factor 1 gives the input back Latency() samples late and otherwise unchanged: every window
// continues the last one exactly where it left off.
TEST(PitchShift, FactorOneGivesTheInputLatencyLate) {
  // A 220 Hz tone at 6000, a 1375 Hz tone at 2000, and Gaussian noise with a standard deviation of
  // 300 from seed 3.
  std::vector<float> input(22050);
  std::mt19937 random(3);
  std::normal_distribution<float> noise(0.0f, 300.0f);
  const auto a = test::Tone(220, 22050, 22050, 6000), b = test::Tone(1375, 22050, 22050, 2000);
  for (size_t i = 0; i < input.size(); ++i) input[i] = a[i] + b[i] + noise(random);
  auto stage = MakePitch(1.0f);
  const uint32_t latency = stage->Latency();
  EXPECT_GT(latency, 0u);
  const auto output = RunInBlocks(stage.Get(), input, 4410);
  ASSERT_EQ(output.size(), input.size());
  double level = 0.0, error = 0.0;
  for (float v : input) level = std::max(level, std::fabs(double(v)));
  // Output sample i is compared with input sample i - latency. The first latency samples have no
  // matching input and are not checked.
  for (size_t i = latency; i < input.size(); ++i) error = std::max(error, std::fabs(double(output[i]) - input[i - latency]));
  EXPECT_LT(error, 0.001 * level);
}

// The power of a Hann-windowed stretch of `size` samples in bins of rate / size.
std::vector<double> PowerSpectrum(const std::vector<float>& signal, uint32_t from, uint32_t size) {
  // Hann window 0.5 - 0.5·cos(2πi/size), applied to the real parts only; only the first size / 2
  // bins are kept.
  std::vector<float> work(2 * size, 0.0f);
  for (uint32_t i = 0; i < size; ++i)
    work[2 * i] = signal[from + i] * static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / size));
  Fft(work.data(), size, -1);
  std::vector<double> power(size / 2);
  for (uint32_t k = 0; k < size / 2; ++k) power[k] = double(work[2 * k]) * work[2 * k] + double(work[2 * k + 1]) * work[2 * k + 1];
  return power;
}

// The fundamental from the strongest of the first harmonics near where they are expected
// (parabolic peak), and the share of the power on the harmonics of `f0` (within 3 bins) over
// the rest, in dB.
struct Harmonics {
  // f0 is the measured fundamental in Hz; toRestDb is the harmonic power over the remaining power,
  // in dB.
  double f0 = 0.0, toRestDb = 0.0;
};
Harmonics MeasureHarmonics(const std::vector<double>& power, double f0, double binHz) {
  Harmonics m;
  double bestPower = -1.0;
  for (int h = 1; h <= 4; ++h) {
    // Each harmonic h is searched within ±4 % of h·f0. At 22050 Hz and size 16384 a bin is about
    // 1.346 Hz, so for f0 = 200 and h = 1 the bins searched are 142 to 155.
    const auto lo = static_cast<size_t>(h * f0 * 0.96 / binHz), hi = static_cast<size_t>(h * f0 * 1.04 / binHz) + 1;
    // k starts at 1 and stops before the last bin, so k - 1 and k + 1 are always valid. Only local
    // maxima stronger than the best so far count.
    for (size_t k = std::max<size_t>(lo, 1); k <= hi && k + 1 < power.size(); ++k)
      if (power[k] > bestPower && power[k] >= power[k - 1] && power[k] >= power[k + 1]) {
        bestPower = power[k];
        const double a = std::log(power[k - 1] + 1e-30), b = std::log(power[k] + 1e-30), c = std::log(power[k + 1] + 1e-30);
        // A parabola through the log powers of the three bins gives the peak's fractional offset
        // from k. For a local maximum this offset lies within ±0.5.
        const double shift = 0.5 * (a - c) / (a - 2 * b + c);
        m.f0 = (static_cast<double>(k) + shift) * binHz / h;
      }
  }
  double on = 0.0, total = 0.0;
  // Bin 0 is left out of both sums. A bin counts as harmonic when it lies within 3 bins of the
  // nearest multiple of f0 at or above 1.
  for (size_t k = 1; k < power.size(); ++k) {
    total += power[k];
    const double harmonic = std::round(k * binHz / f0);
    if (harmonic >= 1 && std::fabs(k * binHz - harmonic * f0) <= 3 * binHz) on += power[k];
  }
  // The 1e-30 floor keeps a spectrum that is all harmonics from dividing by zero.
  m.toRestDb = 10.0 * std::log10(on / std::max(total - on, 1e-30));
  return m;
}

// The effect's four settings (factors 0.5, 0.75, 1.5 and 2) on harmonic tones over the voice
// range: the fundamental within 1 % of the one asked for, at least 25 dB of the power on its
// harmonics.
TEST(PitchShift, FactorsGiveTheAskedPitchOnHarmonicTones) {
  // A 3 s tone with every harmonic under 4 kHz, harmonic h at amplitude 6000 / h.
  const uint32_t rate = 22050, size = 16384;
  for (double f0 : {100.0, 150.0, 220.0, 300.0}) {
    std::vector<float> tone(3 * rate, 0.0f);
    for (int h = 1; h * f0 < 4000.0; ++h) {
      const auto part = test::Tone(h * f0, rate, 3 * rate, 6000.0 / h);
      for (size_t i = 0; i < tone.size(); ++i) tone[i] += part[i];
    }
    for (float factor : {0.5f, 0.75f, 1.5f, 2.0f}) {
      SCOPED_TRACE(testing::Message() << f0 << " Hz times " << factor);
      auto stage = MakePitch(factor);
      const auto output = RunInBlocks(stage.Get(), tone, 4410);
      // The analysis starts 1 s in (sample rate) and covers 16384 samples, clear of the start-up
      // latency.
      const Harmonics m = MeasureHarmonics(PowerSpectrum(output, rate, size), f0 * factor, double(rate) / size);
      EXPECT_NEAR(m.f0 / (f0 * factor), 1.0, 0.01);
      EXPECT_GE(m.toRestDb, 25.0);
      // Records each ratio as a test property so that it shows in the test report.
      RecordProperty("harmonic_to_rest_" + std::to_string(int(f0)) + "_" + std::to_string(int(factor * 100)),
                     std::to_string(m.toRestDb));
    }
  }
}

TEST(PitchShift, DisabledStageCopies) {
  auto stage = MakePitch(2.0f);
  const float off = 0.0f;
  // Parameter 0 set to 0 disables the stage. The block then comes out unchanged and with no delay,
  // although the factor is 2.
  EXPECT_EQ(stage->SetParam(0, &off), kDspOk);
  EXPECT_EQ(test::RunBlock(stage.Get(), {1, 2, 3}), (std::vector<float>{1, 2, 3}));
}

}  // namespace
}  // namespace voxdsp
