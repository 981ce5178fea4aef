/*
 * Tests FindPauses, which finds silence long enough once a margin is cut from each end, and
 * PauseNoisePool. Add keeps the noise of pauses inside a recording. Mix adds that noise to speech
 * at an asked signal-to-noise ratio, repeatably for one seed. Hiss, Tone and Rms build
 * reproducible signals and measure levels for these checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lipsync-train/PauseNoise.h"
#include "tools/lipsync-train/tests/LabelText.h"

namespace lipsync::training {
namespace {

std::string Text(const std::vector<Stretch>& stretches) {
    std::ostringstream out;
    for (size_t i = 0; i < stretches.size(); ++i)
        out << (i ? "; " : "") << std::lround(stretches[i].start * 1000.0) << ' ' << std::lround(stretches[i].end * 1000.0);
    return out.str();
}

TEST(PauseNoise, FindsSilenceLongEnoughInsideItsMargins) {
    struct Case {
        const char* what;
        const char* labels;
        const char* pauses;  // milliseconds, minimum 100 ms, 30 ms margin
    };
    // Traced with a 30 ms margin: sil 0–270 gives 30–240 and sil 750–1068 gives 780–1038. sil
    // 100–260 gives 130–230, exactly 100 ms, and is kept, so the minimum is inclusive. Touching
    // silences merge into 100–260, while a 20 ms gap keeps two short ones apart.
    const Case cases[] = {
        {"leading and trailing silence", "sil 0 270; b 270 310; ao 310 750; sil 750 1068", "30 240; 780 1038"},
        {"too short once the margins are off", "sil 0 150; ah 150 400; sil 400 560", ""},
        {"exactly long enough", "ah 0 100; sil 100 260; ah 260 400", "130 230"},
        {"neighbouring silences joined", "ah 0 100; sil 100 180; sil 180 260; ah 260 400", "130 230"},
        {"a gap between silences splits them", "sil 0 100; sil 120 200; ah 200 300", ""},
        {"speech only", "ah 0 500; m 500 600", ""},
        {"no labels", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(FindPauses(Labels(c.labels), 0.1, 0.03)), c.pauses) << c.what;
}

// A reproducible hiss of a given level.
std::vector<int16_t> Hiss(size_t n, double level, uint32_t seed) {
    std::vector<int16_t> out(n);
    uint32_t state = seed;
    for (int16_t& v : out) {
        // A 32-bit linear congruential step; unsigned arithmetic wraps modulo 2^32, so one seed
        // always gives one sequence.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits give a value in [0, 1), shifted to [-0.5, 0.5) and scaled to about
        // ±level.
        v = static_cast<int16_t>(std::lround((double(state >> 8) / double(1u << 24) - 0.5) * 2.0 * level));
    }
    return out;
}

// A 200 Hz tone at 10000 peak: the "speech".
std::vector<int16_t> Tone(size_t n, uint32_t rate) {
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * 200 * double(i) / rate)));
    return out;
}

double Rms(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x * x;
    return std::sqrt(sum / double(v.size()));
}

TEST(PauseNoise, KeepsOnlyPausesWithNoiseInsideTheRecording) {
    struct Case {
        const char* what;
        std::vector<int16_t> samples;
        std::vector<Stretch> pauses;
        size_t kept;
        double seconds;
    };
    // 8000 samples at 8000 Hz are 1 s. "cut to the samples" keeps 0.8–1.0, 0.2 s. 0.95–1.0 is 0.05
    // s, under the 0.1 s minimum. A pause from -0.5 is cut to 0–0.3. Silence and a constant 50
    // must add nothing.
    const Case cases[] = {
        {"a pause of hiss", Hiss(8000, 300, 1), {{0.2, 0.5}}, 1, 0.3},
        {"digital silence gives nothing", std::vector<int16_t>(8000, 0), {{0.2, 0.5}}, 0, 0},
        {"a constant offset is no noise", std::vector<int16_t>(8000, 50), {{0.2, 0.5}}, 0, 0},
        {"cut to the samples", Hiss(8000, 300, 2), {{0.8, 1.5}}, 1, 0.2},
        {"too short once cut", Hiss(8000, 300, 3), {{0.95, 1.5}}, 0, 0},
        {"wholly after the end", Hiss(8000, 300, 4), {{2.0, 3.0}}, 0, 0},
        {"before the start", Hiss(8000, 300, 5), {{-0.5, 0.3}}, 1, 0.3},
    };
    for (const Case& c : cases) {
        PauseNoisePool pool;
        // 0.1 is the shortest stretch, in seconds, kept after cutting to the recording.
        pool.Add(c.samples, 8000, c.pauses, 0.1);
        EXPECT_EQ(pool.Count(), c.kept) << c.what;
        EXPECT_NEAR(pool.Seconds(), c.seconds, 1e-3) << c.what;
    }
}

TEST(PauseNoise, MixesAtTheAskedLevelBelowTheSpeech) {
    PauseNoisePool pool;
    pool.Add(Hiss(8000, 100, 7), 8000, {{0.0, 0.25}, {0.5, 1.0}}, 0.1);
    pool.Add(Hiss(16000, 2000, 8), 16000, {{0.1, 0.4}}, 0.1);  // louder: every pause is brought to one level
    ASSERT_EQ(pool.Count(), 3u);
    const std::vector<int16_t> speech = Tone(32000, 16000);
    // A sine of peak 10000 has RMS 10000 / √2, about 7071.
    const double speechRms = 10000 / std::sqrt(2.0);
    for (double snr : {10.0, 20.0, 35.0}) {
        std::vector<int16_t> mixed = speech;
        ASSERT_TRUE(pool.Mix(mixed, 16000, snr, 42));
        ASSERT_EQ(mixed.size(), speech.size());
        std::vector<double> noise(mixed.size());
        for (size_t i = 0; i < mixed.size(); ++i) noise[i] = double(mixed[i]) - speech[i];
        // SNR in dB is 20 log10 of the RMS ratio; at 20 dB the added noise should have an RMS near
        // 707.
        const double measured = 20 * std::log10(speechRms / Rms(noise));
        EXPECT_NEAR(measured, snr, 0.2) << snr;
        // No stretch of the copy is left without noise but the joins.
        size_t quiet = 0;
        // Blocks of 160 samples are 10 ms at 16 kHz; a block under a tenth of the noise's overall
        // RMS counts as quiet.
        for (size_t i = 0; i + 160 <= noise.size(); i += 160) {
            std::vector<double> block(noise.begin() + static_cast<std::ptrdiff_t>(i),
                                      noise.begin() + static_cast<std::ptrdiff_t>(i + 160));
            quiet += Rms(block) < 0.1 * Rms(noise);
        }
        EXPECT_EQ(quiet, 0u) << snr;
    }
}

TEST(PauseNoise, SameSeedSameNoiseOtherSeedOther) {
    PauseNoisePool pool;
    // Two recordings give three pauses, so seeds can choose among them.
    pool.Add(Hiss(8000, 300, 1), 8000, {{0.0, 0.3}, {0.4, 0.7}}, 0.1);
    pool.Add(Hiss(8000, 300, 2), 8000, {{0.0, 0.3}}, 0.1);
    const std::vector<int16_t> speech = Tone(24000, 8000);
    std::vector<int16_t> a = speech, b = speech, c = speech;
    ASSERT_TRUE(pool.Mix(a, 8000, 15, 1));
    ASSERT_TRUE(pool.Mix(b, 8000, 15, 1));
    ASSERT_TRUE(pool.Mix(c, 8000, 15, 2));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(PauseNoise, LoudMixesClipAndNothingToMixFails) {
    PauseNoisePool pool;
    std::vector<int16_t> speech = Tone(800, 8000);
    // With an empty pool Mix fails, and the next check expects the samples untouched.
    EXPECT_FALSE(pool.Mix(speech, 8000, 20, 1)) << "empty pool";
    EXPECT_EQ(speech, Tone(800, 8000)) << "left as it was";

    pool.Add(Hiss(8000, 300, 1), 8000, {{0.0, 0.5}}, 0.1);
    // A rate of 0 must fail even with noise in the pool.
    EXPECT_FALSE(pool.Mix(speech, 0, 20, 1)) << "no rate";
    std::vector<int16_t> full(4000, 32000);
    // -20 dB asks for noise ten times the signal's RMS, pushing 32000 plus noise past the 16-bit
    // limits.
    ASSERT_TRUE(pool.Mix(full, 8000, -20, 3));  // noise ten times the signal
    bool clipped = false;
    for (int16_t v : full) clipped = clipped || v == 32767 || v == -32768;
    EXPECT_TRUE(clipped);
}

TEST(PauseNoise, SilentInputStillGetsNoise) {
    PauseNoisePool pool;
    pool.Add(Hiss(8000, 300, 1), 8000, {{0.0, 0.5}}, 0.1);
    // All-zero speech has no level of its own, yet the test expects Mix to add noise.
    std::vector<int16_t> silence(8000, 0);
    ASSERT_TRUE(pool.Mix(silence, 8000, 20, 5));
    size_t nonzero = 0;
    for (int16_t v : silence) nonzero += v != 0;
    EXPECT_GT(nonzero, 0u);
}

}  // namespace
}  // namespace lipsync::training
