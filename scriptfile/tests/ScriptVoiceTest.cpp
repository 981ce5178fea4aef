/*
 * Exercises CScriptFile voice handling through its public calls. It covers the wave format
 * reported for each codec and how quality and source rate choose the stored rate and bits per
 * code. It also covers progress reports, decoding into buffers of several sizes and the mono
 * down-mix of kept PCM. The remaining tests check that a voice survives Write then Read, that
 * refused encodings leave the script untouched, and that encoding from a reader matches encoding a
 * whole buffer. Tests that touch files use the ScriptDir temporary directory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scriptfile/DeltaDecoder.h"
#include "scriptfile/ScriptFile.h"
#include "ScriptTestUtil.h"

using namespace scripttest;

namespace {
// Passes the samples to EncodeVoice. When `percents` is given, every progress report is appended
// to it in order; otherwise an empty VoiceProgress is passed.
int encode(CScriptFile& s, const WAVEFORMATEX& f, const std::vector<uint8_t>& pcm, int quality, int keep = 0,
           std::vector<int>* percents = nullptr) {
    scriptfile::VoiceProgress progress;
    if (percents) progress = [percents](int p) { percents->push_back(p); };
    return s.EncodeVoice(&f, reinterpret_cast<const char*>(pcm.data()), static_cast<unsigned>(pcm.size()), quality,
                         keep, progress);
}
}  // namespace

class ScriptVoiceTest : public ScriptDir {};

// With no parameters set, codec 1 reports 22050 Hz mono 16-bit: block align 1 × 2 = 2 and bytes
// per second 22050 × 2 = 44100.
TEST_F(ScriptVoiceTest, EmptyCodec1VoiceIs22050Mono16) {
    CScriptFile s;
    s.m_voice.codec = 1;
    WAVEFORMATEX f;
    ASSERT_EQ(s.GetWaveFormat(&f), 1);
    EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f.nChannels, 1);
    EXPECT_EQ(f.nSamplesPerSec, 22050u);
    EXPECT_EQ(f.wBitsPerSample, 16);
    EXPECT_EQ(f.nBlockAlign, 2);
    EXPECT_EQ(f.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(f.cbSize, 18);
    // A null output or an unknown codec (3) gives 0; so does sizing the decode of a codec-3 voice.
    EXPECT_EQ(s.GetWaveFormat(nullptr), 0);
    s.m_voice.codec = 3;
    EXPECT_EQ(s.GetWaveFormat(&f), 0);
    EXPECT_EQ(s.DecodeVoice(nullptr, 0), 0);
}

// For codec 2 the rate comes from m_param: 8000 Hz × 16 bits / 8 = 16000 bytes per second.
TEST_F(ScriptVoiceTest, CelpFormatComesFromTheParameters) {
    CScriptFile s;
    s.m_voice.codec = 2;
    s.m_param.sampleRate = 8000;
    s.m_param.bitsPerCode = 18;
    s.m_param.bitsPerSample = 16;
    s.m_param.dataSize = 36;
    WAVEFORMATEX f;
    ASSERT_EQ(s.GetWaveFormat(&f), 1);
    EXPECT_EQ(f.nSamplesPerSec, 8000u);
    EXPECT_EQ(f.nAvgBytesPerSec, 16000u);
}

TEST_F(ScriptVoiceTest, QualityMapping) {
    struct Case {
        int sourceRate, quality, rate, bits;
    };
    // Quality 1 halves 44100 to 22050 with 4 bits, quality 2 quarters it to 11025 with 3 bits, and
    // quality 3 goes to 8000 with 3 bits. A source already at 8000 or 11025 keeps its rate.
    const Case cases[] = {
        {44100, 1, 22050, 4}, {44100, 2, 11025, 3}, {44100, 3, 8000, 3},
        {8000, 1, 8000, 4},   {8000, 2, 8000, 3},   {11025, 1, 11025, 4},
    };
    for (const auto& c : cases) {
        CScriptFile s;
        // A tenth of a second of tone, so sampleCount is about rate/10 and the length about 100
        // ms, each within one.
        const auto pcm = TonePcm(c.sourceRate, c.sourceRate / 10);
        ASSERT_EQ(encode(s, platform::wave::MakePcmFormat(c.sourceRate, 16, 1), pcm, c.quality), 1);
        EXPECT_EQ(s.m_voice.codec, 1);
        EXPECT_EQ(s.m_param.sampleRate, c.rate) << c.sourceRate << " q" << c.quality;
        EXPECT_EQ(s.m_param.bitsPerCode, c.bits);
        EXPECT_EQ(s.m_param.codeMode, 2);
        EXPECT_EQ(s.m_param.runLength, 1);
        EXPECT_NEAR(s.m_param.sampleCount, c.rate / 10, 1);
        EXPECT_EQ(s.m_voice.codec1Bytes, static_cast<uint32_t>(s.m_param.dataSize));
        EXPECT_EQ(s.m_voice.pcmFlag, 0);
        EXPECT_NEAR(s.VoiceLengthMs(), 100, 1);
    }
}

TEST_F(ScriptVoiceTest, ProgressPercentages) {
    CScriptFile s;
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(8000, 16, 1);
    std::vector<int> percents;
    ASSERT_EQ(encode(s, f, TonePcm(8000, 800), 3, 0, &percents), 1);
    // Empty input still succeeds but skips the 80 report and leaves no coded data.
    EXPECT_EQ(percents, (std::vector<int>{30, 80, 100}));
    percents.clear();
    ASSERT_EQ(encode(s, f, {}, 3, 0, &percents), 1);
    EXPECT_EQ(percents, (std::vector<int>{30, 100}));
    EXPECT_EQ(s.m_param.dataSize, 0);
    EXPECT_TRUE(s.m_voiceData.empty());
}

TEST_F(ScriptVoiceTest, DecodeGivesTheVoiceLength) {
    CScriptFile s;
    const auto pcm = TonePcm(22050, 22050);
    ASSERT_EQ(encode(s, platform::wave::MakePcmFormat(22050, 16, 1), pcm, 3), 1);
    // A null buffer asks for the decoded size: 2 bytes per sample. One second at 22050, encoded at
    // quality 3, gives about 8000 samples, or about 16000 bytes.
    const int size = s.DecodeVoice(nullptr, 0);
    EXPECT_EQ(size, 2 * s.m_param.sampleCount);
    EXPECT_NEAR(size, 2 * 8000, 2);
    std::vector<char> out(static_cast<size_t>(size) + 10);
    // A larger buffer returns the full size, a smaller one is filled and its size returned, and a
    // negative size gives 0.
    EXPECT_EQ(s.DecodeVoice(out.data(), static_cast<int>(out.size())), size);
    EXPECT_EQ(s.DecodeVoice(out.data(), 100), 100);
    EXPECT_EQ(s.DecodeVoice(out.data(), -5), 0);
}

TEST_F(ScriptVoiceTest, KeptPcmIsAMonoDownMix) {
    std::vector<uint8_t> stereo;
    // Left is i × 100 and right is -i × 50. Frame 10 averages to (1000 - 500) / 2 = 250, and 100
    // frames make 200 mono bytes.
    for (int i = 0; i < 100; ++i) {
        const int16_t l = static_cast<int16_t>(i * 100), r = static_cast<int16_t>(-i * 50);
        for (int16_t v : {l, r}) {
            stereo.push_back(static_cast<uint8_t>(v));
            stereo.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        }
    }
    CScriptFile s;
    ASSERT_EQ(encode(s, platform::wave::MakePcmFormat(11025, 16, 2), stereo, 1, 1), 1);
    EXPECT_EQ(s.m_voice.pcmFlag, 1);
    EXPECT_EQ(s.m_pcmHeader.byteCount, 200);
    EXPECT_EQ(s.m_pcmHeader.bitsPerSample, 16);
    EXPECT_EQ(s.m_pcmHeader.sampleRate, 11025);
    ASSERT_EQ(s.m_pcm.size(), 200u);
    EXPECT_EQ(Sample16(s.m_pcm, 10), (1000 - 500) / 2);

    WAVEFORMATEX f;
    // With PCM kept, both the format rate and the decoded bytes come from the kept PCM, not from
    // the coded voice.
    ASSERT_EQ(s.GetWaveFormat(&f), 1);
    EXPECT_EQ(f.nSamplesPerSec, 11025u);
    EXPECT_EQ(s.DecodeVoice(nullptr, 0), 200);
    std::vector<uint8_t> out(300);
    EXPECT_EQ(s.DecodeVoice(reinterpret_cast<char*>(out.data()), 300), 200);
    EXPECT_TRUE(std::equal(s.m_pcm.begin(), s.m_pcm.end(), out.begin()));

    // 8-bit stereo is averaged too.
    const std::vector<uint8_t> eight = {0, 255, 100, 200};
    ASSERT_EQ(encode(s, platform::wave::MakePcmFormat(8000, 8, 2), eight, 3, 1), 1);
    // Unsigned 8-bit pairs average with truncation: (0 + 255) / 2 = 127 and (100 + 200) / 2 = 150.
    EXPECT_EQ(s.m_pcm, (std::vector<uint8_t>{127, 150}));
}

TEST_F(ScriptVoiceTest, SpeechScriptWithPcmFlagKeepsItsVoice) {
    // A "PS3" written with the PCM flag set carries the PCM after the keys, which
    // readers skip; the voice must then come from the encoded data.
    CScriptFile s;
    FillScript(s, 2, true);
    ASSERT_EQ(s.Write(file("p.tps").c_str(), 0), 0);
    CScriptFile r;
    ASSERT_EQ(r.Read(file("p.tps").c_str()), 0);
    EXPECT_EQ(r.m_voice.pcmFlag, 1);
    // The flag is read back but no PCM is loaded, so decoding must use the codec-1 data encoded at
    // 8000 Hz.
    EXPECT_TRUE(r.m_pcm.empty());
    const int size = r.DecodeVoice(nullptr, 0);
    EXPECT_EQ(size, 2 * r.m_param.sampleCount);
    EXPECT_GT(size, 0);
    WAVEFORMATEX f;
    ASSERT_EQ(r.GetWaveFormat(&f), 1);
    EXPECT_EQ(f.nSamplesPerSec, 8000u);
    // Written again as a voice script it stays readable (no PCM block is promised).
    ASSERT_EQ(r.Write(file("q.tps").c_str(), 1), 0);
    CScriptFile q;
    EXPECT_EQ(q.Read(file("q.tps").c_str()), 0);
    EXPECT_EQ(q.m_voice.pcmFlag, 0);
}

TEST_F(ScriptVoiceTest, RefusedEncodingChangesNothing) {
    CScriptFile s;
    FillScript(s, 2, true);
    const auto voice = s.m_voiceData;
    const auto pcm = TonePcm(8000, 100);
    // Each call is refused: 24-bit samples, 3 channels, quality 0, null samples and a null format.
    EXPECT_EQ(encode(s, platform::wave::MakePcmFormat(8000, 24, 1), pcm, 3), 0);
    EXPECT_EQ(encode(s, platform::wave::MakePcmFormat(8000, 16, 3), pcm, 3), 0);
    EXPECT_EQ(encode(s, platform::wave::MakePcmFormat(8000, 16, 1), pcm, 0), 0);
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(8000, 16, 1);
    EXPECT_EQ(s.EncodeVoice(&f, nullptr, 10, 3, 0), 0);
    EXPECT_EQ(s.EncodeVoice(nullptr, reinterpret_cast<const char*>(pcm.data()), 10, 3, 0), 0);
    EXPECT_EQ(s.m_voiceData, voice);
    EXPECT_EQ(s.m_voice.pcmFlag, 1);
    EXPECT_FALSE(s.m_pcm.empty());
}

// A voice read as it is encoded becomes the voice the whole samples make; a read that fails
// part-way, or gives less than announced, leaves the script as it was.
TEST_F(ScriptVoiceTest, AVoiceReadPieceByPieceIsTheWholeVoice) {
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(44100, 16, 2);
    const auto mono = TonePcm(44100, 44100);
    std::vector<uint8_t> pcm;
    // Each mono sample is written to both channels, so the down-mix equals the mono tone.
    for (size_t i = 0; i < mono.size(); i += 2) pcm.insert(pcm.end(), {mono[i], mono[i + 1], mono[i], mono[i + 1]});
    // Reads of an odd size the first time, then the reader's pieces; `failAt` bytes in, -1.
    const auto reader = [&](size_t failAt, size_t end) {
        // `at` counts the bytes handed out. The first read is capped at 1332 bytes (333 stereo
        // frames); later reads fill the caller's piece up to `end`. Once `at` reaches `failAt`,
        // the reader returns -1.
        return [&pcm, failAt, end, at = size_t(0)](char* out, size_t max) mutable -> long {
            if (at >= failAt) return -1;
            const size_t n = std::min({max, end - at, at == 0 ? size_t(4 * 333) : max});
            std::memcpy(out, pcm.data() + at, n);
            at += n;
            return long(n);
        };
    };
    for (int quality = 1; quality <= 3; ++quality) {
        SCOPED_TRACE(quality);
        CScriptFile whole, read;
        ASSERT_EQ(encode(whole, f, pcm, quality), 1);
        // SIZE_MAX never fails, so the reader yields every announced byte. The result must match a
        // whole-buffer encode byte for byte, parameters included.
        ASSERT_EQ(read.EncodeVoiceFrom(&f, pcm.size(), quality, reader(SIZE_MAX, pcm.size())), 1);
        EXPECT_EQ(read.m_voiceData, whole.m_voiceData);
        EXPECT_EQ(std::memcmp(&read.m_param, &whole.m_param, sizeof read.m_param), 0);
        EXPECT_EQ(read.m_voice.codec, 1);
        EXPECT_EQ(read.m_voice.codec1Bytes, whole.m_voice.codec1Bytes);
    }
    CScriptFile s;
    FillScript(s, 2, true);
    const auto voice = s.m_voiceData;
    // These three are refused: a failure halfway through, 4 bytes fewer than announced, and
    // quality 4. After them the earlier voice and PCM flag must remain.
    EXPECT_EQ(s.EncodeVoiceFrom(&f, pcm.size(), 3, reader(pcm.size() / 2, pcm.size())), 0);
    EXPECT_EQ(s.EncodeVoiceFrom(&f, pcm.size(), 3, reader(SIZE_MAX, pcm.size() - 4)), 0);
    EXPECT_EQ(s.EncodeVoiceFrom(&f, pcm.size(), 4, reader(SIZE_MAX, pcm.size())), 0);  // CELP takes it whole
    EXPECT_EQ(s.m_voiceData, voice);
    EXPECT_EQ(s.m_voice.pcmFlag, 1);
}
