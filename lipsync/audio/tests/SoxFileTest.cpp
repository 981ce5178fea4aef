// Real files made by sox at test time load to the samples sox itself decodes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lipsync/audio/AudioFiles.h"
#include "lipsync/audio/TDigitalAudio.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

using namespace lipsync;

namespace {
// Each test works in a fresh private temporary directory, where sox writes the test files and then
// decodes them again as the reference the loader must match.
class SoxFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Where sox is absent, command -v returns nonzero and the tests are skipped rather than
        // failed.
        if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
        ASSERT_TRUE(dir.Create("lipsync-sox-"));
    }
    // Makes a file with sox; returns its path.
    std::string make(const std::string& name, const std::string& format, const std::string& synth) {
        std::string path = dir.file(name);
        // -n is sox's null input and synth generates the signal; the format options come before
        // the path, so they apply to the written file.
        std::string cmd = "sox -q -n " + format + " '" + path + "' synth " + synth;
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return path;
    }
    // The first channel as sox decodes it to signed 16-bit little-endian.
    std::vector<int16_t> firstChannel(const std::string& path, int channels) {
        std::string raw = path + ".raw";
        // Decodes to headerless signed 16-bit little-endian samples, interleaved when there are
        // several channels.
        std::string cmd = "sox -q '" + path + "' -t raw -e signed -b 16 -L '" + raw + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(platform::io::ReadFileBytes(raw, bytes));
        std::vector<int16_t> out;
        // Steps one frame (2 bytes per channel) at a time and keeps its first sample, low byte
        // first; the i + 1 < size check drops a trailing odd byte.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2 * channels)
            out.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        return out;
    }
    void expectSamples(const std::string& path, int channels, int bits, uint32_t rate) {
        TDigitalAudio audio(path.c_str());
        EXPECT_EQ(audio.GetBitsPerSample(), bits);
        EXPECT_EQ(audio.GetSampleRate(), rate);
        std::vector<int16_t> want = firstChannel(path, channels);
        // The loader's sample count must equal sox's frame count.
        ASSERT_EQ(audio.GetSampleCount(), want.size()) << path;
        for (size_t i = 0; i < want.size(); ++i) {
            // 8-bit values come back from sox scaled to 16 bits: v / 256 + 128 is the byte.
            double expected = bits == 16 ? want[i] : (want[i] / 256 + 128) - 127.5;
            // Exact comparison of doubles: the loader's values must be these very numbers.
            ASSERT_EQ(audio.Sample(static_cast<uint32_t>(i)), expected) << path << " sample " << i;
        }
    }
    platform::io::PrivateTempDir dir;
};
}  // namespace

TEST_F(SoxFiles, Wave) {
    expectSamples(make("mono16.wav", "-r 16000 -c 1 -b 16", "0.3 sine 440"), 1, 16, 16000);
    // 8-bit WAV data is written unsigned.
    expectSamples(make("mono8.wav", "-r 8000 -c 1 -b 8 -e unsigned", "0.3 sine 300"), 1, 8, 8000);
    expectSamples(make("stereo.wav", "-r 44100 -c 2 -b 16", "0.4 sine 440 sine 1000"), 2, 16, 44100);
    expectSamples(make("stereo8.wav", "-r 22050 -c 2 -b 8 -e unsigned", "0.2 sine 200 sine 900"), 2, 8, 22050);
}

TEST_F(SoxFiles, Aiff) {
    expectSamples(make("mono.aiff", "-r 22050 -c 1 -b 16", "0.3 sine 500"), 1, 16, 22050);
    expectSamples(make("stereo.aiff", "-r 44100 -c 2 -b 16", "0.2 sine 500 sine 700"), 2, 16, 44100);
    // 8-bit AIFF is written without an encoding option, yet is expected by the same formula as the
    // unsigned WAV.
    expectSamples(make("mono8.aiff", "-r 11025 -c 1 -b 8", "0.2 sine 330"), 1, 8, 11025);
    // AIFF-C is refused.
    std::string aifc = make("tone.aifc", "-r 16000 -c 1 -b 16", "0.1 sine 500");
    // The .aifc name makes sox write AIFF-C, which the type probe must report as unknown.
    EXPECT_EQ(getAudioFileType(aifc.c_str()), kAudioUnknown);
}

TEST_F(SoxFiles, Sphere) {
    expectSamples(make("tone.sph", "-r 16000 -c 1 -b 16", "0.3 sine 700"), 1, 16, 16000);
    // A SPHERE file at another rate declares it and is refused rather than misread, with the
    // field that declares it as the reason.
    const struct {
        const char* name;
        const char* format;
        const char* says;
    } refused[] = {
        {"tone8k.sph", "-r 8000 -c 1 -b 16", "declares a sample rate of 8000 Hz"},
        {"tone22k.sph", "-r 22050 -c 1 -b 16", "declares a sample rate of 22050 Hz"},
        {"stereo.sph", "-r 16000 -c 2 -b 16", "declares 2 channels"},
    };
    for (const auto& c : refused) {
        std::string path = make(c.name, c.format, "0.1 sine 700");
        AudioFileInfo info;
        // A refused file fails the info probe, and SphereHeaderRefusal returns the reason, naming
        // the header field.
        EXPECT_FALSE(getAudioFileInfo(path.c_str(), info)) << c.name;
        AudioSource source(path.c_str());
        const std::string why = SphereHeaderRefusal(source);
        // rfind from position 0 can match only at the start, so this checks that the reason begins
        // with the expected text.
        EXPECT_EQ(why.rfind(c.says, 0), 0u) << why;
    }
    AudioSource good(make("good.sph", "-r 16000 -c 1 -b 16", "0.1 sine 700").c_str());
    // An accepted header gives an empty reason.
    EXPECT_EQ(SphereHeaderRefusal(good), "");
}

TEST_F(SoxFiles, Resampled44100StereoKeepsItsLength) {
    std::string path = make("long.wav", "-r 44100 -c 2 -b 16", "1.0 sine 440 sine 1000");
    TDigitalAudio audio(path.c_str());
    const uint32_t n = audio.GetSampleCount();
    ASSERT_EQ(n, 44100u);
    ASSERT_TRUE(audio.ResampleForCore());
    EXPECT_EQ(audio.GetSampleRate(), 16000u);
    // 160/441 is 16000/44100 reduced, so 160 * 44100 / 441 + 1 = 16001 samples, the same count
    // rule as the resampler's.
    EXPECT_EQ(audio.GetSampleCount(), 160u * n / 441 + 1);
    // 16001 samples at 16 per ms last 1000.0625 ms, which is reported as 1001.
    EXPECT_EQ(audio.GetDurationMs(), 1001);  // 16001 samples
}
