/*
 * Tests MakeChannelCopy by building a short 16 kHz mono tone file, running it through every
 * channel with three seeds, and reading each result back to check its rate, channel count, byte
 * length and where the tone starts. A second test expects a missing file and a truncated header to
 * fail with a message. The first test skips itself when the shell cannot find both sox and ffmpeg.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"
#include "platform/wave/WaveFormat.h"
#include "tools/lipsync-train/ChannelCopy.h"

namespace lipsync::training {
namespace {

constexpr uint32_t kRate = 16000;

// 0.25 s of silence, 0.25 s of a 500 Hz tone, 0.25 s of silence: 16-bit mono.
std::vector<uint8_t> ToneFile() {
    std::vector<uint8_t> data;
    // 3 * 16000 / 4 = 12000 samples, 0.75 s in all; the tone is on for samples 4000 through 7999.
    for (uint32_t i = 0; i < 3 * kRate / 4; ++i) {
        const bool on = i >= kRate / 4 && i < kRate / 2;
        const auto v = static_cast<int16_t>(on ? 12000 * std::sin(2 * M_PI * 500.0 * i / kRate) : 0);
        // Each sample is stored little-endian, low byte first, as 16-bit PCM in a WAV file
        // expects.
        data.push_back(static_cast<uint8_t>(v & 0xff));
        data.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
    }
    return platform::wave::BuildWav(platform::wave::MakePcmFormat(kRate, 16, 1), data);
}

// The time of the first 5 ms window whose RMS is within 20 dB of the loudest window's.
double Onset(const platform::wave::WavData& wav) {
    // window = 16000 / 200 = 80 samples, 5 ms; n counts 16-bit mono samples from the byte count.
    const size_t window = wav.format.nSamplesPerSec / 200, n = wav.data.size() / 2;
    std::vector<double> rms;
    // A partial window at the end is dropped rather than measured.
    for (size_t start = 0; start + window <= n; start += window) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i) {
            const double v = static_cast<int16_t>(wav.data[2 * i] | (wav.data[2 * i + 1] << 8));
            sum += v * v;
        }
        rms.push_back(std::sqrt(sum / double(window)));
    }
    double loudest = 0;
    for (double r : rms) loudest = std::max(loudest, r);
    // A tenth of the loudest RMS is 20 dB below it; window k starts at k * window samples, so k =
    // 50 gives 50 * 80 / 16000 = 0.25 s. When every window is silent, loudest is 0 and the first
    // window matches; -1 comes only when there is no full window.
    for (size_t k = 0; k < rms.size(); ++k)
        if (rms[k] >= loudest / 10) return double(k * window) / wav.format.nSamplesPerSec;
    return -1;
}

TEST(ChannelCopy, EveryChannelKeepsRateLengthAndTiming) {
    if (std::system("command -v sox >/dev/null && command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "sox or ffmpeg missing";
    platform::io::PrivateTempDir dir;
    std::string error;
    ASSERT_TRUE(dir.Create("channel-copy-test", {}, &error)) << error;
    const std::string in = dir.path() + "/tone.wav";
    ASSERT_TRUE(platform::io::WriteFileAtomically(in, ToneFile(), &error)) << error;
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<Channel>(c);
        // Three seeds per channel, so any randomness in a channel must still keep rate, length and
        // timing.
        for (uint64_t seed : {1u, 2u, 3u}) {
            const std::string out = dir.path() + "/" + ChannelName(channel) + ".wav";
            ASSERT_TRUE(MakeChannelCopy(channel, in, out, seed, dir.path(), &error)) << ChannelName(channel) << ": " << error;
            platform::wave::WavData wav;
            ASSERT_TRUE(platform::wave::ReadWavFile(out, wav, &error)) << error;
            EXPECT_EQ(wav.format.nSamplesPerSec, kRate) << ChannelName(channel);
            EXPECT_EQ(wav.format.nChannels, 1) << ChannelName(channel);
            // 12000 samples of two bytes each: 24000 bytes, the input's length unchanged.
            EXPECT_EQ(wav.data.size(), 2u * 3 * kRate / 4) << ChannelName(channel);
            // A delay of the codec would move every label: the tone must start where it did.
            EXPECT_NEAR(Onset(wav), 0.25, 0.011) << ChannelName(channel) << " seed " << seed;
        }
    }
}

TEST(ChannelCopy, MissingOrBadInputIsAnError) {
    platform::io::PrivateTempDir dir;
    std::string error;
    ASSERT_TRUE(dir.Create("channel-copy-test", {}, &error)) << error;
    // A file that does not exist must fail and leave a message.
    EXPECT_FALSE(MakeChannelCopy(Channel::Gsm, dir.path() + "/none.wav", dir.path() + "/out.wav", 1, dir.path(), &error));
    EXPECT_FALSE(error.empty());
    const std::string bad = dir.path() + "/bad.wav";
    // Six bytes that begin like a RIFF header but stop short of a readable WAV.
    ASSERT_TRUE(platform::io::WriteFileAtomically(bad, std::vector<uint8_t>{'R', 'I', 'F', 'F', 1, 2}, &error));
    // Cleared so the next check sees only the second call's message.
    error.clear();
    EXPECT_FALSE(MakeChannelCopy(Channel::Telephone, bad, dir.path() + "/out.wav", 1, dir.path(), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace lipsync::training
