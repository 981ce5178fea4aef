/*
 * Tests the voice-effect layer above the stages. It covers how percentage settings become
 * VOICEEFFECTPARAMS, how CVoiceEffectChain builds per-channel stages for a sample format, and its
 * block size and echo delay. It also covers which formats, ranges and settings are refused, and
 * the whole edit through ApplyVoiceEffects on a VoiceSampleBuffer given as a byte range. The
 * chain's steps are also checked separately: Process and ResultLength or GetResult,
 * StretchToLength, MatchPeak and MixBack, and the echo flush.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "voxbench/dsp/ApplyVoiceEffects.h"
#include "voxbench/dsp/EchoStage.h"
#include "voxbench/dsp/EqualiserStage.h"
#include "voxbench/dsp/GainStage.h"
#include "voxbench/dsp/HannCombStage.h"
#include "voxbench/dsp/IntonationStage.h"
#include "voxbench/dsp/PitchShiftStage.h"
#include "voxbench/dsp/ResampleSpliceStage.h"
#include "voxbench/dsp/StretchToLength.h"
#include "voxbench/dsp/TempoStage.h"
#include "voxbench/dsp/VoiceEffectChain.h"
#include "voxbench/dsp/VoiceEffectPercents.h"
#include "voxbench/dsp/tests/SignalUtil.h"
#include "voxbench/dsp/tests/VoiceSamples.h"

namespace voxdsp {
namespace {

// Builds settings for one effect alone: the mask has only that effect's bit, given by its enum
// value, and every other percent is 0. count receives the stage count that
// VoiceEffectParamsFromPercents reports.
VOICEEFFECTPARAMS Effect(VoiceEffect effect, int32_t percent, uint32_t* count) {
  int32_t percents[4] = {0, 0, 0, 0};
  percents[static_cast<uint32_t>(effect)] = percent;
  return VoiceEffectParamsFromPercents(1u << static_cast<uint32_t>(effect), percents, count);
}

TEST(VoiceEffectPercents, EffectValuesToSettings) {
  struct Case {
    VoiceEffect effect;
    int32_t percent;
    float value;  // the factor, r, comb taps or echo amount
  };
  // Pitch runs 0.5 to 1 over 0..50 % and 1 to 2 over 50..100 %. Resample r runs -0.5, 0, 1. Comb
  // taps are odd (12 % gives 3, 13 % gives 5, 100 % gives 11). The echo amount is twice the
  // percent.
  const Case cases[] = {
      {VoiceEffect::kPitch, 0, 0.5f},     {VoiceEffect::kPitch, 50, 1.0f},    {VoiceEffect::kPitch, 75, 1.5f},
      {VoiceEffect::kPitch, 100, 2.0f},   {VoiceEffect::kResample, 0, -0.5f}, {VoiceEffect::kResample, 50, 0.0f},
      {VoiceEffect::kResample, 100, 1.0f}, {VoiceEffect::kComb, 0, 3},         {VoiceEffect::kComb, 12, 3},
      {VoiceEffect::kComb, 13, 5},        {VoiceEffect::kComb, 100, 11},      {VoiceEffect::kEcho, 0, 0},
      {VoiceEffect::kEcho, 37, 74},       {VoiceEffect::kEcho, 100, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.effect) << " at " << c.percent);
    uint32_t count = 0;
    const VOICEEFFECTPARAMS p = Effect(c.effect, c.percent, &count);
    EXPECT_EQ(count, 1u);
    switch (c.effect) {
      case VoiceEffect::kPitch:
        EXPECT_FLOAT_EQ(p.fPitch, c.value);
        EXPECT_EQ(p.dwStages, kStagePitch);
        break;
      case VoiceEffect::kResample:
        EXPECT_FLOAT_EQ(p.fResample, c.value);
        EXPECT_EQ(p.dwStages, kStageResample);
        break;
      case VoiceEffect::kComb:
        // The comb's tap count is 2·nCombIndex + 1.
        EXPECT_EQ(2 * p.nCombIndex + 1, static_cast<int32_t>(c.value));
        EXPECT_EQ(p.dwStages, kStageComb);
        break;
      case VoiceEffect::kEcho:
        EXPECT_EQ(p.nEchoAmount, static_cast<int32_t>(c.value));
        EXPECT_EQ(p.dwStages, kStageEcho);
        break;
    }
    // Band gains default to 100 and the overall gain to 0 whatever the effect.
    EXPECT_EQ(p.nBandGain[0], 100);
    EXPECT_EQ(p.nBandGain[4], 100);
    EXPECT_EQ(p.fGain, 0.0f);
  }
  const int32_t all[4] = {100, 0, 50, 10};
  uint32_t count = 0;
  // Mask 0xf selects all four effects, so four stages are counted and all four stage flags are
  // set.
  const VOICEEFFECTPARAMS p = VoiceEffectParamsFromPercents(0xf, all, &count);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(p.dwStages, kStagePitch | kStageResample | kStageComb | kStageEcho);
}

TEST(VoiceEffectChain, BlockIs200MsOfFramesAndEchoDelayFollowsIt) {
  struct Case {
    uint32_t rate, bits, channels, block, echoAt200;
  };
  // Block is 200 ms of whole frames in bytes: 22050 Hz, 16-bit mono gives 4410 frames × 2 = 8820
  // bytes, and 8000 Hz, 8-bit mono gives 1600. The echo delay at amount 200 is listed for each
  // format.
  const Case cases[] = {
      {22050, 16, 1, 8820, 8800}, {8000, 8, 1, 1600, 3200},   {44100, 16, 2, 35280, 35200},
      {11025, 8, 2, 4410, 8800},  {48000, 16, 1, 19200, 19200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    uint32_t count = 0;
    const VOICEEFFECTPARAMS p = Effect(VoiceEffect::kEcho, 100, &count);
    CVoiceEffectChain chain(c.rate, c.bits, c.channels, count, &p);
    ASSERT_TRUE(chain.Ready());
    EXPECT_EQ(chain.BlockBytes(), c.block);
    EXPECT_EQ(chain.EchoDelay(), c.echoAt200);
    // The chain's capacity must hold at least one block.
    EXPECT_GE(chain.Capacity(), c.block);
  }
}

TEST(VoiceEffectChain, StagesAreBuiltInFlagOrder) {
  VOICEEFFECTPARAMS p{};
  p.fPitch = 1.0f;
  p.fGain = 1.0f;
  p.nCombIndex = 1;
  p.nEchoAmount = 10;
  for (int32_t& g : p.nBandGain) g = 100;
  // Setting all eight stage flags with count 8 fills places 0..7 in flag order: intonation, pitch,
  // resample, tempo, comb, echo, equaliser, gain.
  p.dwStages = 0xff;
  CVoiceEffectChain chain(16000, 16, 1, 8, &p);
  ASSERT_TRUE(chain.Ready());
  EXPECT_NE(dynamic_cast<IntonationStage*>(chain.StageAt(0, 0)), nullptr);
  EXPECT_NE(dynamic_cast<PitchShiftStage*>(chain.StageAt(0, 1)), nullptr);
  EXPECT_NE(dynamic_cast<ResampleSpliceStage*>(chain.StageAt(0, 2)), nullptr);
  EXPECT_NE(dynamic_cast<TempoStage*>(chain.StageAt(0, 3)), nullptr);
  auto* comb = dynamic_cast<HannCombStage*>(chain.StageAt(0, 4));
  ASSERT_NE(comb, nullptr);
  // nCombIndex 1 gives 2·1 + 1 = 3 taps.
  EXPECT_EQ(comb->Taps(), 3u);
  EXPECT_NE(dynamic_cast<EchoStage*>(chain.StageAt(0, 5)), nullptr);
  EXPECT_NE(dynamic_cast<EqualiserStage*>(chain.StageAt(0, 6)), nullptr);
  EXPECT_NE(dynamic_cast<GainStage*>(chain.StageAt(0, 7)), nullptr);
  // Echo with 4 places: comb and echo take places 0 and 1 of every channel.
  p.dwStages = kStageComb | kStageEcho;
  // StageAt takes (channel, place). With two channels, each channel has its own stages, and only
  // the flagged ones take places, starting at 0.
  CVoiceEffectChain two(16000, 16, 2, 2, &p);
  ASSERT_TRUE(two.Ready());
  EXPECT_NE(dynamic_cast<HannCombStage*>(two.StageAt(1, 0)), nullptr);
  EXPECT_NE(dynamic_cast<EchoStage*>(two.StageAt(1, 1)), nullptr);
}

// A stage that cannot be made leaves no chain to run: nothing is processed and an edit through
// ApplyVoiceEffects leaves the samples as they were.
TEST(VoiceEffectChain, StagesThatCannotBeMadeLeaveTheSamplesUnchanged) {
  // Each case has one reason why a stage can't be made. Count 0 gives the echo no place, and a
  // 24-bit depth is refused both by the comb case and by the intonation stage's tracker.
  struct Case {
    uint32_t bits;
    uint32_t stageCount;
    VOICEEFFECTPARAMS params;
  };
  uint32_t count = 0;
  VOICEEFFECTPARAMS bad = Effect(VoiceEffect::kPitch, 100, &count);
  VOICEEFFECTPARAMS intonation = bad;
  intonation.dwStages = kStageIntonation;
  bad.fPitch = 0.0f;  // the pitch stage refuses it
  const Case cases[] = {
      {24, 1, Effect(VoiceEffect::kComb, 50, &count)},   // bit depth
      {16, 1, bad},                                       // a stage's own setting
      {16, 0, Effect(VoiceEffect::kEcho, 50, &count)},   // no place for the stage
      {24, 1, intonation},                                // the tracker's bit depth
  };
  for (const Case& c : cases) {
    CVoiceEffectChain chain(22050, c.bits, 1, c.stageCount, &c.params);
    EXPECT_FALSE(chain.Ready());
    // The samples are always 16-bit, whatever depth the chain was built for.
    std::vector<uint8_t> pcm = test::TonePcm(440, 22050, 16, 1, 22050);
    // A chain that isn't ready processes nothing and gives no result.
    EXPECT_EQ(chain.Process(pcm.data(), 0, static_cast<uint32_t>(pcm.size())), 0);
    uint8_t* result = nullptr;
    EXPECT_EQ(chain.GetResult(&result, static_cast<uint32_t>(pcm.size())), 0u);

    const std::vector<uint8_t> before = pcm;
    std::string error;
    VoiceSampleBuffer buffer{pcm.data(), pcm.size(), 22050, 16, 1};
    // ApplyVoiceEffects is only tried with 16-bit settings because the buffer is 16-bit. With 24
    // bits it would fail on the format instead of on making a stage.
    if (c.bits == 16) {
      EXPECT_FALSE(ApplyVoiceEffects(buffer, 0, pcm.size(), c.params, c.stageCount, &error));
      EXPECT_NE(error.find("could not be made"), std::string::npos) << error;
    }
    EXPECT_EQ(pcm, before);
  }
}

TEST(ApplyVoiceEffects, RefusesFormatsAndRangesItCannotTake) {
  std::vector<uint8_t> pcm = test::TonePcm(440, 8000, 16, 2, 800);
  const std::vector<uint8_t> before = pcm;
  uint32_t count = 0;
  const VOICEEFFECTPARAMS p = Effect(VoiceEffect::kComb, 50, &count);
  struct Case {
    VoiceSampleBuffer buffer;
    size_t start, end;
    const char* words;
  };
  uint8_t* d = pcm.data();
  const size_t n = pcm.size();
  // Stereo 16-bit frames are 4 bytes. The cases are: a start after the end, an end past the
  // buffer, and a start of 2 that splits a frame. Each must be refused and leave the samples
  // untouched.
  const Case cases[] = {
      {{d, n, 8000, 24, 2}, 0, 4, "24-bit"},
      {{d, n, 8000, 16, 0}, 0, 4, "0 channels"},
      {{d, n, 7999, 16, 2}, 0, 4, "7999 Hz"},
      {{d, n, 8000, 16, 2}, 8, 4, "outside"},
      {{d, n, 8000, 16, 2}, 0, n + 4, "outside"},
      {{d, n, 8000, 16, 2}, 2, 400, "frame boundaries"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ApplyVoiceEffects(c.buffer, c.start, c.end, p, count, &error));
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
    // Each error is a single line.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  EXPECT_EQ(pcm, before);
  std::string error;
  // An empty selection (start equal to end) succeeds and changes nothing.
  EXPECT_TRUE(ApplyVoiceEffects({d, n, 8000, 16, 2}, 400, 400, p, count, &error));
  EXPECT_EQ(pcm, before);
}

TEST(VoiceEffectChain, ReversedOrEmptySelectionGivesNothing) {
  uint32_t count = 0;
  const VOICEEFFECTPARAMS p = Effect(VoiceEffect::kComb, 50, &count);
  CVoiceEffectChain chain(8000, 16, 1, count, &p);
  std::vector<uint8_t> pcm = test::TonePcm(440, 8000, 16, 1, 8000);
  // Equal and reversed bounds both return 0 and leave no result.
  EXPECT_EQ(chain.Process(pcm.data(), 100, 100), 0);
  EXPECT_EQ(chain.Process(pcm.data(), 200, 100), 0);
  EXPECT_EQ(chain.ResultLength(), 0u);
}

TEST(StretchToLength, NearestFramesAndTheFrameBeforeTheEnd) {
  struct Case {
    uint32_t frameBytes;
    std::vector<uint8_t> result;
    uint32_t selection;
    std::vector<uint8_t> expected;
  };
  // StretchToLength repeats the nearest frames in place until the result fills the selection,
  // counting whole frames only. A result already as long or longer is left as it is.
  const Case cases[] = {
      // Two-byte frames 0..3 stretched to six frames: sources 0, 2, 4, 4, 6, then 8 (past the end) -> 6.
      {2, {0, 0, 1, 1, 2, 2, 3, 3}, 12, {0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}},
      {1, {10, 20}, 5, {10, 10, 20, 20, 20}},
      {2, {1, 2}, 7, {1, 2, 1, 2, 1, 2}},  // a part frame at the end stays out
      {2, {1, 2, 3, 4}, 4, {1, 2, 3, 4}},  // equal length: unchanged
      {2, {1, 2, 3, 4}, 2, {1, 2, 3, 4}},  // longer: unchanged
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data = c.result;
    // The room beyond the result is filled with 0xee, so any byte the stretch fails to write shows
    // in the comparison.
    data.resize(std::max<size_t>(c.selection, c.result.size()), 0xee);
    const uint32_t length = StretchToLength(data.data(), static_cast<uint32_t>(c.result.size()), c.selection, c.frameBytes);
    ASSERT_EQ(length, c.expected.size());
    data.resize(length);
    EXPECT_EQ(data, c.expected);
  }
}

TEST(VoiceEffectChain, PeakMatchScalesToTheUnprocessedPeakButNotSilence) {
  struct Case {
    uint32_t bits;
    std::vector<int32_t> original, result, expected;  // centred sample values
  };
  // The result is scaled so its peak matches the original's: peak 1000 against 2000 halves every
  // value. In the 8-bit case the factor is 64 / 100, so 1 becomes 0.64, which comes out as 0; the
  // fraction is dropped.
  const Case cases[] = {
      {16, {1000, -500}, {-2000, 1000, 300}, {-1000, 500, 150}},
      {16, {1000, -500}, {0, 0, 0}, {0, 0, 0}},          // silent result: unscaled
      {16, {0, 0}, {100, -7, 3}, {100, -7, 3}},          // silent original: unscaled
      {8, {64, -32}, {-100, 50, 1}, {-64, 32, 0}},       // 8-bit about 128
  };
  for (const Case& c : cases) {
    const uint32_t step = c.bits / 8;
    auto pack = [&](const std::vector<int32_t>& values) {
      std::vector<uint8_t> bytes(values.size() * step);
      for (size_t i = 0; i < values.size(); ++i) {
        if (step == 1) {
          bytes[i] = static_cast<uint8_t>(values[i] + 128);
        } else {
          const auto v = static_cast<uint16_t>(static_cast<int16_t>(values[i]));
          bytes[2 * i] = static_cast<uint8_t>(v & 0xff);
          bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
      }
      return bytes;
    };
    std::vector<uint8_t> samples = pack(c.original), result = pack(c.result);
    VOICEEFFECTPARAMS p{};
    // A chain with no stages serves only to reach MatchPeak for this format.
    CVoiceEffectChain chain(8000, c.bits, 1, 0, &p);
    chain.MatchPeak(samples.data(), result.data(), 0, static_cast<uint32_t>(samples.size()),
                    static_cast<uint32_t>(result.size()));
    EXPECT_EQ(result, pack(c.expected));
  }
}

// Mixing back: fades of 125 ms at both ends, the result in between, nothing outside the
// selection; a selection under 250 ms never takes the result whole.
TEST(VoiceEffectChain, MixBackFadesInAndOut) {
  // The 125 ms fade is 1000 frames, which at 16-bit mono is 2000 bytes; t below is measured in
  // bytes.
  const uint32_t rate = 8000;  // fade: 1000 frames
  for (uint32_t ms : {1000u, 200u}) {
    SCOPED_TRACE(ms);
    const uint32_t frames = 3 * rate;
    std::vector<uint8_t> samples(frames * 2), result(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
      // The high byte 0x10 makes the little-endian sample 4096; the result's 0x20 makes 8192.
      samples[2 * i + 1] = 0x10;  // 4096
      result[2 * i + 1] = 0x20;   // 8192
    }
    // start is byte 2·rate, i.e. frame 8000 (1 s), and the selection spans ms of frames.
    const uint32_t start = 2 * rate, end = start + 2 * (rate * ms / 1000);
    VOICEEFFECTPARAMS p{};
    CVoiceEffectChain chain(rate, 16, 1, 0, &p);
    chain.MixBack(samples.data(), result.data(), start, end, end - start);
    const auto values = test::Channel16(samples, 1, 0);
    for (uint32_t i = 0; i < frames; ++i) {
      const uint32_t p16 = 2 * i;
      double t = 0.0;
      if (p16 >= start && p16 < end) t = std::min({(p16 - start) / 2000.0, (end - p16) / 2000.0, 1.0});
      // A linear crossfade from the original to the result, truncated to an integer.
      ASSERT_EQ(values[i], static_cast<int32_t>(8192 * t + 4096 * (1 - t))) << i;
      // 200 ms is 1600 frames, fewer than the 2000 that the two fades need. t therefore peaks at
      // 0.8 in the middle and never reaches 1.
      if (ms < 250) {
        ASSERT_LT(t, 1.0);
      }
    }
  }
}

// The whole edit on a 4 s 440 Hz tone over 1..3 s: the pitch and resample effects move the tone
// inside the selection (zero crossings from 1.2 to 2.8 s) and change no byte outside it. The
// resample effect's splicing loses a little length; the result stretched back to the selection
// sounds lower by as much.
TEST(ApplyVoiceEffects, PitchEffectsMoveATwoSecondSelection) {
  struct Case {
    VoiceEffect effect;
    int32_t percent;
    double hz;
  };
  // Pitch at 100 % doubles the tone and at 0 % halves it. Resample at 100 % (r = 1) halves it and
  // at 0 % (r = -0.5) doubles it.
  const Case cases[] = {
      {VoiceEffect::kPitch, 100, 880.0},   {VoiceEffect::kPitch, 0, 220.0},
      {VoiceEffect::kResample, 100, 220.0}, {VoiceEffect::kResample, 0, 880.0},
  };
  const uint32_t rate = 22050;
  const std::vector<uint8_t> tone = test::TonePcm(440, rate, 16, 1, 4 * rate);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.effect) << " at " << c.percent);
    std::vector<uint8_t> pcm = tone;
    uint32_t count = 0;
    const VOICEEFFECTPARAMS p = Effect(c.effect, c.percent, &count);
    std::string error;
    // Byte range 2·rate to 6·rate is frames 1 s to 3 s of the 16-bit mono tone.
    const size_t start = 2 * rate, end = 2 * 3 * rate;
    CVoiceEffectChain chain(rate, 16, 1, count, &p);
    ASSERT_EQ(chain.Process(tone.data(), start, end), 1);
    // The result's share of the selection, capped at 1. The pitch effect keeps the full length, so
    // its share must be exactly 1.
    const double stretch = std::min(1.0, static_cast<double>(chain.ResultLength()) / (end - start));
    if (c.effect == VoiceEffect::kPitch) {
      EXPECT_EQ(stretch, 1.0);
    }
    RecordProperty("stretch_" + std::to_string(static_cast<int>(c.effect)) + "_" + std::to_string(c.percent),
                   std::to_string(stretch));
    ASSERT_TRUE(ApplyVoiceEffects({pcm.data(), pcm.size(), rate, 16, 1}, start, end, p, count, &error)) << error;
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + start, tone.begin()));
    EXPECT_TRUE(std::equal(pcm.begin() + end, pcm.end(), tone.begin() + end));
    const auto values = test::Channel16(pcm, 1, 0);
    // Measured from 1.2 s to 2.8 s, clear of the 125 ms fades at each end of the selection. A
    // result stretched back by a share under 1 lowers the frequency by that share.
    const auto from = static_cast<uint32_t>(1.2 * rate), span = static_cast<uint32_t>(1.6 * rate);
    EXPECT_NEAR(test::CrossingHz(values, from, span, rate), c.hz * stretch, c.hz * 0.03);
  }
}

// Every effect at its neutral setting leaves the selection where it was: the
// cross-correlation of the result with the input peaks at lag 0 over the whole selection,
// away from the fades, also where the selection ends just before the buffer's end. (The comb
// has no neutral setting: its taps lie on both sides of the sample they make.)
TEST(ApplyVoiceEffects, EffectsStayInTimeWithTheSelection) {
  // The voice runs 4 s. Selections are given in frames and doubled to bytes: one ends 100 frames
  // before the buffer's end and one runs to the buffer's end.
  const uint32_t rate = 22050;
  // A voice-like sound: harmonics of a wandering 120-200 Hz fundamental.
  std::vector<float> voice(4 * rate);
  double phase = 0.0;
  for (size_t i = 0; i < voice.size(); ++i) {
    const double f0 = 160.0 + 40.0 * std::sin(2.0 * M_PI * 0.7 * static_cast<double>(i) / rate);
    phase += 2.0 * M_PI * f0 / rate;
    double v = 0.0;
    for (int h = 1; h <= 12; ++h) v += std::sin(h * phase + 0.3 * h) / h;
    voice[i] = static_cast<float>(6000.0 * v);
  }
  std::vector<uint8_t> pcm(voice.size() * 2);
  for (size_t i = 0; i < voice.size(); ++i) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(std::lround(voice[i])));
    pcm[2 * i] = static_cast<uint8_t>(v & 0xff);
    pcm[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  struct Case {
    VoiceEffect effect;
    int32_t percent;
  };
  const Case cases[] = {{VoiceEffect::kPitch, 50}, {VoiceEffect::kResample, 50}, {VoiceEffect::kEcho, 0}};
  const struct {
    uint32_t start, end;  // frames
  } selections[] = {{rate, 3 * rate}, {2 * rate, 4 * rate - 100}, {rate / 2, 4 * rate}};
  for (const Case& c : cases)
    for (const auto& sel : selections) {
      SCOPED_TRACE(testing::Message() << "effect " << static_cast<int>(c.effect) << " at " << c.percent << ", frames "
                                      << sel.start << " to " << sel.end);
      std::vector<uint8_t> out = pcm;
      uint32_t count = 0;
      const VOICEEFFECTPARAMS p = Effect(c.effect, c.percent, &count);
      std::string error;
      ASSERT_TRUE(ApplyVoiceEffects({out.data(), out.size(), rate, 16, 1}, 2 * sel.start, 2 * sel.end, p, count, &error))
          << error;
      const auto got = test::Channel16(out, 1, 0);
      // Away from the 125 ms fades.
      const uint32_t from = sel.start + rate / 8, to = sel.end - rate / 8;
      double best = -1e300;
      // 99999 is a sentinel that fails the check if no lag is ever chosen.
      int bestLag = 99999;
      for (int lag = -1200; lag <= 1200; ++lag) {
        double sum = 0.0;
        // Every seventh sample from from + 1200 to to - 1200 is used, so i + lag stays within
        // [from, to) for every lag up to ±1200.
        for (uint32_t i = from + 1200; i < to - 1200; i += 7) sum += double(voice[i]) * got[static_cast<size_t>(int(i) + lag)];
        if (sum > best) best = sum, bestLag = lag;
      }
      EXPECT_EQ(0, bestLag);
    }
}

// The pitch effect at its middle setting (factor 1) leaves every byte as it was, in the
// selection, its fades and around it, for each sample format and wherever the selection lies.
TEST(ApplyVoiceEffects, NeutralPitchLeavesTheSamplesAsTheyWere) {
  // Pitch at 50 % gives factor 1. Formats cover 8 and 16 bits, mono and stereo, and selections at
  // the buffer's start, at its end, and 0.1 s long.
  struct Case {
    uint32_t rate, bits, channels;
    double startSeconds, endSeconds;  // of a 2 s voice; -1 is the end
  };
  const Case cases[] = {
      {22050, 16, 1, 0.5, 1.5}, {22050, 16, 1, 0.0, -1}, {22050, 16, 1, 1.9, -1}, {11025, 8, 1, 0.3, 1.1},
      {16000, 16, 2, 0.25, 1.75}, {8000, 8, 2, 0.0, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.bits << " bits, " << c.channels << " channels, "
                                    << c.startSeconds << " to " << c.endSeconds << " s");
    const uint32_t frames = 2 * c.rate, frameBytes = c.bits / 8 * c.channels;
    // Two tones mixed byte by byte: any samples do.
    std::vector<uint8_t> voice = test::TonePcm(187, c.rate, c.bits, c.channels, frames, 0.4);
    const std::vector<uint8_t> second = test::TonePcm(1013, c.rate, c.bits, c.channels, frames, 0.3);
    // Flipping each byte's low bits with the second tone breaks the samples' regular shape.
    for (size_t i = 0; i < voice.size(); ++i) voice[i] = static_cast<uint8_t>(voice[i] ^ (second[i] & 0x0f));
    // -1 maps to the buffer's end; other times round down to a whole frame, then become a byte
    // offset.
    const auto at = [&](double s) { return s < 0 ? frames * frameBytes : static_cast<uint32_t>(s * c.rate) * frameBytes; };
    std::vector<uint8_t> out = voice;
    uint32_t count = 0;
    const VOICEEFFECTPARAMS p = Effect(VoiceEffect::kPitch, 50, &count);
    std::string error;
    ASSERT_TRUE(ApplyVoiceEffects({out.data(), out.size(), c.rate, c.bits, c.channels}, at(c.startSeconds),
                                  at(c.endSeconds), p, count, &error))
        << error;
    size_t changed = 0;
    // Counts every changed byte in the whole buffer, selection and surroundings alike; any change
    // fails.
    for (size_t i = 0; i < out.size(); ++i) changed += out[i] != voice[i];
    EXPECT_EQ(changed, 0u);
  }
}

// The echo's tail is flushed with the other stages switched off, and the result stops at
// 3 x length + 3 bytes.
TEST(VoiceEffectChain, EchoFlushSwitchesStagesOffAndStopsAtTheResultsRoom) {
  // The pitch stage doubles the tone and the echo at amount 200 adds a tail that is flushed after
  // the input.
  const uint32_t rate = 22050;
  VOICEEFFECTPARAMS p{};
  p.fPitch = 2.0f;
  p.nEchoAmount = 200;  // 8800 samples: four blocks of flush
  p.dwStages = kStagePitch | kStageEcho;
  for (uint32_t ms : {1000u, 250u}) {
    SCOPED_TRACE(ms);
    CVoiceEffectChain chain(rate, 16, 1, 2, &p);
    ASSERT_TRUE(chain.Ready());
    const std::vector<uint8_t> pcm = test::TonePcm(440, rate, 16, 1, rate * ms / 1000);
    const auto length = static_cast<uint32_t>(pcm.size());
    ASSERT_EQ(chain.Process(pcm.data(), 0, length), 1);
    float enabled = 1.0f;
    // After Process with an echo, the pitch stage at place 0 reports parameter 0 (enabled) as 0,
    // i.e. it was switched off for the flush.
    EXPECT_EQ(chain.StageAt(0, 0)->GetParam(0, &enabled), kDspOk);
    EXPECT_EQ(enabled, 0.0f);
    // The result is four 8820-byte blocks of flush, capped at 3 × length + 3. At 1000 ms, 44100 +
    // 35280 = 79380 is under the cap. At 250 ms (5512 frames), 11024 + 35280 = 46304 exceeds
    // 33075, so the cap wins.
    const uint32_t expected = std::min(length + 4 * 8820, 3 * length + 3);
    EXPECT_EQ(chain.ResultLength(), expected);
  }
  p.dwStages = kStagePitch;
  CVoiceEffectChain noEcho(rate, 16, 1, 1, &p);
  const std::vector<uint8_t> pcm = test::TonePcm(440, rate, 16, 1, rate);
  // Without an echo there is no flush: the pitch stage stays enabled and the result is exactly as
  // long as the input.
  ASSERT_EQ(noEcho.Process(pcm.data(), 0, static_cast<uint32_t>(pcm.size())), 1);
  float enabled = 0.0f;
  EXPECT_EQ(noEcho.StageAt(0, 0)->GetParam(0, &enabled), kDspOk);
  EXPECT_EQ(enabled, 1.0f);
  EXPECT_EQ(noEcho.ResultLength(), pcm.size());
}

// A last part shorter than a block goes through the chain padded; only its share is kept, so a
// stage that keeps the length gives a result as long as the selection (not stretched).
TEST(VoiceEffectChain, ShortLastBlockKeepsItsShare) {
  // Stereo 16-bit at 8000 Hz makes a block of 1600 frames (6400 bytes). The frame counts fall
  // below, at and just over one block, plus a case that ends part-way through a third block.
  const uint32_t rate = 8000;
  uint32_t count = 0;
  const VOICEEFFECTPARAMS p = Effect(VoiceEffect::kComb, 100, &count);
  for (uint32_t frames : {1u, 1599u, 1600u, 1601u, 4000u}) {
    SCOPED_TRACE(frames);
    CVoiceEffectChain chain(rate, 16, 2, count, &p);
    const std::vector<uint8_t> pcm = test::TonePcm(300, rate, 16, 2, frames);
    ASSERT_EQ(chain.Process(pcm.data(), 0, static_cast<uint32_t>(pcm.size())), 1);
    // The padded last block contributes only its share, so the comb, which keeps the length,
    // returns exactly as many bytes as went in.
    EXPECT_EQ(chain.ResultLength(), pcm.size());
    uint8_t* result = nullptr;
    EXPECT_EQ(chain.GetResult(&result, static_cast<uint32_t>(pcm.size())), pcm.size());
  }
}

}  // namespace
}  // namespace voxdsp
