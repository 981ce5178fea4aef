/*
 * Checks AviReader against AVI files that the ffmpeg command line makes from a 2-second test
 * pattern at 10 frames per second with an 11025 Hz sine tone. It builds one file per video codec
 * and is skipped when ffmpeg is not installed.
 */
#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "platform/io/TempDir.h"
#include "platform/media/AviReader.h"
#include "platform/media/FourCC.h"

using namespace platform::media;

// Files made by ffmpeg: our reader finds the same streams and frame counts.
TEST(AviReaderFfmpeg, ReadsFilesMadeByFfmpeg) {
    if (!mediatest::HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvavif"));
    // compression is the biCompression the reader must report for the codec, 0 for raw BGR.
    struct Case { const char* codec; const char* extra; uint32_t compression; };
    const Case cases[] = {
        {"rawvideo", "-pix_fmt bgr24", 0},
        {"mjpeg", "-q:v 4", FourCC("MJPG")},
        {"mpeg4", "-g 5 -bf 0", FourCC("FMP4")},
    };
    for (const auto& c : cases) {
        std::string path = dir.file(std::string(c.codec) + ".avi");
        ASSERT_EQ(mediatest::Run("ffmpeg -v error -y -f lavfi -i testsrc=size=48x32:rate=10 -f lavfi -i "
                                 "sine=frequency=440:sample_rate=11025 -t 2 -c:v " + std::string(c.codec) + " " +
                                 c.extra + " -c:a pcm_s16le " + mediatest::Quote(path)),
                  0)
            << c.codec;
        AviReader r;
        std::string error;
        ASSERT_TRUE(r.Open(path, &error)) << c.codec << ": " << error;
        EXPECT_FALSE(r.Truncated());
        int v = r.FindStream(FourCC("vids")), a = r.FindStream(FourCC("auds"));
        ASSERT_GE(v, 0);
        ASSERT_GE(a, 0);
        const auto& vs = r.Streams()[size_t(v)];
        const auto& as = r.Streams()[size_t(a)];
        // 2 seconds at 10 frames per second give 20 video chunks.
        EXPECT_EQ(vs.chunks.size(), 20u) << c.codec;
        EXPECT_EQ(vs.bitmap.biWidth, 48);
        EXPECT_EQ(vs.bitmap.biCompression, c.compression) << c.codec;
        ASSERT_TRUE(as.hasWave);
        EXPECT_EQ(as.wave.nSamplesPerSec, 11025u);
        uint64_t audioBytes = 0;
        for (const auto& ch : as.chunks) audioBytes += ch.size;
        // 2 seconds of 16-bit mono at 11025 Hz make 2 * 11025 * 2 = 44100 bytes across all audio
        // chunks.
        EXPECT_EQ(audioBytes, 2u * 11025 * 2) << c.codec;
        if (std::string(c.codec) == "mpeg4") {
            // -g 5 with no B-frames puts key frames at 0, 5, 10 and 15 only.
            for (size_t i = 0; i < vs.chunks.size(); ++i) EXPECT_EQ(vs.chunks[i].keyFrame, i % 5 == 0) << i;
        }
        if (std::string(c.codec) == "rawvideo") {
            std::vector<uint8_t> frame;
            ASSERT_TRUE(r.ReadChunk(size_t(v), 0, frame));
            // A 48-pixel BGR row is 144 bytes, already a multiple of 4, so a raw frame is exactly
            // 48 * 32 * 3 = 4608 bytes.
            EXPECT_EQ(frame.size(), 48u * 32 * 3);
        }
    }
}
