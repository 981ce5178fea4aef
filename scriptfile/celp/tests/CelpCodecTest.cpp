// Encoding and decoding: state across frames, the decoder's rules, and the quality of a
// speech round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "scriptfile/celp/CelpConstants.h"
#include "scriptfile/celp/CelpFilters.h"
#include "scriptfile/celp/CelpLsp.h"
#include "scriptfile/celp/CelpTables.h"
#include "scriptfile/celp/tests/CelpSpeechMeasures.h"
#include "scriptfile/celp/tests/CelpTestSupport.h"

using namespace celp;

namespace {

struct Decoder {
    CelpDecoder* d = nullptr;
    Decoder() {
        const CELPCONFIG config{16};
        EXPECT_EQ(CelpCreateDecoder(&config, &d), kCelpOk);
    }
    ~Decoder() { CelpFreeDecoder(d); }
    std::vector<int16_t> Decode(const CELPFRAME& f) {
        std::vector<int16_t> out(kFrameSamples);
        EXPECT_EQ(CelpDecode(d, &f, out.data()), kCelpOk);
        return out;
    }
};

struct Encoder {
    CelpEncoder* e = nullptr;
    Encoder() {
        const CELPCONFIG config{16};
        EXPECT_EQ(CelpCreateEncoder(&config, &e), kCelpOk);
    }
    ~Encoder() { CelpFreeEncoder(e); }
    CELPFRAME Encode(const int16_t* pcm) {
        CELPFRAME f{};
        EXPECT_EQ(CelpEncode(e, pcm, &f), kCelpOk);
        return f;
    }
};

// A frame with mid-range pairs, no pitch contribution and the given codewords and gain.
CELPFRAME QuietFrame(int codeword, int gainLevel) {
    CELPFRAME f{};
    for (int i = 0; i < kOrder; ++i) f.lsp[i] = kLspLevelCount[i] / 2;
    for (int s = 0; s < 4; ++s) {
        f.pitchGain[s] = 6;  // 0.0
        f.codeword[s] = codeword;
        f.codebookGain[s] = gainLevel;
    }
    return f;
}

// FNV-1a over bytes, to pin long outputs in one number.
uint64_t Fingerprint(const void* data, size_t size, uint64_t h = 14695981039346656037ull) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

double Correlation(const std::vector<int16_t>& x, const std::vector<int16_t>& y, size_t lag) {
    double xy = 0, xx = 0, yy = 0;
    for (size_t n = 0; n < x.size() && n + lag < y.size(); ++n) {
        xy += double(x[n]) * y[n + lag];
        xx += double(x[n]) * x[n];
        yy += double(y[n + lag]) * y[n + lag];
    }
    return xy / std::sqrt(xx * yy + 1e-9);
}

}  // namespace

TEST(CelpDecode, CodewordFieldZeroIsTheCodewordAtElementZero) {
    // With no pitch contribution the first subframe of a fresh decoder is the codeword
    // times its gain through 1/A(z) of the first interpolated set and the high-pass filter.
    CelpTablesScope tables;
    struct Case {
        int field;
        int firstElement;
    };
    const Case cases[] = {{0, 0}, {512, 0}, {1, 1022}, {2, 1020}, {511, 2}};
    for (const auto& c : cases) {
        const CELPFRAME frame = QuietFrame(c.field, 31);
        Decoder dec;
        const auto out = dec.Decode(frame);

        float lsp[kOrder];
        for (int i = 0; i < kOrder; ++i)
            lsp[i] = kInitialLsp[i] * 0.875f + kLspLevels[i][frame.lsp[i]] * 0.000125f * 0.125f;
        float a[kOrder + 1];
        LspToPredictor(lsp, a);
        float expected[kSubframeSamples];
        for (int n = 0; n < kSubframeSamples; ++n)
            expected[n] = kCodebookGainLevels[31] * kStochasticCodebook[c.firstElement + n];
        float mem[kOrder + 1] = {};
        PoleFilter(a, mem, expected, kSubframeSamples);
        HighPassFilter hp;
        hp.Run(expected, kSubframeSamples);
        for (int n = 0; n < kSubframeSamples; ++n)
            ASSERT_NEAR(out[n], expected[n], 1.0f) << "field " << c.field << " sample " << n;
    }
}

