/*
 * Checks the equaliser's equiripple band filters and the stage built on them. It covers the order
 * of each voice band's filter, each band's response measured by a direct frequency sum, the
 * iteration limit and refused designs, and the band-gain parameters that pass or remove a tone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "voxbench/dsp/EqualiserStage.h"
#include "voxbench/dsp/tests/SignalUtil.h"
#include "voxbench/dsp/tests/StageTestUtil.h"

namespace voxdsp {
namespace {

// Magnitude of the response at f, in cycles per sample, from the direct sum of h[n] e^(-2 pi i f
// n); f = 0.5 is half the sample rate.
double Magnitude(const std::vector<double>& h, double f) {
  std::complex<double> sum = 0.0;
  for (size_t n = 0; n < h.size(); ++n) sum += h[n] * std::polar(1.0, -2.0 * M_PI * f * static_cast<double>(n));
  return std::abs(sum);
}

TEST(Equaliser, KaiserOrderOfTheVoiceBands) {
  // (-10 log10(0.01 * 0.01) - 13) / (14.6 * 0.02) = 92.47, up to 93, made even.
  for (const EqualiserBand& band : kVoiceBands) EXPECT_EQ(EqualiserStage::FilterOrder(band), 94u);
}

// Every band passes its centre at unit gain and is at least 30 dB down one transition width
// outside its edges; the design converges within its 40 iterations.
TEST(Equaliser, EveryBandPassesItsCentreAndStopsOutside) {
  for (const EqualiserBand& band : kVoiceBands) {
    SCOPED_TRACE(band.low);
    std::vector<double> h;
    uint32_t iterations = 0;
    // Length is the order plus one, so 95 taps for order 94, which keeps the length odd.
    const DspResult r = DesignEquiripple(EqualiserStage::FilterOrder(band) + 1, EqualiserStage::DesignBands(band),
                                         RemezSettings{16, 40, 1e-4}, &h, &iterations);
    EXPECT_EQ(r, kDspOk);
    EXPECT_LE(iterations, 40u);
    ASSERT_EQ(h.size(), 95u);
    for (size_t n = 0; n < h.size(); ++n) EXPECT_NEAR(h[n], h[h.size() - 1 - n], 1e-12);  // linear phase
    EXPECT_NEAR(Magnitude(h, (band.low + band.high) / 2), 1.0, 0.1);
    // -30 dB as an amplitude ratio, about 0.0316.
    const double stop = std::pow(10.0, -30.0 / 20.0);
    // A band that starts at 0 or ends at 0.5 has no stopband on that side, so only its inner edges
    // are checked.
    if (band.low > 0.0) {
      EXPECT_LE(Magnitude(h, band.low - band.transition), stop);
      EXPECT_LE(Magnitude(h, band.low / 2), stop);
    }
    if (band.high < 0.5) {
      EXPECT_LE(Magnitude(h, band.high + band.transition), stop);
      EXPECT_LE(Magnitude(h, (band.high + 0.5) / 2), stop);
    }
  }
}

TEST(Equaliser, DesignThatRunsOutOfIterationsKeepsItsLastFilter) {
  // With one iteration allowed, the design reports kDspNotConverged, yet it still fills all 95
  // taps with a filter that passes 0.15 at more than half gain.
  const EqualiserBand band = kVoiceBands[1];
  std::vector<double> h;
  uint32_t iterations = 0;
  EXPECT_EQ(DesignEquiripple(95, EqualiserStage::DesignBands(band), RemezSettings{16, 1, 1e-4}, &h, &iterations),
            kDspNotConverged);
  EXPECT_EQ(iterations, 1u);
  EXPECT_EQ(h.size(), 95u);
  EXPECT_GT(Magnitude(h, 0.15), 0.5);
}

TEST(Equaliser, BadDesignsAreRefused) {
  std::vector<double> h;
  const std::vector<RemezBand> good = {{0.0, 0.1, 1.0, 1.0}, {0.12, 0.5, 0.0, 1.0}};
  EXPECT_EQ(DesignEquiripple(94, good, RemezSettings{}, &h), kDspFail);  // even length
  // Also refused: an edge beyond 0.5, bands that overlap, and an empty band list.
  EXPECT_EQ(DesignEquiripple(95, {{0.0, 0.6, 1.0, 1.0}}, RemezSettings{}, &h), kDspFail);
  EXPECT_EQ(DesignEquiripple(95, {{0.0, 0.2, 1.0, 1.0}, {0.1, 0.5, 0.0, 1.0}}, RemezSettings{}, &h), kDspFail);
  EXPECT_EQ(DesignEquiripple(95, {}, RemezSettings{}, &h), kDspFail);
}

TEST(Equaliser, BandGainsAreParametersFromOneHundred) {
  EqualiserStage* raw = nullptr;
  // Parameter 1 reads back 5, the count given here. Band gains sit at ids from 100 on, so with
  // five bands 105 is refused and 102 is the middle band.
  const DspResult made = EqualiserStage::Create(kVoiceBands, 5, 4096, &raw);
  auto eq = test::Hold(raw);
  ASSERT_EQ(made, kDspOk);
  float value = 0.0f;
  EXPECT_EQ(eq->GetParam(1, &value), kDspOk);
  EXPECT_EQ(value, 5.0f);
  const float zero = 0.0f;
  EXPECT_EQ(eq->SetParam(105, &zero), kDspUnsupported);
  EXPECT_EQ(eq->GetParam(99, &value), kDspUnsupported);

  // A tone in the middle band passes at unit gain with all bands at 1, and mostly goes when
  // that band's gain is 0.
  const auto tone = test::Tone(0.25 * 8000, 8000, 4000, 1000.0);
  auto level = [&](const std::vector<float>& out) {
    // The peak skips the first 200 samples, more than the 95-tap filter's length, so the start-up
    // transient does not count.
    double peak = 0.0;
    for (size_t i = 200; i < out.size(); ++i) peak = std::max(peak, std::fabs(double(out[i])));
    return peak;
  };
  EXPECT_NEAR(level(test::RunBlock(eq.Get(), tone, 4096)), 1000.0, 100.0);
  EXPECT_EQ(eq->SetParam(102, &zero), kDspOk);
  EXPECT_EQ(eq->GetParam(102, &value), kDspOk);
  EXPECT_EQ(value, 0.0f);
  // Five percent of 1000 is 50, about 26 dB down.
  EXPECT_LT(level(test::RunBlock(eq.Get(), tone, 4096)), 1000.0 * 0.05);
}

}  // namespace
}  // namespace voxdsp
