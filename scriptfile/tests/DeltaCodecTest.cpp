#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "scriptfile/DeltaCodeWriter.h"
#include "scriptfile/DeltaDecoder.h"
#include "scriptfile/DeltaEncoder.h"
#include "scriptfile/DeltaStep.h"
#include "ScriptTestUtil.h"

using scriptfile::BuildDeltaExponents;
using scriptfile::DeltaCodeWriter;

namespace {

TPSVOICEPARAM streamParam(int n, int runLength, size_t dataSize, int samples = 0, int codeMode = 2, int bits = 16) {
    TPSVOICEPARAM p;
    p.sampleRate = 8000;
    p.bitsPerCode = n;
    p.codeMode = codeMode;
    p.runLength = runLength;
    p.bitsPerSample = static_cast<uint16_t>(bits);
    p.dataSize = static_cast<int32_t>(dataSize);
    p.sampleCount = samples;
    return p;
}

std::vector<int> writtenCodes(const DeltaCodeWriter& w, int n) {
    CDeltaDecoder d;
    const TPSVOICEPARAM p = streamParam(n, 0, w.DataSize());
    EXPECT_EQ(d.SetStream(w.Data().data(), &p), 1);
    d.Prepare();
    std::vector<int> codes;
    for (size_t i = 0; i < w.CodeCount(); ++i) codes.push_back(d.ReadCode());
    return codes;
}

std::vector<int> expand(const DeltaCodeWriter& w, int n, int count, CDeltaDecoder& d) {
    const TPSVOICEPARAM p = streamParam(n, 1, w.DataSize());
    EXPECT_EQ(d.SetStream(w.Data().data(), &p), 1);
    d.Prepare();
    std::vector<int> codes;
    for (int i = 0; i < count; ++i) codes.push_back(d.NextCode());
    return codes;
}

}  // namespace

TEST(DeltaStep, ExponentTables) {
    struct Case {
        int n, mode;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {3, 0, {-2, -2, 4, 8}},
        {3, 2, {-1, -1, 2, 4}},
        {4, 0, {-1, -1, -1, -1, 2, 4, 6, 8}},
        {4, 1, {-1, -1, -1, -1, 2, 4, 6, 8}},
    };
    for (const auto& c : cases) {
        int e[16] = {};
        BuildDeltaExponents(c.n, c.mode, e);
        EXPECT_EQ(std::vector<int>(e, e + c.expected.size()), c.expected) << "n=" << c.n << " mode=" << c.mode;
    }
}

// The table a decoder looks codes up in gives the deltas of the step rule, at every
// rounded step up to the cap, for every code of every width with escapes.
TEST(DeltaStep, EscapeCodeTableGivesTheRulesDeltas) {
    const auto check = [](auto table, const scriptfile::DeltaStep& rule, int n) {
        constexpr int kN = decltype(table)::kCodes == 8 ? 3 : decltype(table)::kCodes == 16 ? 4 : 5;
        std::vector<int64_t> steps;
        for (int64_t q = 0; q <= 5000; ++q) steps.push_back(q);
        for (int64_t q = 5001; q <= 4194304; q = q * 1013 / 1000 + 7) steps.push_back(q);
        for (int64_t q = 4194290; q <= 4194305; ++q) steps.push_back(q);
        int wrong = 0;
        for (int code = 0; code < table.kCodes; ++code)
            for (const int64_t q : steps) {
                const int64_t got = (q * table.scale[code] + table.bias[code]) >> table.kShift;
                const int want = rule.template EscapeDeltaAt<kN>(static_cast<int>(q), code);
                if (got != want && ++wrong <= 5) ADD_FAILURE() << "n=" << n << " code " << code << " q " << q << ": " << got << " not " << want;
            }
        for (int code = 0; code < table.kCodes; ++code)
            EXPECT_EQ(rule.StepFrom(1000.0, code & (rule.Half() - 1)), 1000.0 * table.factor[code]) << "n=" << n << " code " << code;
    };
    for (int n = 3; n <= 5; ++n) {
        scriptfile::DeltaStep rule;
        rule.Prepare(streamParam(n, 1, 1));
        ASSERT_TRUE(rule.Escape());
        if (n == 3) check(rule.EscapeCodes<3>(), rule, n);
        if (n == 4) check(rule.EscapeCodes<4>(), rule, n);
        if (n == 5) check(rule.EscapeCodes<5>(), rule, n);
    }
}

