/*
 * Tests the front end from the FFT up: Srfft against a direct DFT and its size errors, the DSP
 * helpers on small hand-checked inputs, the settings for each rate, the framer's pre-roll and
 * frame counts, silence handling and normalisation, the pitch lag on a pulse train, and the
 * standard phone table. Audio goes through real WAV files in a temporary directory, so it is read
 * by the same path the engine uses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "lipsync/audio/TDigitalAudio.h"
#include "lipsync/frontend/Dsp.h"
#include "lipsync/frontend/Fft.h"
#include "lipsync/frontend/FrameSource.h"
#include "lipsync/frontend/FrontEnd.h"
#include "lipsync/frontend/PhoneSet.h"
#include "lipsync/util/tests/FatalText.h"
#include "platform/io/TempDir.h"
#include "lipsync/tests/TestWav.h"

using namespace lipsync;

namespace {

// A 16-bit mono WAV file of the given samples, read back as the engine reads it.
class AudioFile {
public:
    // Each file gets its own temporary directory, which lives as long as the object.
    AudioFile(const std::vector<int16_t>& samples, uint32_t rate) {
        EXPECT_TRUE(dir_.Create("lipsync-frontend-"));
        path_ = dir_.file("a.wav");
        WriteTestWav(path_, std::vector<int32_t>(samples.begin(), samples.end()), rate);
    }
    TDigitalAudio Audio() const { return TDigitalAudio(path_.c_str()); }

private:
    platform::io::PrivateTempDir dir_;
    std::string path_;
};

std::vector<std::complex<double>> naiveDft(const std::vector<float>& x) {
    const size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    for (size_t k = 0; k < n; ++k)
        for (size_t m = 0; m < n; ++m) out[k] += std::polar(1.0, -2.0 * M_PI * double(k * m % n) / n) * double(x[m]);
    return out;
}

}  // namespace

TEST(Fft, MatchesTheDiscreteTransformForEverySize) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int32_t n : {4, 8, 16, 64, 512, 2048, 4096}) {  // 2048 and up run the blocked passes
        std::vector<float> x(static_cast<size_t>(n));
        for (float& v : x) v = u(rng);
        auto want = naiveDft(x);
        std::vector<float> y(x.size());
        Srfft(x.data(), y.data(), n);
        // The bound grows with sqrt(n): 8e-4 at n = 4 and 0.0256 at n = 4096.
        double tolerance = 1e-4 * std::sqrt(double(n)) * 4;
        EXPECT_NEAR(y[0], want[0].real(), tolerance) << n;
        EXPECT_NEAR(y[1], want[n / 2].real(), tolerance) << n;
        for (int32_t k = 1; k < n / 2; ++k) {
            ASSERT_NEAR(y[2 * k], want[k].real(), tolerance) << n << " k " << k;
            // Only the magnitudes of the imaginary parts are compared, so their sign does not
            // affect the result.
            ASSERT_NEAR(std::fabs(y[2 * k + 1]), std::fabs(want[k].imag()), tolerance) << n << " k " << k;
        }
        // The same arithmetic runs on the copied data, so exact equality is expected.
        Srfft(x.data(), x.data(), n);  // in place gives the same
        EXPECT_EQ(x, y);
    }
    EXPECT_GT(SfftCachedTables(), 0);
    // After release every swap slot is empty again.
    SfftRelease();
    EXPECT_EQ(SfftCachedTables(), 0);
}

TEST(Fft, SmallAndBadSizes) {
    float two[2] = {3.0f, 5.0f};
    // n = 2 takes the direct path: 3 + 5 and 3 - 5.
    Srfft(two, two, 2);
    EXPECT_EQ(two[0], 8.0f);
    EXPECT_EQ(two[1], -2.0f);
    float one[1] = {4.0f};
    // n = 1 is a valid size with nothing to transform.
    Srfft(one, one, 1);
    EXPECT_EQ(one[0], 4.0f);
    float six[6] = {};
    // 6 is not a power of two, and 0 and -4 are non-positive; all three give the same fatal
    // message.
    for (int32_t n : {6, 0, -4})
        EXPECT_EQ(FatalText([&] { Srfft(six, six, n); }),
                  "Srfft: bad size for an fft; non-positive, or not a power of two\n");
}

TEST(Dsp, SmallHelpers) {
    // An odd length puts 1 at the centre and 0 at both ends.
    std::vector<float> w = Shanning(5);
    EXPECT_FLOAT_EQ(w[0], 0.0f);
    EXPECT_FLOAT_EQ(w[2], 1.0f);
    EXPECT_FLOAT_EQ(w[1], 0.5f);
    float x[4] = {1, 3, 3, 2};
    EXPECT_EQ(Sargmax(x, 4), 1);  // the first of equal maxima
    EXPECT_EQ(Sargmax(x, 1), 0);
    EXPECT_EQ(Ssum(x, 4), 9.0f);
    EXPECT_EQ(Ssumsq(x, 4), 23.0f);
    EXPECT_EQ(Sdot(x, x, 4), 23.0f);
    float y[4];
    // Snormalise returns 1 / 9, the reciprocal of the sum, and scales by it, so y[1] = 3 / 9.
    EXPECT_FLOAT_EQ(Snormalise(x, y, 4), 1.0f / 9.0f);
    EXPECT_FLOAT_EQ(y[1], 1.0f / 3.0f);
    for (auto [n, k] : std::vector<std::pair<int64_t, int32_t>>{{1, 0}, {2, 1}, {1024, 10}, {0, -1}, {-8, -1}, {6, -1}})
        EXPECT_EQ(Slog2(n), k) << n;
    float packed[6] = {2, 7, 1, 2, 3, -1};
    float p[3];
    // In the packed layout p[0] = 2^2 takes slot 0 only, p[1] = 1 + 4 and p[2] = 9 + 1; slot 1,
    // the X[n/2] term, is not used.
    Spowspec(packed, p, 3);
    EXPECT_EQ(p[0], 4.0f);
    EXPECT_EQ(p[1], 5.0f);
    EXPECT_EQ(p[2], 10.0f);
}

TEST(Dsp, LevinsonAndCepstrum) {
    // A first-order process: r[k] = 0.5^k predicts with a1 = 0.5 and nothing more.
    float r[4] = {1.0f, 0.5f, 0.25f, 0.125f}, k[3], a[3], c[5];
    // The prediction error is 1 - 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(Sacf2lpc(r, k, a, 3), 0.75f);
    EXPECT_FLOAT_EQ(a[0], 0.5f);
    EXPECT_NEAR(a[1], 0.0f, 1e-7);
    EXPECT_NEAR(a[2], 0.0f, 1e-7);
    EXPECT_FLOAT_EQ(k[0], 0.5f);
    // Its cepstrum is c_n = 0.5^n / n, also beyond the order.
    Slpc2cep(a, 3, c, 5);
    for (int32_t n = 1; n <= 5; ++n) EXPECT_NEAR(c[n - 1], std::pow(0.5, n) / n, 1e-6) << n;
    // No energy: everything 0.
    float zero[13] = {}, k12[12], a12[12], c12[12];
    // The outputs start at 9, so the check sees zero energy overwrite every value with 0.
    std::fill(k12, k12 + 12, 9.0f);
    std::fill(a12, a12 + 12, 9.0f);
    EXPECT_EQ(Sacf2lpc(zero, k12, a12, 12), 0.0f);
    Slpc2cep(a12, 12, c12, 12);
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(k12[i] + a12[i] + c12[i], 0.0f);
    // Order 0 predicts nothing, and the error is r[0].
    EXPECT_EQ(Sacf2lpc(r, k, a, 0), 1.0f);
    float big[66] = {1.0f};
    float out[65];
    // Order 65 exceeds the maximum of 64 and is fatal; big holds order + 1 values.
    EXPECT_EQ(FatalText([&] { Sacf2lpc(big, out, out, 65); }),
              "Sacf2lpc:  requested LP order(65) is greater than hard coded maximum(64)\n");
}

TEST(Dsp, WarpingMap) {
    // A non-zero last argument asks for bark filtering, which is fatal.
    EXPECT_EQ(FatalText([] { SbilinearMkMap(8, 2, 0.5f, 1.0f); }),
              "SbilinearMkMap:  Sorry - bark filtering not yet implemented\n");
    // Without warping row l is cos(l omega).
    SArray2d<float> plain = SbilinearMkMap(8, 3, 0.0f, 0.0f);
    for (uint32_t k = 0; k < 8; ++k)
        for (uint32_t l = 0; l < 3; ++l) EXPECT_NEAR(plain[l][k], std::cos(l * k * M_PI / 8), 1e-6);
    // Warped: the slope at omega = 0 is (1 + a) / (1 - a).
    SArray2d<float> warped = SbilinearMkMap(8, 2, 0.5f, 0.0f);
    // a = 0.5 gives 1.5 / 0.5 = 3.
    EXPECT_FLOAT_EQ(warped[0][0], 3.0f);
}

TEST(FrontEnd, SettingsAndWarpingConstantPerRate) {
    FrontEndSettings s16 = FrontEndSettingsFor(16000), s8 = FrontEndSettingsFor(8000);
    EXPECT_EQ(s16.step, 256);
    EXPECT_EQ(s16.window, 512);
    EXPECT_EQ(s16.binsAnalysed, 256);
    EXPECT_EQ(s16.minPitchLag, 53);
    // The narrowband values are lround(256 * 3500 / 8000) = 112 bins and 8000 / 300 = 26 for the
    // shortest lag.
    EXPECT_EQ(s8.step, 128);
    EXPECT_EQ(s8.window, 256);
    EXPECT_EQ(s8.binsAnalysed, 112);
    EXPECT_EQ(s8.minPitchLag, 26);
    EXPECT_FLOAT_EQ(WarpingAlpha(256, 16000, 256), 0.5666177f);  // to single precision
    EXPECT_FLOAT_EQ(WarpingAlpha(112, 8000, 128), 0.3709043f);
}

TEST(FrontEnd, FramerPreRollAndFrameCounts) {
    // Fewer samples than the pre-roll: Z zeros, then the samples less their mean, padded.
    std::vector<int16_t> few = {10, 20, 30};
    AudioFile file(few, 16000);
    TDigitalAudio audio = file.Audio();
    // Here the pre-roll is 128 zeros, then 128 slots holding the samples less their mean of 20.
    TFrameSource source(audio, 256, 512);
    std::vector<float> w(512);
    // Three samples leave the counter at 128 - 256, below zero, yet the window is still filled.
    EXPECT_LT(source.NextFrame(w.data()), 0);  // no whole step: no frame
    for (int32_t i = 0; i < 128; ++i) ASSERT_EQ(w[i], 0.0f);
    EXPECT_EQ(w[128], -10.0f);
    EXPECT_EQ(w[129], 0.0f);
    EXPECT_EQ(w[130], 10.0f);
    EXPECT_EQ(w[131], -20.0f);  // padding less the mean

    struct Case {
        uint32_t rate;
        int32_t samples;
        int32_t frames;
    };
    // At 16 kHz the first 128 samples go to the pre-roll: 1279 samples leave 127 for the fifth
    // step (counter -1), 1280 leave 128 (counter 0, one more frame), and 255 give no frame and an
    // empty array. At 8 kHz the pre-roll is 64, so 511 samples fall one short of a fourth frame.
    for (Case c : {Case{16000, 1024, 4}, Case{16000, 1024 + 255, 4}, Case{16000, 1024 + 256, 5}, Case{8000, 512, 4},
                   Case{8000, 511, 3}, Case{16000, 255, 0}}) {
        std::vector<int16_t> samples(static_cast<size_t>(c.samples));
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(1000 * std::sin(0.3 * i));
        AudioFile f(samples, c.rate);
        TDigitalAudio a = f.Audio();
        FeatureArray features;
        EXPECT_EQ(TFrontEnd().Run(a, features), 0);
        SCOPED_TRACE(c.samples);
        ASSERT_EQ(features.Count(), c.frames);
        if (c.frames == 0) continue;
        // Records start at 1 because Frame's output lags one frame behind.
        EXPECT_EQ(features.First(), 1);
        EXPECT_EQ(features.Last(), c.frames);
        for (int32_t i = 1; i < c.frames; ++i) EXPECT_EQ(features[i].flag, 0u);
        EXPECT_EQ(features[c.frames].flag, 128u);
    }
}

TEST(FrontEnd, SilenceAndNormalisation) {
    // Four steps of digital silence, then four of a tone.
    std::vector<int16_t> samples(2048, 0);
    for (size_t i = 1024; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(8000 * std::sin(0.2 * i));
    AudioFile file(samples, 16000);
    TDigitalAudio audio = file.Audio();
    FeatureArray features;
    TFrontEnd().Run(audio, features);
    ASSERT_EQ(features.Count(), 8);
    EXPECT_EQ(features[1].value[0], std::log(0.5f));  // the first frames hold only silence
    // Frames 0 and 1, in records 1 and 2, read only zero samples, so their cepstra match exactly.
    for (int32_t c = 1; c < 13; ++c) EXPECT_EQ(features[1].value[c], features[2].value[c]);
    // Record 8 holds frame 7, which lies in the tone.
    EXPECT_GT(features[8].value[0], 10.0f);
    float silent = features[1].value[0];
    FeatureArray copy = features;
    EXPECT_EQ(TFeatureNormaliser::Normalise(features), 0);
    // Statistics come from the frames that are not silent only.
    double mean = 0, sq = 0;
    int n = 0;
    for (int32_t i = 1; i <= 8; ++i)
        if (copy[i].value[0] > silent) mean += copy[i].value[0], ++n;
    mean /= n;
    for (int32_t i = 1; i <= 8; ++i)
        if (copy[i].value[0] > silent) sq += (copy[i].value[0] - mean) * (copy[i].value[0] - mean);
    double dev = std::sqrt(sq / n);
    for (int32_t i = 1; i <= 8; ++i) EXPECT_NEAR(features[i].value[0], (copy[i].value[0] - mean) / dev, 1e-4) << i;
    for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(features[i].flag, i == 8 ? 128u : 0u);
    FeatureArray empty;
    // An empty array returns 4 and is left untouched.
    EXPECT_EQ(TFeatureNormaliser::Normalise(empty), 4);
    // All silent: nothing to take statistics from; the values stay finite.
    FeatureArray quiet;
    for (int32_t i = 1; i <= 3; ++i) quiet.At(i).value[0] = silent;
    // With no frame above the floor, a mean of 0 and a deviation of 1 are used.
    EXPECT_EQ(TFeatureNormaliser::Normalise(quiet), 0);
    EXPECT_TRUE(std::isfinite(quiet[2].value[0]));
}

TEST(FrontEnd, PitchLagFollowsTheVoice) {
    // A pulse train with a period of 100 samples at 16 kHz (160 Hz).
    std::vector<int16_t> samples(4096, 0);
    // Pulses every 100 samples put autocorrelation peaks at multiples of 100, and 100 is the first
    // of them above the shortest lag, 53.
    for (size_t i = 0; i < samples.size(); i += 100) samples[i] = 20000;
    AudioFile file(samples, 16000);
    TDigitalAudio audio = file.Audio();
    TFrontEnd fe;
    fe.SetUp(16000);
    TFrameSource source(audio, 256, 512);
    std::vector<float> w(512);
    FeatureRecord r;
    for (int i = 0; i < 6; ++i) {
        source.NextFrame(w.data());
        fe.Frame(w.data(), r);
        // Only the first call has no held frame to report.
        EXPECT_EQ(r.flag, i == 0 ? 255u : 0u);
    }
    EXPECT_EQ(fe.LastPitchLag(), 100);
    fe.Release();
}

TEST(PhoneSet, StandardTable) {
    TPhoneSet set;
    EXPECT_TRUE(set.IsEmpty());
    set.LoadStandard();
    EXPECT_EQ(set.Count(), 41);
    std::vector<PhoneRecord> r = set.Records();
    ASSERT_EQ(r.size(), 41u);
    EXPECT_STREQ(r[0].name, "sil");
    EXPECT_STREQ(r[7].name, "ay");
    EXPECT_EQ(r[7].minFrames, 3);
    EXPECT_STREQ(r[40].name, "zh");
    EXPECT_EQ(r[40].prior, 0.001166f);
    double priors = 0;
    for (const PhoneRecord& p : r) {
        priors += p.prior;
        // For each phone the self-loop and exit values together make one.
        EXPECT_NEAR(p.selfLoop + p.exit, 1.0, 2e-6) << p.name;
    }
    EXPECT_NEAR(priors, 1.0, 1e-4);
    std::string name;
    float a, b, c;
    int32_t m;
    EXPECT_TRUE(set.First(name, a, m, b, c));
    EXPECT_FALSE(set.AtEnd());
    // First plus 40 Next calls visit all 41 entries; one more Next fails and puts the cursor past
    // the end.
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(set.Next(name, a, m, b, c));
    EXPECT_EQ(name, "zh");
    EXPECT_FALSE(set.Next(name, a, m, b, c));
    EXPECT_TRUE(set.AtEnd());
}