TEST(CelpDecode, LastThreeFieldsAreIgnored) {
    CelpTablesScope tables;
    Decoder a, b;
    for (int k = 0; k < 5; ++k) {
        CELPFRAME f = QuietFrame(37 * k + 3, 20 + k);
        f.pitchGain[1] = 25;
        f.delay[1] = 17;
        CELPFRAME g = f;
        g.expansion = 1;
        g.parity = 15;
        g.sync = 1;
        EXPECT_EQ(a.Decode(f), b.Decode(g)) << "frame " << k;
    }
}

TEST(CelpDecode, OutOfRangeFieldsActAsTheirLowBits) {
    // A record that did not come from CelpUnpack decodes like its packed form.
    CelpTablesScope tables;
    CELPFRAME wild{};
    for (int i = 0; i < kOrder; ++i) wild.lsp[i] = 1000 + i;
    wild.delay[0] = -1;
    wild.delay[1] = 200;
    wild.pitchGain[2] = 99;
    wild.codeword[3] = 5000;
    wild.codebookGain[0] = -7;
    uint8_t bytes[kCelpFrameBytes];
    CelpPack(&wild, bytes);
    CELPFRAME packed{};
    CelpUnpack(bytes, &packed);
    Decoder a, b;
    EXPECT_EQ(a.Decode(wild), b.Decode(packed));
}

TEST(CelpDecode, LoudStreamsSaturate) {
    CelpTablesScope tables;
    Decoder dec;
    bool top = false, bottom = false;
    for (int k = 0; k < 20; ++k) {
        CELPFRAME f = QuietFrame(100 + k, k % 2 ? 31 : 0);
        for (int s = 0; s < 4; ++s) f.pitchGain[s] = 31;  // 1.991
        const auto out = dec.Decode(f);
        top = top || std::count(out.begin(), out.end(), int16_t{32767}) > 0;
        bottom = bottom || std::count(out.begin(), out.end(), int16_t{-32768}) > 0;
    }
    EXPECT_TRUE(top);
    EXPECT_TRUE(bottom);
}

TEST(CelpDecode, StateCarriesAcrossFrames) {
    CelpTablesScope tables;
    Decoder dec;
    const CELPFRAME f = QuietFrame(200, 28);
    const auto first = dec.Decode(f);
    const auto second = dec.Decode(f);
    EXPECT_NE(first, second);  // filter memories and history differ
    Decoder fresh;
    EXPECT_EQ(fresh.Decode(f), first);
}

TEST(CelpEncode, SameInputSameStreamAndStateAcrossFrames) {
    CelpTablesScope tables;
    const auto speech = LoadSpeechFixture();
    ASSERT_GE(speech.size(), 20u * kFrameSamples);
    const int16_t* loud = &speech[10 * kFrameSamples];
    Encoder a, b;
    const CELPFRAME first = a.Encode(loud);
    const CELPFRAME second = a.Encode(loud);
    // The first call codes 120 zero samples first, the second codes speech only.
    EXPECT_NE(std::memcmp(&first, &second, sizeof first), 0);
    const CELPFRAME again = b.Encode(loud);
    EXPECT_EQ(std::memcmp(&first, &again, sizeof first), 0);
    const CELPFRAME secondAgain = b.Encode(loud);
    EXPECT_EQ(std::memcmp(&second, &secondAgain, sizeof second), 0);
}