TEST(DeltaDecoder, ReadsPackedCodes) {
    // 4-bit codes, least significant nibble first.
    {
        const uint8_t data[] = {0x12, 0x34};
        CDeltaDecoder d;
        const TPSVOICEPARAM p = streamParam(4, 1, sizeof data);
        ASSERT_EQ(d.SetStream(data, &p), 1);
        d.Prepare();
        EXPECT_EQ(d.ReadCode(), 2);
        EXPECT_EQ(d.ReadCode(), 1);
        EXPECT_EQ(d.ReadCode(), 4);
        EXPECT_EQ(d.ReadCode(), 3);
        EXPECT_EQ(d.ReadCode(), -1);
        EXPECT_EQ(d.ReadCode(), -1);
    }
    // 3-bit codes form one bit stream: the third code takes bits 6-8; a code at bit 7
    // whose second byte is missing lies beyond the data.
    {
        const uint8_t data[] = {0xFF, 0x01};
        CDeltaDecoder d;
        const TPSVOICEPARAM p = streamParam(3, 1, sizeof data);
        ASSERT_EQ(d.SetStream(data, &p), 1);
        d.Prepare();
        for (int expected : {7, 7, 7, 0, 0, -1}) EXPECT_EQ(d.ReadCode(), expected);
    }
}

TEST(DeltaCodeWriter, PackingRoundTripsForEveryWidth) {
    for (int n = 1; n <= 5; ++n) {
        DeltaCodeWriter w;
        w.Start(n, false);
        std::vector<int> codes;
        for (int i = 0; i < 37; ++i) codes.push_back((i * 7 + 3) % (1 << n));
        for (int c : codes) w.Put(c);
        EXPECT_EQ(w.DataSize(), n == 5 ? 37u : (n * 37u + 7) / 8) << n;
        EXPECT_EQ(writtenCodes(w, n), codes) << "n=" << n;
    }
}

TEST(DeltaCodeWriter, RunLengthExamples) {
    struct Case {
        int n;
        int repeats;  // copies after the first code
        std::vector<int> written;
    };
    const int X = 3;
    const Case cases[] = {
        {4, 12, {X, 8, 9}},
        {4, 20, {X, 8, 15, X, X}},  // a chunk holds at most 18 copies
        {4, 2, {X, X, X}},
        {2, 5, {X, X, X, 3}},       // six codes: three further copies at M = 1
        {1, 3, {1, 1, 1, 0, 1}},    // L, L, 0 for two copies, then L
        {1, 5, {1, 1, 1, 1, 1}},    // L, L, 1 for 2M + 2 = 4 copies, then L
    };
    for (const auto& c : cases) {
        const int code = c.n == 1 ? 1 : X;
        DeltaCodeWriter w;
        w.Start(c.n, true);
        for (int i = 0; i <= c.repeats; ++i) w.Add(code);
        w.Add(0);
        w.Finish();
        auto got = writtenCodes(w, c.n);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), 0);
        got.pop_back();
        EXPECT_EQ(got, c.written) << "n=" << c.n << " repeats=" << c.repeats;

        // Whatever was written expands back to the codes that went in.
        CDeltaDecoder d;
        auto expanded = expand(w, c.n, c.repeats + 2, d);
        std::vector<int> expected(c.repeats + 1, code);
        expected.push_back(0);
        EXPECT_EQ(expanded, expected) << "n=" << c.n << " repeats=" << c.repeats;
    }
}

TEST(DeltaCodeWriter, TwoBitCountAdaptsTheMultiplier) {
    DeltaCodeWriter w;
    w.Start(2, true);
    for (int i = 0; i < 6; ++i) w.Add(1);
    w.Finish();
    EXPECT_EQ(writtenCodes(w, 2), (std::vector<int>{1, 1, 1, 3}));
    CDeltaDecoder d;
    EXPECT_EQ(expand(w, 2, 6, d), std::vector<int>(6, 1));
    EXPECT_EQ(d.Multiplier(), 2);
    EXPECT_EQ(d.NextCode(), 0);  // end of data: code 0 from now on
}

