// The CELP (codec 2) voice of a script: encoding at quality 4, the size query, decoding
// in whole frames, and a speech round trip through a file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wave/WavFile.h"
#include "scriptfile/ScriptFile.h"
#include "ScriptTestUtil.h"

using namespace scripttest;

namespace {

platform::wave::WavData SpeechFixture() {
    // The fixture is found under QV_SOURCE_DIR, or two folders up from the working directory when
    // that variable is unset.
    const char* root = std::getenv("QV_SOURCE_DIR");
    const std::string path = std::string(root ? root : "../..") + "/scriptfile/celp/tests/data/speech8k.wav";
    platform::wave::WavData wav;
    std::string error;
    // EXPECT rather than ASSERT: a failed read returns an empty WavData, which the caller then
    // refuses.
    EXPECT_TRUE(platform::wave::ReadWavFile(path, wav, &error)) << path << ": " << error;
    return wav;
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& b, size_t count) {
    // Never more samples than the whole 16-bit values b holds.
    std::vector<int16_t> s(std::min(count, b.size() / 2));
    for (size_t i = 0; i < s.size(); ++i) s[i] = Sample16(b, i);
    return s;
}

// Largest normalised correlation of y against x over lags 0..maxLag, and its lag.
std::pair<double, int> BestCorrelation(const std::vector<int16_t>& x, const std::vector<int16_t>& y, int maxLag) {
    // -2 lies below any correlation (the range is -1 to 1), so lag 0 always becomes the first
    // best.
    std::pair<double, int> best{-2.0, 0};
    for (int lag = 0; lag <= maxLag; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        // Sums only over the overlap of x with y shifted by lag.
        for (size_t n = 0; n < x.size() && n + lag < y.size(); ++n) {
            xy += double(x[n]) * y[n + lag];
            xx += double(x[n]) * x[n];
            yy += double(y[n + lag]) * y[n + lag];
        }
        // Adding 1e-9 keeps a silent signal from dividing by zero.
        const double c = xy / std::sqrt(xx * yy + 1e-9);
        // The strict comparison keeps the smallest lag when two lags tie.
        if (c > best.first) best = {c, lag};
    }
    return best;
}

// A codec-2 voice of `frames` frames that claims `samples` samples.
void CelpVoice(CScriptFile& s, size_t bytes, int samples) {
    s.m_voice.codec = 2;
    s.m_param.sampleRate = 8000;
    s.m_param.bitsPerCode = 18;
    s.m_param.bitsPerSample = 16;
    s.m_param.sampleCount = samples;
    // 0x5A fills the frames with arbitrary non-zero codes, and dataSize is kept equal to the bytes
    // held.
    s.m_voiceData.assign(bytes, 0x5A);
    s.m_param.dataSize = static_cast<int32_t>(bytes);
}

}  // namespace

class ScriptCelpVoiceTest : public ScriptDir {};