TEST(CelpEncode, InterleavedStreamsDoNotShareState) {
    // Two streams coded in turn give what each gives alone: no state outside the objects.
    CelpTablesScope tables;
    const auto speech = LoadSpeechFixture();
    ASSERT_GE(speech.size(), 40u * kFrameSamples);
    const int16_t* streamA = &speech[0];
    const int16_t* streamB = &speech[20 * kFrameSamples];
    auto alone = [&](const int16_t* pcm) {
        Encoder enc;
        Decoder dec;
        std::vector<CELPFRAME> frames;
        std::vector<int16_t> out;
        for (int k = 0; k < 20; ++k) {
            frames.push_back(enc.Encode(pcm + k * kFrameSamples));
            const auto o = dec.Decode(frames.back());
            out.insert(out.end(), o.begin(), o.end());
        }
        return std::make_pair(frames, out);
    };
    const auto a = alone(streamA);
    const auto b = alone(streamB);
    Encoder encA, encB;
    Decoder decA, decB;
    for (int k = 0; k < 20; ++k) {
        const CELPFRAME fa = encA.Encode(streamA + k * kFrameSamples);
        const CELPFRAME fb = encB.Encode(streamB + k * kFrameSamples);
        ASSERT_EQ(std::memcmp(&fa, &a.first[k], sizeof fa), 0) << "frame " << k;
        ASSERT_EQ(std::memcmp(&fb, &b.first[k], sizeof fb), 0) << "frame " << k;
        const auto oa = decA.Decode(fa);
        const auto ob = decB.Decode(fb);
        ASSERT_TRUE(std::equal(oa.begin(), oa.end(), a.second.begin() + k * kFrameSamples)) << k;
        ASSERT_TRUE(std::equal(ob.begin(), ob.end(), b.second.begin() + k * kFrameSamples)) << k;
    }
}

TEST(CelpEncode, SilenceCodesAsSilence) {
    CelpTablesScope tables;
    Encoder enc;
    Decoder dec;
    const int16_t silence[kFrameSamples] = {};
    for (int k = 0; k < 5; ++k) {
        const CELPFRAME f = enc.Encode(silence);
        for (int s = 0; s < 4; ++s) EXPECT_EQ(f.pitchGain[s], 6) << "no pitch gain";
        const auto out = dec.Decode(f);
        for (int16_t v : out) EXPECT_LE(std::abs(v), 16);  // the smallest gains are +-1
    }
}

TEST(CelpRoundTrip, SpeechKeepsItsShapeBehindTheLag) {
    CelpTablesScope tables;
    const auto speech = LoadSpeechFixture();
    ASSERT_FALSE(speech.empty());
    const auto out = RoundTrip(speech);

    const std::vector<int16_t> reference = TwiceHighPassed(speech);

    // The coded speech lags by 120 samples, and the first 120 come from the zero start.
    size_t bestLag = 0;
    double best = -1;
    for (size_t lag = 0; lag <= 400; ++lag) {
        const double c = Correlation(reference, out, lag);
        if (c > best) {
            best = c;
            bestLag = lag;
        }
    }
    EXPECT_EQ(bestLag, 120u);
    EXPECT_GT(best, 0.8);
    for (int n = 0; n < 120; ++n) EXPECT_LE(std::abs(out[n]), 16) << n;

    // Floors measured with this coder on the fixture (segmental SNR 5.85 dB, log-spectral
    // distance 7.92 dB, correlation 0.873); the coded bits are the same in every build, so
    // the margin is small. A change that makes either worse fails here: a pitch search of
    // whole delays only gives 5.74 dB and 8.02 dB.
    const double snr = SegmentalSnr(reference, out, 120);
    const double lsd = LogSpectralDistance(reference, out, 120);
    RecordProperty("segmental_snr_db", std::to_string(snr));
    RecordProperty("log_spectral_distance_db", std::to_string(lsd));
    std::printf("segmental SNR %.2f dB, log-spectral distance %.2f dB, correlation %.3f\n", snr, lsd, best);
    EXPECT_GT(snr, 5.8);
    EXPECT_LT(lsd, 7.97);
}

TEST(CelpPinned, FixtureCodesToTheSameBits) {
    // The bits the encoder writes for the speech fixture, the same in every run and build.
    // A change of the encoder's choices, or of the order of its sums, shows here: update
    // the number with such a change and say so.
    CelpTablesScope tables;
    const auto speech = LoadSpeechFixture();
    ASSERT_FALSE(speech.empty());
    Encoder enc;
    uint64_t h = Fingerprint(nullptr, 0);
    for (size_t at = 0; at + kFrameSamples <= speech.size(); at += kFrameSamples) {
        const CELPFRAME f = enc.Encode(&speech[at]);
        uint8_t bytes[kCelpFrameBytes];
        ASSERT_EQ(CelpPack(&f, bytes), kCelpOk);
        h = Fingerprint(bytes, sizeof bytes, h);
    }
    EXPECT_EQ(h, 0xfa14aee46968d8c0ull) << std::hex << h;
}