TEST(DeltaCodeWriter, LongRunsExpandExactly) {
    // Long runs at every width: the multipliers and chunk limits must agree between
    // writer and decoder.
    for (int n = 1; n <= 5; ++n) {
        for (int run : {1, 2, 3, 7, 18, 19, 40, 101, 1000}) {
            const int code = n == 1 ? 1 : (1 << (n - 1)) - 1;
            DeltaCodeWriter w;
            w.Start(n, true);
            w.Add(0);
            for (int i = 0; i < run; ++i) w.Add(code);
            w.Add(0);
            w.Finish();
            CDeltaDecoder d;
            std::vector<int> expected{0};
            expected.insert(expected.end(), run, code);
            expected.push_back(0);
            EXPECT_EQ(expand(w, n, run + 2, d), expected) << "n=" << n << " run=" << run;
        }
    }
}

TEST(DeltaDecoder, AccumulatorStartsAt128For8BitOutput) {
    // Escape-mode code 0 is a zero delta: the output stays at the start value.
    const uint8_t data[] = {0x00, 0x00};
    for (int bits : {8, 16}) {
        CDeltaDecoder d;
        const TPSVOICEPARAM p = streamParam(4, 1, sizeof data, 4, 2, bits);
        ASSERT_EQ(d.SetStream(data, &p), 1);
        d.Prepare();
        EXPECT_EQ(d.Decode(nullptr, 0), 4 * bits / 8);
        std::vector<char> out(8, 'x');
        EXPECT_EQ(d.Decode(out.data(), static_cast<int>(out.size())), 4 * bits / 8);
        if (bits == 8) {
            EXPECT_EQ(static_cast<uint8_t>(out[0]), 128);
            EXPECT_EQ(static_cast<uint8_t>(out[3]), 128);
        } else {
            EXPECT_EQ(out[0], 0);
            EXPECT_EQ(out[7], 0);
        }
    }
}

TEST(DeltaDecoder, RefusesUnusableStreams) {
    const uint8_t data[] = {1};
    CDeltaDecoder d;
    TPSVOICEPARAM p = streamParam(4, 1, 0);
    EXPECT_EQ(d.SetStream(data, nullptr), 0);
    EXPECT_EQ(d.SetStream(data, &p), 0);  // data size 0
    p = streamParam(6, 1, 1);
    EXPECT_EQ(d.SetStream(data, &p), 0);
    p = streamParam(4, 1, 1, 1, 2, 12);
    EXPECT_EQ(d.SetStream(data, &p), 0);
}

TEST(DeltaDecoder, HostileStreamSaturatesAndNeverOverflows) {
    // The largest positive code over and over: the step is capped and the stored samples
    // saturate instead of wrapping around.
    std::vector<uint8_t> data(50000, 0x77);
    for (int bits : {8, 16}) {
        CDeltaDecoder d;
        const TPSVOICEPARAM p = streamParam(4, 0, data.size(), 100000, 2, bits);
        ASSERT_EQ(d.SetStream(data.data(), &p), 1);
        d.Prepare();
        std::vector<uint8_t> out(200000);
        const int written = d.Decode(reinterpret_cast<char*>(out.data()), static_cast<int>(out.size()));
        ASSERT_EQ(written, 100000 * bits / 8);
        if (bits == 8) EXPECT_EQ(out[99999], 255);
        else EXPECT_EQ(scripttest::Sample16(out, 99999), 32767);
        EXPECT_LE(d.StepState().Step(), scriptfile::kMaxDeltaStep);
    }
}

TEST(DeltaDecoder, DecodeStopsAtTheBufferEnd) {
    const uint8_t data[] = {0x11, 0x11, 0x11, 0x11};
    CDeltaDecoder d;
    const TPSVOICEPARAM p = streamParam(4, 0, sizeof data, 8);
    ASSERT_EQ(d.SetStream(data, &p), 1);
    d.Prepare();
    std::vector<char> out(7, 'x');
    EXPECT_EQ(d.Decode(out.data(), 5), 4);  // two whole samples fit
    EXPECT_EQ(out[4], 'x');
    EXPECT_EQ(d.SampleIndex(), 8);
}