TEST_F(ScriptCelpVoiceTest, SpeechRoundTripThroughAFile) {
    const auto wav = SpeechFixture();
    ASSERT_FALSE(wav.data.empty());
    const size_t inSamples = wav.data.size() / 2;
    CScriptFile s;
    FillScript(s);
    std::vector<int> percents;
    // Quality 4 chooses codec 2. The fifth argument ends up as pcmFlag: 0 here, and 1 in the
    // stereo test.
    ASSERT_EQ(s.EncodeVoice(&wav.format, reinterpret_cast<const char*>(wav.data.data()),
                            static_cast<unsigned>(wav.data.size()), 4, 0,
                            [&](int p) { percents.push_back(p); }),
              1);
    EXPECT_EQ(s.m_voice.codec, 2);
    EXPECT_EQ(s.m_voice.pcmFlag, 0);
    EXPECT_EQ(s.m_voice.codec1Bytes, 0u);
    EXPECT_EQ(s.m_param.sampleRate, 8000);
    EXPECT_EQ(s.m_param.bitsPerCode, 18);
    EXPECT_EQ(s.m_param.bitsPerSample, 16);
    EXPECT_EQ(s.m_param.codeMode, 0);
    EXPECT_EQ(s.m_param.runLength, 0);
    // The resampler puts one zero sample in front and keeps the rest of an 8 kHz source.
    const int samples = s.m_param.sampleCount;
    EXPECT_NEAR(samples, static_cast<int>(inSamples), 1);
    // 240 samples per frame, each coded in 18 bytes; for example, 1000 samples would make 5 frames
    // and 90 bytes.
    const int frames = (samples + 239) / 240;
    EXPECT_EQ(s.m_param.dataSize, 18 * frames);
    EXPECT_EQ(s.m_voiceData.size(), static_cast<size_t>(18 * frames));

    // Progress: one report per frame, rising to 100, then the closing 100.
    ASSERT_EQ(percents.size(), static_cast<size_t>(frames) + 1);
    for (size_t i = 1; i < percents.size(); ++i) EXPECT_LE(percents[i - 1], percents[i]);
    // The report for the last frame already reaches 100, and the extra closing report repeats it.
    EXPECT_EQ(percents[frames - 1], 100);
    EXPECT_EQ(percents.back(), 100);

    ASSERT_EQ(s.Write(file("celp.tps").c_str(), 1), 0);
    CScriptFile back;
    ASSERT_EQ(back.Read(file("celp.tps").c_str()), 0);
    EXPECT_EQ(back.m_voice.codec, 2);
    EXPECT_EQ(back.m_voiceData, s.m_voiceData);

    WAVEFORMATEX f;
    ASSERT_EQ(back.GetWaveFormat(&f), 1);
    EXPECT_EQ(f.nSamplesPerSec, 8000u);
    EXPECT_EQ(f.wBitsPerSample, 16);
    const int need = back.DecodeVoice(nullptr, 0);
    // The query rounds up to whole decoded frames of 480 bytes: 1000 samples are 2000 bytes, which
    // round up to 2400.
    EXPECT_EQ(need, (2 * samples + 479) / 480 * 480);
    std::vector<uint8_t> out(static_cast<size_t>(need));
    ASSERT_EQ(back.DecodeVoice(reinterpret_cast<char*>(out.data()), need), need);

    // The decoded voice follows the input about 121 samples late: the coder's 120, one
    // from the resampler's leading zero, less the high-pass filters' phase at low pitch.
    const auto in = Samples(wav.data, inSamples);
    const auto decoded = Samples(out, out.size() / 2);
    // Lags up to 300 samples cover the expected delay with room to spare.
    const auto [corr, lag] = BestCorrelation(in, decoded, 300);
    EXPECT_NEAR(lag, 121, 2);
    EXPECT_GT(corr, 0.6);
}

TEST_F(ScriptCelpVoiceTest, StereoSourceIsResampledToEightKilohertz) {
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(22050, 16, 2);
    std::vector<uint8_t> pcm(4 * 22050);  // one second of stereo silence and tone
    const auto tone = TonePcm(22050, 22050);
    for (size_t i = 0; i < 22050; ++i) {
        // The same tone goes into both channels, so the channel average equals the tone itself.
        std::memcpy(&pcm[4 * i], &tone[2 * i], 2);
        std::memcpy(&pcm[4 * i + 2], &tone[2 * i], 2);
    }
    CScriptFile s;
    ASSERT_EQ(s.EncodeVoice(&f, reinterpret_cast<const char*>(pcm.data()), static_cast<unsigned>(pcm.size()), 5, 1),
              1);
    EXPECT_EQ(s.m_voice.codec, 2);
    EXPECT_EQ(s.m_voice.pcmFlag, 1);
    // One second at 22050 Hz resamples to about 8000 samples.
    EXPECT_NEAR(s.m_param.sampleCount, 8000, 2);
    EXPECT_EQ(s.m_param.dataSize, 18 * ((s.m_param.sampleCount + 239) / 240));
}