TEST(CelpPinned, StreamDecodesToTheSameSamples) {
    // Stored scripts must keep sounding the same: frames of seeded random fields (every
    // kind of delay, fractional ones included) decode to pinned samples.
    CelpTablesScope tables;
    Decoder dec;
    uint32_t seed = 2024;
    auto next = [&](int bits) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) & ((1u << bits) - 1u));
    };
    uint64_t h = Fingerprint(nullptr, 0);
    for (int k = 0; k < 200; ++k) {
        CELPFRAME f{};
        for (int i = 0; i < kOrder; ++i) f.lsp[i] = next(kLspBits[i]);
        for (int s = 0; s < 4; ++s) {
            f.delay[s] = next(s % 2 == 0 ? 8 : 6);
            f.pitchGain[s] = next(4) + 6;  // 0 .. 1.02: the stream stays bounded
            f.codeword[s] = next(9);
            f.codebookGain[s] = next(5);
        }
        const auto out = dec.Decode(f);
        h = Fingerprint(out.data(), out.size() * sizeof(int16_t), h);
    }
    EXPECT_EQ(h, 0x2dd841dfc09b64caull) << std::hex << h;
}

TEST(CelpEncode, PitchDelaysFollowAFractionalPeriod) {
    // A steady voice whose period is not a whole number of samples: the delays of the
    // subframes coded in full are that period from the table, or a multiple of it that
    // happens to be whole (it matches as well), never a whole-number neighbour. A search
    // of whole delays only meets none of the periods.
    CelpTablesScope tables;
    struct Case {
        double period;   // samples
        float expected;  // the delay table's entry
    };
    const Case cases[] = {{45.3333, 45.33334f}, {28.75, 28.75f}, {61.6667, 61.66667f}};
    for (const auto& c : cases) {
        // Band-limited pulses (a Hann-windowed sinc at each period) through two resonances.
        const int frames = 40;
        std::vector<double> pulses(frames * kFrameSamples, 0.0);
        for (double at = 10.0; at < pulses.size(); at += c.period) {
            for (int k = -16; k <= 16; ++k) {
                const int n = static_cast<int>(std::floor(at)) + k;
                if (n < 0 || n >= static_cast<int>(pulses.size())) continue;
                const double x = n - at;
                const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
                pulses[n] += sinc * (0.5 + 0.5 * std::cos(std::numbers::pi * x / 17.0));
            }
        }
        std::vector<int16_t> pcm(pulses.size());
        double y1 = 0, y2 = 0, z1 = 0, z2 = 0;
        for (size_t n = 0; n < pulses.size(); ++n) {
            const double y = pulses[n] + 1.6 * y1 - 0.85 * y2;  // about 500 Hz
            const double z = y + 0.3 * z1 - 0.8 * z2;           // about 1800 Hz
            y2 = y1;
            y1 = y;
            z2 = z1;
            z1 = z;
            pcm[n] = static_cast<int16_t>(std::lrint(std::clamp(z * 800.0, -32000.0, 32000.0)));
        }
        Encoder enc;
        int hits = 0, counted = 0;
        for (int f = 0; f < frames; ++f) {
            const CELPFRAME frame = enc.Encode(&pcm[f * kFrameSamples]);
            if (f < 4) continue;  // the history is still filling
            for (int s = 0; s < 4; s += 2) {
                ++counted;
                const float delay = celp::DelayTable()[frame.delay[s]];
                hits += delay == c.expected;
                const double periods = std::round(delay / c.expected);
                EXPECT_NEAR(delay, periods * c.period, 0.01) << "period " << c.period;
            }
        }
        EXPECT_GE(hits, counted / 2) << "period " << c.period;
    }
}