namespace {

double snrDb(const std::vector<uint8_t>& in, size_t inStep, const std::vector<uint8_t>& out, size_t n) {
    double sig = 0, err = 0;
    for (size_t i = 0; i < n; ++i) {
        const double a = scripttest::Sample16(in, i * inStep), b = scripttest::Sample16(out, i);
        sig += a * a;
        err += (a - b) * (a - b);
    }
    return 10 * std::log10(sig / std::max(err, 1.0));
}

std::vector<uint8_t> encodeDecode(const std::vector<uint8_t>& pcm, int rate, TPSVOICEPARAM& p, int n, int mode,
                                  int runLength, int target = 0) {
    SCOPED_TRACE("n=" + std::to_string(n) + " mode=" + std::to_string(mode) + " rl=" + std::to_string(runLength));
    CDeltaEncoder enc;
    enc.m_param.bitsPerCode = n;
    enc.m_param.codeMode = mode;
    enc.m_param.runLength = runLength;
    enc.m_param.sampleRate = target;
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(rate, 16, 1);
    EXPECT_EQ(enc.Encode(&f, reinterpret_cast<const char*>(pcm.data()), static_cast<unsigned>(pcm.size())), 0);
    const int size = enc.GetData(nullptr);
    EXPECT_GT(size, 0);
    std::vector<uint8_t> data(static_cast<size_t>(size));
    EXPECT_EQ(enc.GetData(data.data()), size);
    p = enc.m_param;
    EXPECT_EQ(p.dataSize, size);
    CDeltaDecoder dec;
    EXPECT_EQ(dec.SetStream(data.data(), &p), 1);
    dec.Prepare();
    std::vector<uint8_t> out(static_cast<size_t>(dec.Decode(nullptr, 0)));
    EXPECT_EQ(dec.Decode(reinterpret_cast<char*>(out.data()), static_cast<int>(out.size())),
              static_cast<int>(out.size()));
    // Encoder and decoder followed the same steps to the end.
    EXPECT_EQ(dec.Accumulator(), enc.Prediction());
    return out;
}

}  // namespace

TEST(DeltaCodec, EncodeDecodeFollowsTheSignal) {
    const auto pcm = scripttest::TonePcm(8000, 8000, 300.0);
    struct Case {
        int n, mode, runLength;
        double minSnr;
    };
    const Case cases[] = {{1, 2, 1, 0.5}, {2, 2, 1, 3}, {3, 2, 1, 8}, {3, 0, 0, 8},
                          {4, 2, 1, 12}, {4, 0, 0, 12}, {5, 2, 1, 15}, {5, 0, 1, 15}};
    for (const auto& c : cases) {
        TPSVOICEPARAM p;
        const auto out = encodeDecode(pcm, 8000, p, c.n, c.mode, c.runLength);
        ASSERT_EQ(out.size(), pcm.size()) << c.n;
        EXPECT_GT(snrDb(pcm, 1, out, 8000), c.minSnr) << "n=" << c.n << " mode=" << c.mode << " rl=" << c.runLength;
    }
}

TEST(DeltaCodec, RunLengthIsLosslessForOneAndTwoBits) {
    // For 1- and 2-bit codes the run-length flag changes only how codes are stored.
    const auto pcm = scripttest::TonePcm(8000, 4000, 200.0, 3000);
    for (int n : {1, 2}) {
        TPSVOICEPARAM p1, p2;
        const auto a = encodeDecode(pcm, 8000, p1, n, 2, 1);
        const auto b = encodeDecode(pcm, 8000, p2, n, 2, 0);
        EXPECT_EQ(a, b) << n;
        if (n == 2) {
            EXPECT_LT(p1.dataSize, p2.dataSize);  // the pauses are runs
        }
    }
}

