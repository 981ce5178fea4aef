/*
 * Checks how a render job takes in a voice, either from wave files or from px0 scripts. Wave data
 * is folded into 16-bit mono, and unsupported wave formats are refused with an error. Key-table
 * capacity, millisecond-to-byte offsets and the visual count are also checked, as is the round
 * trip of keys, voice and text through a job and back into a script file. The helpers write every
 * fixture into the test framework's temp directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kernel/job/RenderJob.h"
#include "kernel/voice/VoiceSources.h"
#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"
#include "platform/wave/WavFile.h"

using namespace kernel;

namespace {

std::string Temp(const std::string& name) { return ::testing::TempDir() + "/" + name; }

std::string WriteWave(const std::string& name, uint32_t rate, uint16_t bits, uint16_t channels,
                      const std::vector<uint8_t>& data, int alignDelta = 0) {
    // alignDelta shifts nBlockAlign away from what MakePcmFormat set, so the "alignment" case can
    // write a header the loader has to refuse.
    WAVEFORMATEX f = platform::wave::MakePcmFormat(rate, bits, channels);
    f.nBlockAlign = static_cast<uint16_t>(f.nBlockAlign + alignDelta);
    const std::string path = Temp(name);
    EXPECT_TRUE(platform::io::WriteFileAtomically(path, platform::wave::BuildWav(f, data)));
    return path;
}

// Reads the i-th little-endian 16-bit sample of the voice; going through uint16_t and then int16_t
// restores the sign, so bytes 0xFF, 0xFF give -1.
int16_t Sample(const JobVoice& v, size_t i) { return int16_t(uint16_t(v.pcm[2 * i] | v.pcm[2 * i + 1] << 8)); }

// A px0 script with a codec-1 voice of `ms` milliseconds of a tone and the given keys.
std::string WriteVoiceScript(const std::string& name, const std::vector<TPSKEY>& keys, int ms = 500) {
    CScriptFile s;
    // At 8000 Hz there are 8 samples per millisecond at 2 bytes each, so the default 500 ms gives
    // 4000 samples in 8000 bytes.
    std::vector<uint8_t> pcm(size_t(8 * ms) * 2);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        const int16_t v = int16_t(8000 * std::sin(double(i) * 0.2));
        pcm[2 * i] = uint8_t(uint16_t(v)), pcm[2 * i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(8000, 16, 1);
    EXPECT_EQ(1, s.EncodeVoice(&f, reinterpret_cast<const char*>(pcm.data()), unsigned(pcm.size()), 3, 0));
    s.SetText("hello there", 11);
    TPSNODE node;
    // One node, which the round trip later checks through NodeListSize.
    node.time = 3;
    s.SetNodes(&node, 1);
    // The key count is set before the keys are copied into m_keys by index.
    s.SetKeyCount(int(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) s.m_keys[i] = keys[i];
    const std::string path = Temp(name);
    EXPECT_EQ(0, s.Write(path.c_str(), 1));
    return path;
}

}  // namespace

TEST(WaveVoice, StereoEightBitFoldsToSixteenBitMono) {
    // Stereo 8-bit frames take 2 bytes, so 9 bytes make 4 whole frames and 1 byte left over.
    const std::vector<uint8_t> data = {10, 250, 128, 128, 255, 0, 0, 1, 7};  // 4 frames + a partial one
    JobVoice v;
    KeyTable keys;
    // The pre-filled key shows that a wave load empties the key table.
    keys.Append(VisualKey{});
    std::string error;
    ASSERT_TRUE(LoadWaveVoice(WriteWave("st8.wav", 22050, 8, 2, data), v, keys, &error)) << error;
    EXPECT_EQ(0u, keys.Count());
    EXPECT_EQ(1, v.format.nChannels);
    EXPECT_EQ(16, v.format.wBitsPerSample);
    EXPECT_EQ(22050u, v.format.nSamplesPerSec);
    EXPECT_EQ(2, v.format.nBlockAlign);
    // 22050 frames per second times 2 bytes per mono 16-bit frame gives 44100.
    EXPECT_EQ(44100u, v.format.nAvgBytesPerSec);
    EXPECT_EQ(18, v.format.cbSize);
    ASSERT_EQ(8u, v.pcm.size()) << "the trailing partial frame is dropped";
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(((data[2 * i] - 128) + (data[2 * i + 1] - 128)) * 256 / 2, Sample(v, i)) << i;
    // 4 frames at 22050 Hz last about 0.181 ms.
    EXPECT_NEAR(4 * 1000.0 / 22050, v.durationMs, 1e-9);
}

TEST(WaveVoice, ThreeChannelsSixteenBitsAverage) {
    std::vector<uint8_t> data;
    platform::io::ByteWriter w;
    // There are two three-channel frames. The second sums to 90000, which is beyond int16_t, so
    // the average of 30000 is only right if the loader sums in a wider type.
    for (int16_t s : {-3, 1, 1, 30000, 30000, 30000}) w.i16(s);
    JobVoice v;
    KeyTable keys;
    ASSERT_TRUE(LoadWaveVoice(WriteWave("c3.wav", 8000, 16, 3, w.buffer()), v, keys));
    ASSERT_EQ(4u, v.pcm.size());
    EXPECT_EQ(-1 / 3, Sample(v, 0)) << "truncated toward zero";
    EXPECT_EQ(30000, Sample(v, 1));
}

TEST(WaveVoice, RefusedFormats) {
    const std::vector<uint8_t> two(4, 0);
    struct Case {
        const char* name;
        std::string path;
    };
    // The rates sit one step outside 8000..48000. The stereo 16-bit case needs 4 bytes per frame
    // but gets only 3, and "missing" is never written.
    const Case cases[] = {
        {"7999 Hz", WriteWave("r1.wav", 7999, 16, 1, two)},
        {"48001 Hz", WriteWave("r2.wav", 48001, 16, 1, two)},
        {"24 bits", WriteWave("r3.wav", 8000, 24, 1, std::vector<uint8_t>(6, 0))},
        {"9 channels", WriteWave("r4.wav", 8000, 8, 9, std::vector<uint8_t>(9, 0))},
        {"alignment", WriteWave("r5.wav", 8000, 16, 1, two, 2)},
        {"empty data", WriteWave("r6.wav", 8000, 16, 1, {})},
        {"only a partial block", WriteWave("r7.wav", 8000, 16, 2, std::vector<uint8_t>(3, 0))},
        {"missing", Temp("none.wav")},
    };
    for (const auto& c : cases) {
        JobVoice v;
        KeyTable keys;
        std::string error;
        EXPECT_FALSE(LoadWaveVoice(c.path, v, keys, &error)) << c.name;
        // A refused load leaves no PCM behind and always fills the error text.
        EXPECT_FALSE(v.HasPcm()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // Both rate limits themselves are accepted.
    for (uint32_t rate : {8000u, 48000u}) {
        JobVoice v;
        KeyTable keys;
        EXPECT_TRUE(LoadWaveVoice(WriteWave("ok.wav", rate, 16, 1, two), v, keys)) << rate;
    }
    // Not PCM.
    WAVEFORMATEX f = platform::wave::MakePcmFormat(8000, 16, 1);
    // Format tag 3 instead of PCM's 1, with the other fields left valid.
    f.wFormatTag = 3;
    ASSERT_TRUE(platform::io::WriteFileAtomically(Temp("float.wav"), platform::wave::BuildWav(f, two)));
    JobVoice v;
    KeyTable keys;
    EXPECT_FALSE(LoadWaveVoice(Temp("float.wav"), v, keys));
}

TEST(JobVoice, KeyTableAndByteOffsets) {
    KeyTable t;
    // Capacity grows in blocks of 256: 1 key gives 256, and 257 keys give 512.
    EXPECT_TRUE(t.EnsureKeys(1));
    EXPECT_EQ(256u, t.Capacity());
    EXPECT_TRUE(t.EnsureKeys(257));
    EXPECT_EQ(512u, t.Capacity());
    JobVoice v;
    // With no format set yet there is no byte rate, so any time maps to 0 bytes.
    EXPECT_EQ(0u, v.MsToBytes(100));
    v.format = platform::wave::MakePcmFormat(8000, 16, 1);
    // 16000 bytes at 16000 bytes per second make exactly 1000 ms.
    v.pcm.assign(16000, 0);
    v.RecomputeDuration();
    EXPECT_DOUBLE_EQ(1000, v.durationMs);
    EXPECT_EQ(8000u, v.MsToBytes(500));
    EXPECT_EQ(16u, v.MsToBytes(1.0625)) << "17 rounded down to even";
}

TEST(ScriptVoice, KeysAndVoiceLoadAndSaveBack) {
    TPSKEY a, b;
    // TPSKEY's expression and aux come back as VisualKey's expressionIndex and wordPosition.
    a.time = 0, a.mouthHeight = 40, a.mouthWidth = 150, a.mouthTension = 9, a.mouthPresent = 1;
    a.expression = 3, a.expressionLevel = 200, a.aux = 2, a.tensionFlag = 1;
    b.time = 480, b.closeMouth = 1, b.mouthPresent = 1;
    const std::string path = WriteVoiceScript("keys.tps", {a, b});

    CRenderJob job(3, JobServices{});
    // SaveTps returns 0 while the job holds no script.
    EXPECT_EQ(0, job.SaveTps(Temp("early.tps").c_str())) << "nothing loaded yet";
    ASSERT_EQ(1, job.LoadTps(path.c_str()));
    EXPECT_FALSE(job.IsTextScript());
    ASSERT_EQ(2u, job.Keys().Count());
    const VisualKey& k = job.Keys()[0];
    EXPECT_EQ(150, k.mouthWidth);
    EXPECT_EQ(40, k.mouthHeight);
    EXPECT_EQ(9, k.mouthTension);
    EXPECT_EQ(1, k.mouthPresent);
    EXPECT_EQ(3, k.expressionIndex);
    EXPECT_EQ(200, k.expressionLevel);
    EXPECT_EQ(2, k.wordPosition);
    EXPECT_EQ(1, k.tensionFlag);
    EXPECT_EQ(1, job.Keys()[1].closeMouth);
    EXPECT_EQ(16, job.Voice().format.wBitsPerSample);
    // Within 1 ms of the 500 ms the helper encoded.
    EXPECT_NEAR(500, job.Voice().durationMs, 1);
    EXPECT_EQ("hello there", job.Voice().text);

    const std::string saved = Temp("saved.tps");
    ASSERT_EQ(1, job.SaveTps(saved.c_str()));
    CScriptFile back;
    ASSERT_EQ(0, back.Read(saved.c_str()));
    ASSERT_EQ(2, back.m_keyCount);
    EXPECT_EQ(0, std::memcmp(&back.m_keys[0], &a, 22));
    EXPECT_EQ(1, back.m_keys[1].closeMouth);
    // Codec 1 and 8000 Hz are what WriteVoiceScript encoded.
    EXPECT_EQ(1, back.m_voice.codec);
    EXPECT_EQ(8000, back.m_param.sampleRate);
    EXPECT_EQ(1, back.NodeListSize());
    EXPECT_STREQ("hello there", back.Text());
}

TEST(ScriptVoice, FailedLoadsAndVisualCount) {
    CRenderJob job(4, JobServices{});
    // Both a missing file and 12 bytes of junk fail to load.
    EXPECT_EQ(0, job.LoadTps(Temp("none.tps").c_str()));
    const std::string junk = Temp("junk.tps");
    ASSERT_TRUE(platform::io::WriteFileAtomically(junk, std::vector<uint8_t>(12, 'x')));
    EXPECT_EQ(0, job.LoadTps(junk.c_str()));

    TPSKEY k;
    k.time = 4000;
    // voices as long as their keys: keys far past the voice are no part of the animation
    ASSERT_EQ(1, job.LoadTps(WriteVoiceScript("count.tps", {TPSKEY{}, k}, 4000).c_str()));
    EXPECT_EQ(0, job.GetVisualCount()) << "frame rate 0 before SetAnimation";
    ASSERT_EQ(1, job.SetAnimation(25, 16, 16, 256, 0));
    // 25 frames per second over the 4000 ms voice gives 100 visuals.
    EXPECT_EQ(100, job.GetVisualCount());
    job.SetFramesWritten(101);
    EXPECT_EQ(100, job.GetVisualCount()) << "101 files written, n = 100: n stays";
    k.time = 4040;
    ASSERT_EQ(1, job.LoadTps(WriteVoiceScript("count2.tps", {TPSKEY{}, k}, 4000).c_str()));
    // The last key at 4040 ms gives 4040 * 25 / 1000 = 101 visuals.
    EXPECT_EQ(101, job.GetVisualCount()) << "a load forgets the files written for the old source";
    job.SetFramesWritten(101);
    EXPECT_EQ(100, job.GetVisualCount()) << "n = 101 not below 101 files: 101 - 1";
    job.SetFramesWritten(1);
    EXPECT_EQ(1, job.GetVisualCount());
}
