/*
 * Tests ResampleTo8kMono, which is called twice: with a null output it returns the byte count to
 * reserve, and with a buffer it returns the bytes written. The cases show an output that starts
 * with one zero sample. Each later sample is the mean, truncated toward zero, of the input values
 * falling in its slot, with channels averaged and 8-bit input scaled to the 16-bit range. A
 * refused source gives 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "scriptfile/Resample.h"
#include "ScriptTestUtil.h"

namespace {
// The output is filled with 0x5555, so a slot left unwritten cannot pass for a computed zero or
// mean.
std::vector<short> resample(const WAVEFORMATEX& f, const std::vector<uint8_t>& in, int& bytes) {
    const int query = ResampleTo8kMono(&f, reinterpret_cast<const char*>(in.data()), static_cast<unsigned>(in.size()), nullptr);
    std::vector<short> out(static_cast<size_t>(query) / 2, 0x5555);
    bytes = ResampleTo8kMono(&f, reinterpret_cast<const char*>(in.data()), static_cast<unsigned>(in.size()), out.data());
    return out;
}
}  // namespace

TEST(Resample, OneSecondOf16kMono) {
    std::vector<uint8_t> in(32000);
    for (int i = 0; i < 16000; ++i) {
        // Values between -10000 and 10000 that change from sample to sample, so the means of
        // neighbouring pairs differ.
        const int16_t v = static_cast<int16_t>((i * 37) % 20001 - 10000);
        in[2 * i] = static_cast<uint8_t>(v);
        in[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    }
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(16000, 16, 1);
    // The query asks for 16002 bytes, two more than the 16000 written below.
    EXPECT_EQ(ResampleTo8kMono(&f, reinterpret_cast<const char*>(in.data()), 32000, nullptr), 16002);
    int bytes = 0;
    const auto out = resample(f, in, bytes);
    ASSERT_EQ(bytes, 16000);
    EXPECT_EQ(out[0], 0);
    for (int k = 1; k < 8000; ++k) {
        // For k = 1, samples 0 and 1 are -10000 and -9963, so out[1] must be -19963 / 2 = -9981.
        const int mean = (scripttest::Sample16(in, 2 * k - 2) + scripttest::Sample16(in, 2 * k - 1)) / 2;
        ASSERT_EQ(out[k], mean) << k;
    }
}

TEST(Resample, StereoIsAveragedOverBothChannels) {
    // 8000 Hz stereo: one slot per frame, holding the mean of left and right.
    std::vector<uint8_t> in;
    const int16_t frames[][2] = {{100, 300}, {-5, -6}, {1000, -1000}, {7, 8}};
    for (auto& fr : frames)
        for (int16_t v : fr) {
            in.push_back(static_cast<uint8_t>(v));
            in.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        }
    int bytes = 0;
    const auto out = resample(platform::wave::MakePcmFormat(8000, 16, 2), in, bytes);
    // Four frames give four slots, but the leading zero pushes the last frame {7, 8} out.
    EXPECT_EQ(bytes, 8);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 200);
    // (-5 + -6) / 2 = -5.5 becomes -5.
    EXPECT_EQ(out[2], -5);  // truncated toward zero
    EXPECT_EQ(out[3], 0);
}

TEST(Resample, EightBitFillsSlotsAtTheSameRate) {
    // One second of 11025 Hz audio gives about 8000 samples whatever the sample width.
    std::vector<uint8_t> in8(11025, 128 + 64);
    std::vector<uint8_t> in16(2 * 11025);
    for (int i = 0; i < 11025; ++i) {
        in16[2 * i] = 0;
        in16[2 * i + 1] = 64;  // 64 * 256
    }
    int bytes8 = 0, bytes16 = 0;
    const auto out8 = resample(platform::wave::MakePcmFormat(11025, 8, 1), in8, bytes8);
    const auto out16 = resample(platform::wave::MakePcmFormat(11025, 16, 1), in16, bytes16);
    EXPECT_EQ(bytes8, bytes16);
    EXPECT_NEAR(bytes8, 16000, 4);
    EXPECT_EQ(out8[1], 64 * 256);
    EXPECT_EQ(out8[bytes8 / 2 - 1], 64 * 256);
    EXPECT_EQ(out16[bytes16 / 2 - 1], 64 * 256);
}

TEST(Resample, Refusals) {
    const std::vector<uint8_t> in(100, 0);
    const char* d = reinterpret_cast<const char*>(in.data());
    const WAVEFORMATEX low = platform::wave::MakePcmFormat(7999, 16, 1);
    EXPECT_EQ(ResampleTo8kMono(&low, d, 100, nullptr), 0);
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(16000, 16, 1);
    short out[4] = {1, 1, 1, 1};
    EXPECT_EQ(ResampleTo8kMono(&f, d, 1, out), 0);  // less than one value
    EXPECT_EQ(ResampleTo8kMono(nullptr, d, 100, nullptr), 0);
    const WAVEFORMATEX wide = platform::wave::MakePcmFormat(16000, 24, 1);
    // 24-bit samples are refused even though 99 bytes hold a whole number of them.
    EXPECT_EQ(ResampleTo8kMono(&wide, d, 99, nullptr), 0);
}