TEST(DeltaEncoder, TargetRates) {
    const auto pcm = scripttest::TonePcm(22050, 22050);
    TPSVOICEPARAM p;
    encodeDecode(pcm, 22050, p, 3, 2, 1, 8000);
    EXPECT_EQ(p.sampleRate, 8000);
    EXPECT_EQ(p.sampleCount, 8000);
    encodeDecode(pcm, 22050, p, 3, 2, 1, 2);
    EXPECT_EQ(p.sampleRate, 11025);
    EXPECT_EQ(p.sampleCount, 11025);
    encodeDecode(pcm, 22050, p, 3, 2, 1, 44100);  // above the source: the source rate
    EXPECT_EQ(p.sampleRate, 22050);
    EXPECT_EQ(p.sampleCount, 22050);
    EXPECT_EQ(p.bitsPerSample, 16);
}

TEST(DeltaEncoder, Failures) {
    const auto pcm = scripttest::TonePcm(11025, 100);
    const char* data = reinterpret_cast<const char*>(pcm.data());
    const unsigned bytes = static_cast<unsigned>(pcm.size());
    WAVEFORMATEX f = platform::wave::MakePcmFormat(11025, 16, 1);
    {
        CDeltaEncoder enc;
        enc.m_param.sampleRate = 2;
        EXPECT_EQ(enc.Encode(&f, data, bytes), 5);  // half rate below 22000 Hz
    }
    CDeltaEncoder enc;
    EXPECT_EQ(enc.Encode(&f, data, 0), 2);
    EXPECT_EQ(enc.Encode(&f, nullptr, bytes), 2);
    EXPECT_EQ(enc.Encode(nullptr, data, bytes), 3);
    WAVEFORMATEX bad = platform::wave::MakePcmFormat(11025, 24, 1);
    EXPECT_EQ(enc.Encode(&bad, data, bytes), 3);
    bad = platform::wave::MakePcmFormat(11025, 16, 6);
    EXPECT_EQ(enc.Encode(&bad, data, bytes), 3);
    EXPECT_EQ(enc.GetData(nullptr), -1);
    // Less than one frame: nothing encoded.
    EXPECT_EQ(enc.Encode(&f, data, 1), 0);
    EXPECT_EQ(enc.GetData(nullptr), -1);
}

// Fed piece by piece, in pieces of any whole number of frames, the encoder writes the codes
// it writes for the whole voice at once, at every target rate; a part frame, more than
// announced or a Finish before all came are refused.
TEST(DeltaEncoder, PieceByPieceGivesTheSameCodes) {
    const auto pcm = scripttest::TonePcm(22050, 7000);
    const char* data = reinterpret_cast<const char*>(pcm.data());
    const size_t frames = pcm.size() / 2;
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(22050, 16, 1);
    struct Case {
        int32_t rate;
        int bits;
        size_t piece;  // in frames
    };
    const Case cases[] = {{0, 4, 1}, {0, 4, 4096}, {11025, 3, 777}, {8000, 3, 1}, {8000, 3, 3000}, {2, 5, 1001},
                          {16000, 2, 4095}, {22050, 1, 513}};
    for (const auto& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.rate) + ", " + std::to_string(c.bits) + " bits, pieces of " +
                     std::to_string(c.piece));
        CDeltaEncoder whole, pieces;
        for (CDeltaEncoder* e : {&whole, &pieces}) {
            e->m_param.sampleRate = c.rate;
            e->m_param.bitsPerCode = c.bits;
            e->m_param.codeMode = 2;
        }
        ASSERT_EQ(whole.Encode(&f, data, unsigned(pcm.size())), 0);
        ASSERT_EQ(pieces.Begin(&f, pcm.size()), 0);
        for (size_t at = 0; at < frames; at += c.piece)
            ASSERT_TRUE(pieces.Feed(data + at * 2, std::min(c.piece, frames - at) * 2));
        ASSERT_EQ(pieces.Finish(), 0);
        const auto a = whole.Packed(), b = pieces.Packed();
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
        EXPECT_EQ(pieces.m_param.sampleCount, whole.m_param.sampleCount);
        EXPECT_EQ(pieces.m_param.sampleRate, whole.m_param.sampleRate);
        EXPECT_EQ(pieces.m_param.dataSize, whole.m_param.dataSize);
    }
    CDeltaEncoder e;
    EXPECT_FALSE(e.Feed(data, 2));  // no Begin
    ASSERT_EQ(e.Begin(&f, 100), 0);
    EXPECT_FALSE(e.Feed(data, 3));    // a part frame
    EXPECT_FALSE(e.Feed(data, 102));  // more than announced
    EXPECT_TRUE(e.Feed(data, 50));
    EXPECT_EQ(e.Finish(), 2);  // 50 bytes still to come
}