TEST_F(ScriptCelpVoiceTest, NothingToEncodeGivesAnEmptyVoice) {
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(8000, 16, 1);
    CScriptFile s;
    std::vector<int> percents;
    ASSERT_EQ(s.EncodeVoice(&f, nullptr, 0, 4, 0, [&](int p) { percents.push_back(p); }), 1);
    EXPECT_EQ(s.m_voice.codec, 2);
    EXPECT_TRUE(s.m_voiceData.empty());
    EXPECT_EQ(s.m_param.dataSize, 0);
    // With no frames, the only progress report is the closing 100.
    EXPECT_EQ(percents, std::vector<int>{100});
    char buffer[480];
    // Even a buffer big enough for one frame receives nothing.
    EXPECT_EQ(s.DecodeVoice(buffer, sizeof buffer), 0);
}

TEST_F(ScriptCelpVoiceTest, SizeQueryCountsWholeFrames) {
    struct Case {
        int samples, bytes;
    };
    // Every voice here holds the same five 18-byte frames, so the answer follows sampleCount, not
    // the 90 bytes held. 241 samples need two frames (960 bytes); zero or negative counts need
    // none.
    const Case cases[] = {{1000, 2400}, {0, 0}, {1, 480}, {240, 480}, {241, 960}, {-5, 0}};
    for (const auto& c : cases) {
        CScriptFile s;
        CelpVoice(s, 18 * 5, c.samples);
        EXPECT_EQ(s.DecodeVoice(nullptr, 0), c.bytes) << c.samples;
    }
}

TEST_F(ScriptCelpVoiceTest, DecodingStopsWhenTheBufferTakesNoFurtherFrame) {
    struct Case {
        size_t voiceBytes;
        int outBytes, written;
    };
    // The bytes written are the whole 480-byte frames that fit. A 1000-byte buffer takes two
    // frames (960 bytes). 39 bytes of voice are two full frames and a short third, which decode to
    // 1440 bytes.
    const Case cases[] = {
        {18 * 5, 2400, 2400},  // all five frames
        {18 * 5, 1000, 960},   // room for two
        {18 * 5, 479, 0},      // not even one
        {18 * 2 + 3, 2400, 1440},  // a short last frame is filled up with zeros
    };
    for (const auto& c : cases) {
        CScriptFile s;
        CelpVoice(s, c.voiceBytes, 1000);
        // 16 guard bytes of 'x' follow the buffer, and the check below also covers the room
        // between written and outBytes.
        std::vector<char> out(static_cast<size_t>(c.outBytes) + 16, 'x');
        EXPECT_EQ(s.DecodeVoice(out.data(), c.outBytes), c.written) << c.voiceBytes << " " << c.outBytes;
        for (size_t i = static_cast<size_t>(c.written); i < out.size(); ++i) ASSERT_EQ(out[i], 'x') << i;
    }
}

TEST_F(ScriptCelpVoiceTest, ZeroFilledLastFrameDecodesLikeItsPaddedForm) {
    CScriptFile shortVoice, padded;
    // shortVoice holds one frame plus 5 bytes. padded holds two full frames whose bytes from 23 on
    // are zeroed, so both share the same first 23 bytes. 480 samples ask for two frames, 960
    // bytes.
    CelpVoice(shortVoice, 18 + 5, 480);
    CelpVoice(padded, 36, 480);
    std::fill(padded.m_voiceData.begin() + 23, padded.m_voiceData.end(), 0);
    std::vector<char> a(960), b(960);
    ASSERT_EQ(shortVoice.DecodeVoice(a.data(), 960), 960);
    ASSERT_EQ(padded.DecodeVoice(b.data(), 960), 960);
    EXPECT_EQ(a, b);
}
