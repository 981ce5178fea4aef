#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/vox/OkiAdpcm.h"
#include "platform/vox/VoxToWave.h"
#include "platform/vox/tests/OkiTestEncoder.h"
#include "platform/wave/WavFile.h"

using namespace platform::vox;
using platform::vox::testing::OkiTestEncoder;

namespace {

// A 300 Hz tone at 6000 Hz in 12-bit units.
std::vector<int32_t> Tone12(size_t count, double amplitude = 1500) {
    std::vector<int32_t> s(count);
    for (size_t i = 0; i < count; ++i) s[i] = int32_t(std::lround(amplitude * std::sin(2 * M_PI * 300 * double(i) / 6000)));
    return s;
}

struct VoxFiles : ::testing::Test {
    platform::io::PrivateTempDir dir;
    void SetUp() override { ASSERT_TRUE(dir.Create("vox-")); }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir.file(name);
        EXPECT_TRUE(platform::io::WriteFileAtomically(path, bytes));
        return path;
    }
};

}  // namespace

TEST(OkiAdpcm, DecodesWhatTheEncoderReconstructsHighNibbleFirst) {
    OkiTestEncoder enc;
    std::vector<int32_t> in = Tone12(600);
    in.push_back(2047), in.push_back(-2048), in.push_back(2047), in.push_back(0);  // hard edges
    const std::vector<uint8_t> vox = enc.EncodeAll(in);
    const std::vector<int16_t> out = DecodeOkiAdpcm(vox);
    ASSERT_EQ(in.size(), out.size());
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(enc.reconstructed[i] * 16, out[i]) << i;
    // After the first few milliseconds the tone is followed closely (its steepest slope is
    // a third of its amplitude per sample, which the coder meets a little late).
    double worst = 0, power = 0;
    for (size_t i = 60; i < 600; ++i) {
        const double e = in[i] - out[i] / 16.0;
        worst = std::max(worst, std::fabs(e)), power += e * e;
    }
    EXPECT_LT(worst, 120);
    EXPECT_LT(std::sqrt(power / 540), 40);
}

TEST(OkiAdpcm, StatesStayInRange) {
    // Long runs of the largest codes drive the predictor and the step index to their
    // limits; they must stop there.
    OkiAdpcmState s;
    for (int i = 0; i < 100; ++i) EXPECT_LE(DecodeOkiNibble(s, 0x7), 2047);
    EXPECT_EQ(2047, s.predictor);
    EXPECT_EQ(48, s.stepIndex);
    for (int i = 0; i < 100; ++i) EXPECT_GE(DecodeOkiNibble(s, 0xF), -2048);
    EXPECT_EQ(-2048, s.predictor);
    for (int i = 0; i < 100; ++i) DecodeOkiNibble(s, 0x0);
    EXPECT_EQ(0, s.stepIndex);
    // Code 0 at step 16 adds 16 / 8.
    OkiAdpcmState z;
    EXPECT_EQ(2, DecodeOkiNibble(z, 0x0));
    EXPECT_EQ(0, DecodeOkiNibble(z, 0x8)) << "the step stays at 16: 2 - 2";
}

TEST(VoxResample, SixToEightKilohertzByLinearInterpolation) {
    const std::vector<int16_t> in = {0, 400, 800};
    EXPECT_EQ((std::vector<int16_t>{0, 300, 600, 800}), ResampleLinear(in, 6000, 8000));
    EXPECT_EQ(1u, ResampleLinear(std::vector<int16_t>{5}, 6000, 8000).size());
    EXPECT_TRUE(ResampleLinear({}, 6000, 8000).empty());
    EXPECT_EQ(8000u, ResampleLinear(std::vector<int16_t>(6000), 6000, 8000).size());
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 127, 128, 129, 255, 255}),
              ToPcm8(std::vector<int16_t>{-32768, -32700, -129, 0, 128, 32639, 32767}));
}

TEST_F(VoxFiles, AnEncodedToneBecomesTheExpectedEightKilohertzWave) {
    OkiTestEncoder enc;
    const std::vector<int32_t> tone = Tone12(6000);  // one second
    const std::string vox = Write("tone.vox", enc.EncodeAll(tone));
    std::string error;
    ASSERT_TRUE(ConvertVoxToWave(vox, dir.file("tone.wav"), &error)) << error;
    platform::wave::WavData wav;
    ASSERT_TRUE(platform::wave::ReadWavFile(dir.file("tone.wav"), wav, &error)) << error;
    EXPECT_EQ(1, wav.format.wFormatTag);
    EXPECT_EQ(1, wav.format.nChannels);
    EXPECT_EQ(8, wav.format.wBitsPerSample);
    EXPECT_EQ(8000u, wav.format.nSamplesPerSec);
    ASSERT_EQ(8000u, wav.data.size());
    // The same tone made directly at 8000 Hz, 8 bits: within a few levels once the
    // decoder has adapted (20 ms).
    int worst = 0;
    for (size_t i = 160; i < wav.data.size(); ++i) {
        const double expected = 128 + 1500.0 * 16 / 256 * std::sin(2 * M_PI * 300 * double(i) / 8000);
        worst = std::max(worst, int(std::lround(std::fabs(wav.data[i] - expected))));
    }
    EXPECT_LE(worst, 4);
}

TEST_F(VoxFiles, EmptyMissingAndTinyFiles) {
    std::string error;
    EXPECT_FALSE(ConvertVoxToWave(Write("empty.vox", {}), dir.file("e.wav"), &error));
    EXPECT_NE(std::string::npos, error.find("no voice data"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("e.wav")));
    EXPECT_FALSE(ConvertVoxToWave(dir.file("none.vox"), dir.file("n.wav"), &error));
    EXPECT_FALSE(error.empty());
    // A cut-off file is still whole codes: one byte is two samples at 6000 Hz, three at 8000.
    ASSERT_TRUE(ConvertVoxToWave(Write("one.vox", {0x77}), dir.file("one.wav"), &error)) << error;
    platform::wave::WavData wav;
    ASSERT_TRUE(platform::wave::ReadWavFile(dir.file("one.wav"), wav, &error));
    EXPECT_EQ(3u, wav.data.size());
    // A wave that cannot be written (no such folder) fails and leaves nothing behind.
    EXPECT_FALSE(ConvertVoxToWave(dir.file("one.vox"), dir.file("no/such/x.wav"), &error));
}