TEST(DeltaEncoder, UsesTheFirstChannelOf8BitStereo) {
    // Left carries a ramp, right noise: the encoding must follow the left channel.
    std::vector<uint8_t> pcm;
    for (int i = 0; i < 2000; ++i) {
        pcm.push_back(static_cast<uint8_t>(128 + 100 * std::sin(i / 20.0)));
        pcm.push_back(static_cast<uint8_t>((i * 73) & 0xFF));
    }
    CDeltaEncoder enc;
    enc.m_param.bitsPerCode = 5;
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(8000, 8, 2);
    ASSERT_EQ(enc.Encode(&f, reinterpret_cast<const char*>(pcm.data()), static_cast<unsigned>(pcm.size())), 0);
    std::vector<uint8_t> data(static_cast<size_t>(enc.GetData(nullptr)));
    enc.GetData(data.data());
    EXPECT_EQ(enc.m_param.bitsPerSample, 8);
    CDeltaDecoder dec;
    ASSERT_EQ(dec.SetStream(data.data(), &enc.m_param), 1);
    dec.Prepare();
    std::vector<uint8_t> out(2000);
    ASSERT_EQ(dec.Decode(reinterpret_cast<char*>(out.data()), 2000), 2000);
    int worst = 0;
    for (int i = 100; i < 2000; ++i) worst = std::max(worst, std::abs(int(out[i]) - int(pcm[2 * i])));
    EXPECT_LT(worst, 40);
}

namespace {

// Codes 1, 1, 7, 15 (4 bits, run length off, code mode 2) at 1000 Hz, one sample a
// millisecond. By hand: the step starts at 8 - 0.6, so q = 7 and the deltas are
// 2 x 7 / 8 = 1, 1 (the step stays at its floor 7), 8 x 7 / 8 = 7 (the step grows by
// 1.1^8 to 15.0) and -(8 x 15 / 8) = -15.
CDeltaDecoder& preparedFourCodes(CDeltaDecoder& d, int bits) {
    static const uint8_t data[] = {0x11, 0xF7};
    TPSVOICEPARAM p = streamParam(4, 0, sizeof data, 4, 2, bits);
    p.sampleRate = 1000;
    EXPECT_EQ(d.SetStream(data, &p), 1);
    d.Prepare();
    return d;
}

std::vector<int> samplesOf(const std::vector<char>& bytes, int count, int bits) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(bits == 8 ? static_cast<uint8_t>(bytes[i])
                              : static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                                     (static_cast<uint8_t>(bytes[2 * i + 1]) << 8)));
    return v;
}

}  // namespace

TEST(DeltaDecoder, DecodeUntilGoldens) {
    struct Case {
        int bits;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{8, {129, 130, 137, 122}}, Case{16, {1, 2, 9, -6}}}) {
        SCOPED_TRACE(c.bits);
        const int per = c.bits / 8;
        CDeltaDecoder d;
        preparedFourCodes(d, c.bits);
        // Without a buffer: the size of the span only; nothing moves.
        EXPECT_EQ(d.DecodeUntil(nullptr, 0, 3), 3 * per);
        EXPECT_EQ(d.SampleIndex(), 0);
        // With room for the whole span.
        std::vector<char> out(16, 0x55);
        EXPECT_EQ(d.DecodeUntil(out.data(), int64_t(out.size()), 4), 4 * per);
        EXPECT_EQ(samplesOf(out, 4, c.bits), c.expected);
        EXPECT_EQ(static_cast<uint8_t>(out[4 * per]), 0x55);
        EXPECT_EQ(d.SampleIndex(), 4);
        // Not beyond the current sample.
        EXPECT_EQ(d.DecodeUntil(out.data(), int64_t(out.size()), 4), 0);
        EXPECT_EQ(d.DecodeUntil(out.data(), int64_t(out.size()), 1), 0);
        EXPECT_EQ(d.DecodeUntil(nullptr, 0, 2), 0);
        EXPECT_EQ(d.DecodeUntil(out.data(), int64_t(out.size()), -5), 0);
    }
}

