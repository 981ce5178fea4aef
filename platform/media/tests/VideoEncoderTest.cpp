#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "platform/io/TempDir.h"
#include "platform/media/AviReader.h"
#include "platform/media/AviWriter.h"
#include "platform/media/FourCC.h"
#include "platform/media/VideoCodec.h"

using namespace platform::media;

TEST(VideoCodec, HandlersNameCodecs) {
    EXPECT_EQ(CodecOfHandler(FourCC("DIB ")), VideoCodec::Dib);
    EXPECT_EQ(CodecOfHandler(0), VideoCodec::Dib);
    EXPECT_EQ(CodecOfHandler(FourCC("mjpg")), VideoCodec::Mjpeg);
    EXPECT_EQ(CodecOfHandler(FourCC("XVID")), VideoCodec::Mpeg4);
    EXPECT_EQ(CodecOfHandler(FourCC("cvid")), std::nullopt);
    for (auto c : {VideoCodec::Dib, VideoCodec::Mjpeg, VideoCodec::Mpeg4}) EXPECT_EQ(CodecOfHandler(HandlerOf(c)), c);
    std::string error;
    EXPECT_EQ(VideoEncoder::Create({VideoCodec::Dib, 16, 16}, &error), nullptr);
    EXPECT_EQ(VideoEncoder::Create({VideoCodec::Mjpeg, 0, 16}, &error), nullptr);
    EXPECT_EQ(VideoEncoder::Create({VideoCodec::Mjpeg, 16, 16, 0}, &error), nullptr);
}

// Compressed frames in our AVI writer decode in ffmpeg without a single error.
TEST(VideoCodec, CompressedAviDecodesInFfmpeg) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvenc"));
    struct Case { VideoCodec codec; const char* name; uint32_t keyEvery; };
    for (auto c : {Case{VideoCodec::Mjpeg, "mjpeg", 0}, Case{VideoCodec::Mpeg4, "mpeg4", 4}}) {
        VideoEncoderSettings s;
        s.codec = c.codec;
        s.width = 33;  // odd sizes too
        s.height = 25;
        s.rate = 10;
        s.keyFrameEvery = c.keyEvery;
        std::string error;
        auto enc = VideoEncoder::Create(s, &error);
        ASSERT_NE(enc, nullptr) << error;
        AviVideoSetup v;
        v.width = s.width;
        v.height = s.height;
        v.rate = s.rate;
        v.handler = enc->Handler();
        v.compression = enc->Compression();
        v.imageSize = static_cast<uint32_t>(DibStride(33, 24) * 25);
        std::string path = dir.file(std::string(c.name) + ".avi");
        AviWriter w;
        ASSERT_TRUE(w.Open(path, v, nullptr));
        std::vector<bool> keys;
        for (int i = 0; i < 10; ++i) {
            Dib24 f = mediatest::Pattern(33, 25, i);
            std::vector<uint8_t> packet;
            bool key = false;
            ASSERT_TRUE(enc->Encode(f.bits, f.stride, packet, key, &error)) << error;
            EXPECT_FALSE(packet.empty());
            keys.push_back(key);
            ASSERT_TRUE(w.WriteVideo(packet, key));
        }
        ASSERT_TRUE(w.Close());
        if (c.keyEvery) {
            for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], i % c.keyEvery == 0) << i;
            AviReader r;
            ASSERT_TRUE(r.Open(path));
            for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(r.Streams()[0].chunks[i].keyFrame, keys[i]);
        }
        if (!mediatest::HaveTool("ffprobe")) continue;
        EXPECT_EQ(mediatest::Probe(path, "v:0", "codec_name"), c.name);
        EXPECT_EQ(mediatest::Probe(path, "v:0", "nb_read_frames", true), "10");
        std::string errors;
        EXPECT_EQ(mediatest::Run("ffmpeg -v error -i " + mediatest::Quote(path) + " -f null - 2>&1", &errors), 0);
        EXPECT_EQ(errors, "") << c.name;
    }
}
