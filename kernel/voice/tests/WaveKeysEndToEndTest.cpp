// Wave and .vox voices through the job with the real lip-sync engine and the energy
// network's data folder: the mouth opens where the recording is loud.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "kernel/job/RenderJob.h"
#include "lipsync/PhonemeTable.h"
#include "lipsync/network/EnergyNetwork.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/vox/VoxToWave.h"
#include "platform/vox/tests/OkiTestEncoder.h"
#include "platform/wave/WavFile.h"

using namespace kernel;

namespace {

std::string SourceFile(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../../..") + "/" + relative;
}

// A mapping of three targets (width, height, tension): the open vowel, which the energy
// network gives for loud frames, opens the mouth; every other phoneme leaves it closed.
void WriteMouthMapping(const std::string& path) {
    std::ofstream ini(path);
    ini << "[PhonemeToSpeechTargetMapping]\nNumSpeechTargets=3\n";
    for (int32_t row = 0; row < lipsync::kPhonemeCount; ++row) {
        const std::string key = lipsync::PhonemeIniKey(row);
        ini << key << "=" << (key == "AA" ? "0.4, 0.9, 0.3" : "0, 0, 0") << "\n";
    }
}

struct WaveKeys : ::testing::Test {
    platform::io::PrivateTempDir dir;
    std::string data;
    std::unique_ptr<CRenderJob> job;

    void SetUp() override {
        ASSERT_TRUE(dir.Create("wavekeys-"));
        data = dir.file("OsculaData");
        std::string error;
        ASSERT_TRUE(lipsync::WriteEnergyDataFolder(data, 8, &error)) << error;
        WriteMouthMapping(data + "/WimboMapping.ini");
        JobServices services;
        services.lipSync = MakeEngineLipSyncKeys(MakeMurmexEngine(), data);
        job = std::make_unique<CRenderJob>(7, std::move(services));
        job->InitPlayer();
        ASSERT_TRUE(job->HasTempFolder());
    }

    // Loud stretches of a wave file: for every 10 ms, whether the RMS level lies above 1/20
    // of the file's loudest 10 ms.
    static std::vector<bool> LoudTens(const std::string& path) {
        platform::wave::WavData wav;
        EXPECT_TRUE(platform::wave::ReadWavFile(path, wav));
        const auto& f = wav.format;
        const size_t width = f.wBitsPerSample / 8, per10 = f.nSamplesPerSec / 100;
        const size_t n = wav.data.size() / width;
        std::vector<double> rms;
        for (size_t at = 0; at + per10 <= n; at += per10) {
            double sum = 0;
            for (size_t i = at; i < at + per10; ++i) {
                const double s = width == 1 ? (double(wav.data[i]) - 128) * 256
                                            : double(int16_t(uint16_t(wav.data[2 * i] | wav.data[2 * i + 1] << 8)));
                sum += s * s;
            }
            rms.push_back(std::sqrt(sum / double(per10)));
        }
        const double top = *std::max_element(rms.begin(), rms.end());
        std::vector<bool> loud;
        for (double r : rms) loud.push_back(r > top / 20);
        return loud;
    }

    // Open keys lie within 200 ms of a loud stretch, and there are several; the keys of
    // the quiet lead-in (the first 200 ms) are closed.
    void ExpectOpenOnVoiced(const std::vector<bool>& loud, int32_t leadMs) {
        const KeyTable& keys = job->Keys();
        ASSERT_GT(keys.Count(), 4u);
        int open = 0;
        for (const VisualKey& k : keys.Keys()) {
            const int32_t t = k.time - leadMs;
            if (t < 200) {
                EXPECT_LT(k.mouthHeight, 64) << "key at " << k.time << " ms in the lead-in";
            }
            if (k.mouthHeight < 128) continue;
            ++open;
            bool near = false;
            for (int32_t d = -200; d <= 200 && !near; d += 10) {
                const int32_t i = (t + d) / 10;
                near = i >= 0 && size_t(i) < loud.size() && loud[size_t(i)];
            }
            EXPECT_TRUE(near) << "open key at " << k.time << " ms";
        }
        EXPECT_GE(open, 2);
    }
};

}  // namespace