TEST(DeltaDecoder, DecodeUntilWithASmallBufferMovesOnAndLeavesTheCodesBehind) {
    CDeltaDecoder d;
    preparedFourCodes(d, 16);
    std::vector<char> out(8, 0x55);
    // Four samples asked, room for two: two written, the position still moves by four.
    EXPECT_EQ(d.DecodeUntil(out.data(), 4, 4), 8);
    EXPECT_EQ(samplesOf(out, 2, 16), (std::vector<int>{1, 2}));
    EXPECT_EQ(static_cast<uint8_t>(out[4]), 0x55);
    EXPECT_EQ(d.SampleIndex(), 4);
    // The next span continues with the codes that were not decoded.
    EXPECT_EQ(d.DecodeUntil(out.data(), int64_t(out.size()), 6), 4);
    EXPECT_EQ(samplesOf(out, 2, 16), (std::vector<int>{9, -6}));
}

TEST(DeltaDecoder, DecodeUntilEightyAheadIntoOneHundredBytes) {
    std::vector<uint8_t> data(64, 0x31);
    CDeltaDecoder d;
    const TPSVOICEPARAM p = streamParam(4, 0, data.size(), 512, 2, 16);  // 8000 Hz
    ASSERT_EQ(d.SetStream(data.data(), &p), 1);
    d.Prepare();
    std::vector<char> whole(1024);
    CDeltaDecoder reference;
    ASSERT_EQ(reference.SetStream(data.data(), &p), 1);
    reference.Prepare();
    ASSERT_EQ(reference.Decode(whole.data(), int(whole.size())), 1024);

    std::vector<char> out(120, 0x55);
    EXPECT_EQ(d.DecodeUntil(out.data(), 100, 10), 160);  // 10 ms = 80 samples
    EXPECT_EQ(d.SampleIndex(), 80);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 100, whole.begin()));
    EXPECT_EQ(static_cast<uint8_t>(out[100]), 0x55);
}

TEST(DeltaDecoder, DecodeUntilInPiecesMatchesDecode) {
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
    for (int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        const TPSVOICEPARAM p = streamParam(3, 1, data.size(), 2000, 2, bits);
        CDeltaDecoder whole, pieces;
        ASSERT_EQ(whole.SetStream(data.data(), &p), 1);
        ASSERT_EQ(pieces.SetStream(data.data(), &p), 1);
        whole.Prepare();
        pieces.Prepare();
        std::vector<char> expected(4000), got(4000);
        const int bytes = whole.Decode(expected.data(), int(expected.size()));
        int64_t at = 0;
        for (int64_t ms : {3, 7, 7, 50, 51, 120, 250}) at += pieces.DecodeUntil(got.data() + at, int64_t(got.size()) - at, ms);
        EXPECT_EQ(at, 250 * 8 * bits / 8);
        EXPECT_EQ(at, bytes);
        EXPECT_EQ(got, expected);
    }
}

// Decoded piece after piece, in pieces of any size, a voice gives the bytes of one whole
// decoding, for every code width, with and without run lengths, 8- and 16-bit.
TEST(DeltaDecoder, PiecesGiveTheWholeDecoding) {
    std::vector<uint8_t> data(61);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + (i >> 2) * 11);
    for (int n = 1; n <= 5; ++n)
        for (int runLength : {0, 1})
            for (int bits : {8, 16}) {
                SCOPED_TRACE("n=" + std::to_string(n) + " rl=" + std::to_string(runLength) + " bits=" + std::to_string(bits));
                const TPSVOICEPARAM p = streamParam(n, runLength, data.size(), 203, 2, bits);
                CDeltaDecoder whole;
                ASSERT_EQ(whole.SetStream(data.data(), &p), 1);
                whole.Prepare();
                std::vector<char> want(static_cast<size_t>(whole.Decode(nullptr, 0)));
                ASSERT_EQ(whole.Decode(want.data(), static_cast<int>(want.size())), static_cast<int>(want.size()));
                for (int piece : {2, 7, 64, 1000}) {
                    CDeltaDecoder d;
                    ASSERT_EQ(d.SetStream(data.data(), &p), 1);
                    d.Prepare();
                    std::vector<char> got, buf(static_cast<size_t>(piece));
                    while (const int k = d.DecodeNext(buf.data(), piece)) {
                        ASSERT_LE(k, piece);
                        got.insert(got.end(), buf.begin(), buf.begin() + k);
                    }
                    EXPECT_EQ(got, want) << "pieces of " << piece;
                    EXPECT_EQ(d.Accumulator(), whole.Accumulator()) << "pieces of " << piece;
                }
            }
}

