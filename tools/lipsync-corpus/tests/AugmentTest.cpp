/*
 * Tests the augmentation code with synthetic signals whose timing and level are known. Burst puts
 * a Gaussian-windowed tone at a chosen time, Centroid finds where its energy lies, and Tone gives
 * a steady sine. Resampling, the zero-phase filters, reverberation, noise, 8-bit quantisation and
 * the full Augment chain are each checked to keep length, level and timing. The last test draws
 * many plans with DrawPlan and checks their fields, and checks that ItemSeed seeds repeat.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tools/lipsync-corpus/Augment.h"

namespace corpus {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A Gaussian-windowed tone centred at `centre` seconds.
std::vector<float> Burst(uint32_t rate, double seconds, double centre, double hz, double sigma = 0.01) {
    // The length truncates seconds*rate. For example 0.6 s at 22050 Hz gives 13230 samples.
    std::vector<float> x(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / rate;
        // Amplitude 0.5 under a Gaussian envelope of width sigma. Its energy centroid sits at
        // `centre`, so a shift in time shows up in Centroid.
        x[i] = static_cast<float>(0.5 * std::exp(-0.5 * std::pow((t - centre) / sigma, 2)) * std::sin(2 * kPi * hz * t));
    }
    return x;
}

// Energy-weighted mean time, seconds.
double Centroid(const std::vector<float>& x, uint32_t rate) {
    // Weights each sample index by its squared value, then divides by total energy and rate to
    // give seconds. An all-zero signal divides 0 by 0.
    double sum = 0, weighted = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sum += double(x[i]) * x[i];
        weighted += double(x[i]) * x[i] * i;
    }
    return weighted / sum / rate;
}

std::vector<float> Tone(uint32_t rate, double seconds, double hz) {
    std::vector<float> x(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(0.5 * std::sin(2 * kPi * hz * i / rate));
    return x;
}

TEST(Augment, ResampleKeepsTimeLevelAndLength) {
    const uint32_t pairs[][2] = {{22050, 48000}, {16000, 44100}, {22050, 16000}, {22050, 8000}, {48000, 11025},
                                 {8000, 16000},  {16000, 24000}, {16000, 16000}};
    for (const auto& p : pairs) {
        const std::vector<float> in = Burst(p[0], 0.6, 0.3, 700);
        const std::vector<float> out = Resample(in, p[0], p[1]);
        // The expected length is the rounded rate ratio times the input length. For example 13230
        // samples from 22050 to 48000 Hz gives 28800.
        EXPECT_EQ(out.size(), static_cast<size_t>(std::llround(double(in.size()) * p[1] / p[0]))) << p[0] << "->" << p[1];
        // A 0.2 ms window allows at most about 3 samples of shift at 16000 Hz.
        EXPECT_NEAR(Centroid(out, p[1]), 0.3, 0.0002) << p[0] << "->" << p[1];
        EXPECT_NEAR(Rms(out) / Rms(in), 1.0, 0.01) << p[0] << "->" << p[1];
    }
}

TEST(Augment, ResampleRemovesWhatTheNewRateCannotCarry) {
    // 6 kHz at 22050 Hz has no place at 8000 Hz (Nyquist 4 kHz).
    const std::vector<float> out = Resample(Tone(22050, 0.5, 6000), 22050, 8000);
    // The full tone has RMS 0.5/sqrt(2), about 0.354, so the bound is 1% of it (-40 dB). 400
    // samples at each end are left out of the measurement.
    EXPECT_LT(Rms(out, 400, out.size() - 400), 0.5 / std::sqrt(2.0) * 0.01);
}

TEST(Augment, ZeroPhaseFiltersKeepTime) {
    for (double hz : {500.0, 1000.0, 2500.0}) {
        // The same burst is run through the telephone band and through a 1500 Hz high shelf.
        // Neither may move its energy centroid.
        std::vector<float> tel = Burst(16000, 0.6, 0.3, hz, 0.02), shelf = tel;
        TelephoneBand(tel, 16000);
        FilterZeroPhase(shelf, Biquad::HighShelf(16000, 1500, 6));
        EXPECT_NEAR(Centroid(tel, 16000), 0.3, 0.0002) << hz;
        EXPECT_NEAR(Centroid(shelf, 16000), 0.3, 0.0002) << hz;
    }
}

TEST(Augment, TelephoneBandPassesSpeechBandOnly) {
    struct Case {
        double hz;
        double minDb, maxDb;
    } cases[] = {{100, -100, -15}, {1000, -1, 0.5}, {3900, -100, -8}};
    for (const Case& c : cases) {
        std::vector<float> x = Tone(16000, 1.0, c.hz);
        const double before = Rms(x, 4000, 12000);
        TelephoneBand(x, 16000);
        const double db = 20 * std::log10(Rms(x, 4000, 12000) / before);
        EXPECT_GE(db, c.minDb) << c.hz;
        EXPECT_LE(db, c.maxDb) << c.hz;
    }
}

TEST(Augment, ReverberationStartsWithTheDirectSound) {
    Random random(3);
    std::vector<float> x(16000, 0.0f);
    // A 440 Hz tone from 0.5 s to 0.55 s in otherwise silent audio. Reverberation must add nothing
    // before 0.5 s and must leave a tail after 0.55 s.
    for (size_t i = 8000; i < 8800; ++i) x[i] = static_cast<float>(0.5 * std::sin(2 * kPi * 440 * i / 16000.0));
    const std::vector<float> dry = x;
    Reverberate(x, 16000, 0.3, 6, random);
    EXPECT_EQ(x.size(), dry.size());
    EXPECT_LT(Rms(x, 0, 8000), 1e-9);                       // nothing before the sound
    EXPECT_NEAR(x[8100], dry[8100], 0.2);                   // the direct path dominates
    EXPECT_GT(Rms(x, 9000, 10000), 1e-3);                   // a tail after it
    // The tail is checked to be less than a quarter of the direct sound's RMS.
    EXPECT_LT(Rms(x, 9000, 10000), Rms(x, 8000, 8800) / 4);
}

TEST(Augment, NoiseLevelsAndQuantisation) {
    Random random(5);
    for (NoiseColour c : {NoiseColour::White, NoiseColour::Pink, NoiseColour::Brown}) {
        const std::vector<float> n = MakeNoise(20000, c, 0.01, random);
        // Each colour is scaled to RMS 0.01 and must have a mean near zero.
        EXPECT_NEAR(Rms(n), 0.01, 1e-5);
        double mean = 0;
        for (float v : n) mean += v;
        EXPECT_LT(std::fabs(mean / n.size()), 0.005);
    }
    std::vector<float> x = {0.0f, 0.004f, 0.003f, -0.5f, 0.999f, -1.2f};
    Quantise8(x);
    // This expects rounding to steps of 1/128. For example 0.004*128 = 0.512 becomes 1/128, and
    // 0.003*128 = 0.384 becomes 0. 0.999 tops out at 127/128, and -1.2 clips to -1.
    const std::vector<float> want = {0.0f, 0.0078125f, 0.0f, -0.5f, 127 / 128.0f, -1.0f};
    for (size_t i = 0; i < x.size(); ++i) EXPECT_FLOAT_EQ(x[i], want[i]) << i;
}

// The whole chain with every effect on: the length follows the new rate and the speech
// stays between its labels (0.5..1.0 s), so the labels hold as they are.
TEST(Augment, ChainKeepsLengthAndLabels) {
    const uint32_t source = 22050;
    std::vector<float> clean(size_t(1.5 * source), 0.0f);
    std::vector<bool> mask(clean.size(), false);
    Random noise(9);
    for (size_t i = size_t(0.5 * source); i < size_t(1.0 * source); ++i) {
        clean[i] = static_cast<float>(0.3 * std::sin(2 * kPi * 900 * i / source) + 0.05 * noise.Gaussian());
        mask[i] = true;
    }
    for (uint32_t rate : {8000u, 11025u, 16000u, 44100u, 48000u}) {
        AugmentPlan plan;
        plan.rate = rate;
        plan.peakDb = -6;
        plan.reverb = true;
        plan.rt60 = 0.15;
        plan.drrDb = 10;
        plan.tilt = true;
        plan.tiltDb = -6;
        plan.noise = true;
        plan.colour = NoiseColour::Pink;
        plan.snrDb = 30;
        plan.telephone = rate >= 8000;
        plan.dcOffset = 0.01;
        plan.eightBit = rate == 11025;
        Random random(11);
        const std::vector<float> out = Augment(clean, source, mask, plan, random);
        ASSERT_EQ(out.size(), static_cast<size_t>(std::llround(clean.size() * double(rate) / source))) << rate;
        // The mean is removed before measuring, so the 0.01 DC offset does not count as level. The
        // 1e-12 keeps the log finite on silence.
        auto level = [&](double a, double b) {
            std::vector<float> part(out.begin() + size_t(a * rate), out.begin() + size_t(b * rate));
            double mean = 0;
            for (float v : part) mean += v;
            mean /= part.size();
            for (float& v : part) v = static_cast<float>(v - mean);
            return 20 * std::log10(Rms(part) + 1e-12);
        };
        const double speech = level(0.52, 0.98), before = level(0.05, 0.48), after = level(1.25, 1.45);
        EXPECT_GT(speech - before, 20) << rate;
        EXPECT_GT(speech - after, 20) << rate;
        EXPECT_LT(before, -20) << rate;  // never digital silence, but quiet
        EXPECT_GT(before, -100) << rate;
        // The onset: the first 5 ms stretch within 10 dB of the speech level.
        double onset = 0;
        // Steps through 0.4..0.6 s in 0.5 ms hops with 5 ms windows. The onset is the centre of
        // the first window within 10 dB of speech, and it must land within 6 ms of 0.5 s.
        for (double t = 0.4; t < 0.6; t += 0.0005)
            if (level(t, t + 0.005) > speech - 10) {
                onset = t + 0.0025;
                break;
            }
        EXPECT_NEAR(onset, 0.5, 0.006) << rate;
    }
}

TEST(Augment, PlansDrawFromTheirLists) {
    Random random(1);
    for (int i = 0; i < 200; ++i) {
        // The rates and their equal weights come from the lists passed in. With the last argument
        // at 0.0, no plan is expected to use the telephone band.
        const AugmentPlan p = DrawPlan(random, {16000, 44100}, {1, 1}, 0.0);
        EXPECT_TRUE(p.rate == 16000 || p.rate == 44100);
        EXPECT_FALSE(p.telephone);
        EXPECT_GE(p.snrDb, 5);
        EXPECT_LE(p.snrDb, 40);
        if (p.eightBit) {
            EXPECT_GE(p.peakDb, -12);
        }
    }
    // Equal seeds for item 7 must give equal first draws. Items 7 and 8 must differ.
    Random a(ItemSeed(1, 7)), b(ItemSeed(1, 7)), c(ItemSeed(1, 8));
    EXPECT_EQ(a.Bits(), b.Bits());
    EXPECT_NE(a.Bits(), c.Bits());
}

}  // namespace
}  // namespace corpus
