// The pitch effect on speech: a male and a female espeak-ng voice, made here, through the
// editor's whole effect path at the settings 0, 25, 75 and 100 %.
#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "voxbench/dsp/ApplyVoiceEffects.h"
#include "voxbench/dsp/VoiceEffectPercents.h"
#include "voxbench/dsp/tests/VoiceSamples.h"

namespace voxdsp {
namespace {

constexpr const char* kText =
    "The quick brown fox jumps over the lazy dog. We were away a year ago, and now we are home "
    "again. Many rainy evenings are warmer in May.";

std::vector<short>* g_collect = nullptr;

int Collect(short* wav, int count, espeak_EVENT*) {
  if (wav && count > 0) g_collect->insert(g_collect->end(), wav, wav + count);
  return 0;
}

// The text in an espeak-ng voice as 16-bit PCM at the synthesiser's rate (empty where
// espeak-ng has no such voice).
std::vector<uint8_t> Speak(const char* voice) {
  std::vector<short> samples;
  if (espeak_SetVoiceByName(voice) != EE_OK) return {};
  g_collect = &samples;
  espeak_SetSynthCallback(Collect);
  espeak_Synth(kText, std::strlen(kText) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  espeak_Synchronize();
  g_collect = nullptr;
  std::vector<uint8_t> pcm(2 * samples.size());
  std::memcpy(pcm.data(), samples.data(), pcm.size());
  return pcm;
}

// The synthesiser for one test.
struct Espeak {
  int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  ~Espeak() {
    if (rate > 0) espeak_Terminate();
  }
};

// The period of one frame by normalised autocorrelation over lags for loHz to hiHz: the
// shortest lag whose correlation is a peak within 10 % of the best (so that twice the period
// does not win), refined by a parabola. corr is the correlation there: its harmonic share.
struct Periodicity {
  double period = 0.0, corr = 0.0;
};
Periodicity FramePeriod(const std::vector<float>& x, size_t from, size_t window, uint32_t rate, double loHz, double hiHz) {
  const auto minLag = static_cast<size_t>(rate / hiHz), maxLag = static_cast<size_t>(rate / loHz) + 1;
  std::vector<double> r(maxLag + 2, 0.0);
  const float* a = x.data() + from;
  double e0 = 0.0;
  for (size_t i = 0; i < window; ++i) e0 += double(a[i]) * a[i];
  double best = 0.0;
  for (size_t lag = minLag - 1; lag <= maxLag + 1; ++lag) {
    double dot = 0.0, e1 = 0.0;
    for (size_t i = 0; i < window; ++i) {
      dot += double(a[i]) * a[i + lag];
      e1 += double(a[i + lag]) * a[i + lag];
    }
    r[lag] = dot / std::sqrt(e0 * e1 + 1e-9);
    if (lag >= minLag && lag <= maxLag) best = std::max(best, r[lag]);
  }
  Periodicity p;
  for (size_t lag = minLag; lag <= maxLag; ++lag)
    if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      const double curve = r[lag - 1] - 2.0 * r[lag] + r[lag + 1];
      const double shift = curve < 0.0 ? std::clamp(0.5 * (r[lag - 1] - r[lag + 1]) / curve, -0.5, 0.5) : 0.0;
      p.period = static_cast<double>(lag) + shift;
      p.corr = r[lag] - 0.25 * (r[lag - 1] - r[lag + 1]) * shift;
      break;
    }
  return p;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// A frame's harmonic share over the rest, in dB, from its correlation r at the period:
// r / (1 - r).
double ToRestDb(double r) { return 10.0 * std::log10(r / std::max(1.0 - r, 1e-6)); }

// Over the frames voiced in both (correlation 0.8 or more), away from the effect's fades:
// the median of the per-frame f0 ratio, the median harmonic-to-rest of input and output, and
// the frames that counted.
struct PitchChange {
  double ratio = 0.0, inToRestDb = 0.0, outToRestDb = 0.0;
  size_t frames = 0;
};
PitchChange MeasurePitchChange(const std::vector<float>& in, const std::vector<float>& out, uint32_t rate, double factor) {
  const size_t window = rate / 20, hop = rate / 100;
  const double lo = 60.0, hi = 400.0;  // the speaking voice, and the same range times the factor
  // A frame reads its window and the longest lag after it; none reaches into the fades.
  const size_t reach = window + static_cast<size_t>(rate / (lo * std::min(1.0, factor))) + 4;
  const size_t fade = rate / 8;
  std::vector<double> ratios, inToRest, outToRest;
  for (size_t at = fade; at + reach + fade < in.size(); at += hop) {
    const Periodicity a = FramePeriod(in, at, window, rate, lo, hi);
    const Periodicity b = FramePeriod(out, at, window, rate, lo * factor, hi * factor);
    if (a.period == 0.0 || b.period == 0.0 || a.corr < 0.8 || b.corr < 0.8) continue;
    ratios.push_back(a.period / b.period);
    inToRest.push_back(ToRestDb(a.corr));
    outToRest.push_back(ToRestDb(b.corr));
  }
  return {Median(ratios), Median(inToRest), Median(outToRest), ratios.size()};
}

TEST(PitchEffect, GivesTheAskedPitchOnMaleAndFemaleVoices) {
  struct Setting {
    int32_t percent;
    double factor;
  };
  const Setting settings[] = {{0, 0.5}, {25, 0.75}, {75, 1.5}, {100, 2.0}};
  const Espeak espeak;
  if (espeak.rate <= 0) GTEST_SKIP() << "espeak-ng does not start";
  const auto rate = static_cast<uint32_t>(espeak.rate);
  for (const char* voice : {"en-us", "en-us+f3"}) {
    const std::vector<uint8_t> speech = Speak(voice);
    if (speech.empty()) GTEST_SKIP() << "espeak-ng cannot speak with voice " << voice;
    ASSERT_GT(speech.size(), 2u * rate * 4) << voice;
    const std::vector<float> in = test::Channel16(speech, 1, 0);
    for (const Setting& s : settings) {
      SCOPED_TRACE(testing::Message() << voice << " at " << s.percent << " %");
      int32_t percents[4] = {s.percent, 0, 0, 0};
      uint32_t count = 0;
      const VOICEEFFECTPARAMS params =
          VoiceEffectParamsFromPercents(1u << static_cast<uint32_t>(VoiceEffect::kPitch), percents, &count);
      ASSERT_FLOAT_EQ(params.fPitch, static_cast<float>(s.factor));
      std::vector<uint8_t> pcm = speech;
      std::string error;
      ASSERT_TRUE(ApplyVoiceEffects({pcm.data(), pcm.size(), rate, 16, 1}, 0, pcm.size(), params, count, &error)) << error;
      const PitchChange m = MeasurePitchChange(in, test::Channel16(pcm, 1, 0), rate, s.factor);
      EXPECT_GE(m.frames, 100u);
      EXPECT_NEAR(m.ratio / s.factor, 1.0, 0.01) << m.ratio;
      // The voices' own rest (breath, flutter, glides within a frame) is about 10 dB by this
      // measure: the effect may add little to it.
      EXPECT_GE(m.outToRestDb, m.inToRestDb - 3.0) << m.inToRestDb;
      RecordProperty(std::string(voice) + "_" + std::to_string(s.percent) + "_ratio", std::to_string(m.ratio));
      RecordProperty(std::string(voice) + "_" + std::to_string(s.percent) + "_to_rest_db",
                     std::to_string(m.outToRestDb) + " (input " + std::to_string(m.inToRestDb) + ")");
    }
  }
}

}  // namespace
}  // namespace voxdsp