// A piece decoded at once gives the samples of the codes taken one at a time (NextDelta
// on the accumulator, clamped to the sample width), for every code width, with and without
// run lengths: streams full of escape codes and runs, and codes that end before the samples;
// long ones too, whose runs cross the decoder's blocks and whose loud stretches hold the
// step at its cap.
TEST(DeltaDecoder, PiecesFollowTheCodesOneByOne) {
    std::vector<uint8_t> escapes(97);
    for (size_t i = 0; i < escapes.size(); ++i) escapes[i] = static_cast<uint8_t>(i % 5 == 0 ? 0x88 : i * 73 + 5);
    // Stretches of mixed codes (escapes at odd and even places), of the loudest codes of
    // either sign, and of silence with escapes of the longest count.
    std::vector<uint8_t> voice;
    uint32_t x = 1;
    for (int part = 0; part < 5; ++part) {
        for (int i = 0; i < 700; ++i) {
            x = x * 1664525u + 1013904223u;
            voice.push_back(static_cast<uint8_t>(x >> 24));
        }
        for (int i = 0; i < 240; ++i) voice.push_back((i / 40) % 2 ? 0x77 : 0xFF);
        for (int i = 0; i < 300; ++i) voice.push_back(i % 4 ? 0x00 : 0xF8);
    }
    struct Case {
        const char* name;
        const std::vector<uint8_t>& data;
        int samples;
    };
    const Case cases[] = {{"escapes", escapes, 1500}, {"voice", voice, 80000}};
    for (const Case& c : cases)
        for (int n = 1; n <= 5; ++n)
            for (int runLength : {0, 1})
                for (int bits : {8, 16}) {
                    SCOPED_TRACE(std::string(c.name) + " n=" + std::to_string(n) + " rl=" + std::to_string(runLength) +
                                 " bits=" + std::to_string(bits));
                    const TPSVOICEPARAM p = streamParam(n, runLength, c.data.size(), c.samples, 2, bits);
                    CDeltaDecoder byCode, whole;
                    ASSERT_EQ(byCode.SetStream(c.data.data(), &p), 1);
                    ASSERT_EQ(whole.SetStreamInPlace(c.data.data(), &p), 1);
                    byCode.Prepare();
                    whole.Prepare();
                    std::vector<int> want;
                    int64_t acc = bits == 8 ? 128 : 0;
                    double highest = 0;
                    for (int i = 0; i < p.sampleCount; ++i) {
                        acc += byCode.NextDelta();
                        highest = std::max(highest, byCode.StepState().Step());
                        want.push_back(static_cast<int>(bits == 8 ? std::clamp<int64_t>(acc, 0, 255)
                                                                  : std::clamp<int64_t>(acc, -32768, 32767)));
                    }
                    if (&c.data == &voice && n >= 3) {
                        EXPECT_EQ(highest, scriptfile::kMaxDeltaStep);
                    }
                    std::vector<char> out(static_cast<size_t>(whole.Decode(nullptr, 0)));
                    ASSERT_EQ(whole.Decode(out.data(), static_cast<int>(out.size())), static_cast<int>(out.size()));
                    EXPECT_EQ(samplesOf(out, p.sampleCount, bits), want);
                    EXPECT_EQ(whole.Accumulator(), acc);
                    EXPECT_EQ(whole.StepState().Step(), byCode.StepState().Step());
                }
}