TEST_F(WaveKeys, SpokenWaveOpensTheMouthOnVoicedStretches) {
    const std::string speech = SourceFile("lipsync/api/tests/data/speech.wav");
    ASSERT_EQ(1, job->LoadWav(speech.c_str()));
    const JobVoice& v = job->Voice();
    EXPECT_EQ(16, v.format.wBitsPerSample);
    // Keys fit inside the voice.
    EXPECT_GE(job->Keys()[0].time, 0);
    EXPECT_LE(job->Keys()[job->Keys().Count() - 1].time, int32_t(v.durationMs) + 1);
    ExpectOpenOnVoiced(LoudTens(speech), 0);
}

TEST_F(WaveKeys, WithoutTheMappingFileTheAnalysisFailsAndTheVoiceStays) {
    std::filesystem::remove(data + "/WimboMapping.ini");
    EXPECT_EQ(0, job->LoadWav(SourceFile("lipsync/api/tests/data/speech.wav").c_str()));
    EXPECT_TRUE(job->Voice().HasPcm());
    EXPECT_EQ(0u, job->Keys().Count());
}

TEST_F(WaveKeys, VoxVoiceLoadsThroughAWaveThatIsDeletedAfterwards) {
    // The speech at 6000 Hz in 12 bits, encoded as a .vox file.
    platform::wave::WavData wav;
    ASSERT_TRUE(platform::wave::ReadWavFile(SourceFile("lipsync/api/tests/data/speech.wav"), wav));
    ASSERT_EQ(16, wav.format.wBitsPerSample);
    std::vector<int16_t> s16(wav.data.size() / 2);
    for (size_t i = 0; i < s16.size(); ++i) s16[i] = int16_t(uint16_t(wav.data[2 * i] | wav.data[2 * i + 1] << 8));
    const std::vector<int16_t> at6k = platform::vox::ResampleLinear(s16, wav.format.nSamplesPerSec, 6000);
    std::vector<int32_t> s12;
    for (int16_t s : at6k) s12.push_back(s / 16);
    platform::vox::testing::OkiTestEncoder encoder;
    const std::string vox = dir.file("speech.vox");
    ASSERT_TRUE(platform::io::WriteFileAtomically(vox, encoder.EncodeAll(s12)));

    const std::string intermediate = job->TempFolder() + "$w7.wav";
    ASSERT_EQ(1, job->LoadVox(vox.c_str()));
    EXPECT_FALSE(std::filesystem::exists(intermediate));
    // The voice is the 8000 Hz wave, folded to 16 bits.
    EXPECT_EQ(8000u, job->Voice().format.nSamplesPerSec);
    EXPECT_EQ(16, job->Voice().format.wBitsPerSample);
    EXPECT_NEAR(double(s16.size()) * 1000 / wav.format.nSamplesPerSec, job->Voice().durationMs, 20);
    // Loud stretches of the same speech at 8000 Hz, as the converter makes it.
    const std::string wave8k = dir.file("speech8k.wav");
    ASSERT_TRUE(platform::vox::ConvertVoxToWave(vox, wave8k));
    ExpectOpenOnVoiced(LoudTens(wave8k), 0);

    // An empty and a missing file fail before anything is loaded: the voice and keys stay.
    // A cut-off file (a few ms: too short for the analysis) loads its voice without keys.
    // No intermediate wave is left behind.
    const std::string empty = dir.file("empty.vox"), cut = dir.file("cut.vox");
    ASSERT_TRUE(platform::io::WriteFileAtomically(empty, std::vector<uint8_t>{}));
    std::vector<uint8_t> head(40);
    {
        std::ifstream in(vox, std::ios::binary);
        in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    }
    ASSERT_TRUE(platform::io::WriteFileAtomically(cut, head));
    const size_t keys = job->Keys().Count();
    for (const std::string& path : {empty, dir.file("none.vox")}) {
        EXPECT_EQ(0, job->LoadVox(path.c_str())) << path;
        EXPECT_FALSE(std::filesystem::exists(intermediate)) << path;
        EXPECT_EQ(keys, job->Keys().Count()) << path;
    }
    EXPECT_EQ(0, job->LoadVox(cut.c_str()));
    EXPECT_FALSE(std::filesystem::exists(intermediate));
    EXPECT_EQ(0u, job->Keys().Count());
    EXPECT_EQ(214u, job->Voice().pcm.size()) << "80 samples at 6000 Hz, 107 at 8000 Hz, 16 bits";
}
