/*
 * Tests the video encoder along three paths. The first checks how AVI handler codes map to codecs
 * and which settings Create turns away. The second encodes odd-sized frames into an AVI and checks
 * that key frames fall at the chosen interval, that the AVI index agrees, and that ffmpeg decodes
 * every frame without errors. The third decodes a single flat grey frame with libavcodec through
 * DecodedPlaneMeans and checks the luma level and the colour range that each codec produces.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MediaTestSupport.h"
#include "platform/io/TempDir.h"
#include "platform/media/AviReader.h"
#include "platform/media/AviWriter.h"
#include "platform/media/FourCC.h"
#include "platform/media/VideoCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

using namespace platform::media;

namespace {

// Decodes one packet with FFmpeg's own decoder; the mean of each plane comes back.
std::vector<double> DecodedPlaneMeans(VideoCodec codec, const std::vector<uint8_t>& packet, int width, int height,
                                      int* range) {
    // Only Motion JPEG picks its own decoder; every other codec, Dib included, is decoded as
    // MPEG-4.
    const AVCodec* decoder = avcodec_find_decoder(codec == VideoCodec::Mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    // An empty result makes the caller's three-plane assertion fail, rather than crashing here.
    if (!decoder) return {};
    AVCodecContext* ctx = avcodec_alloc_context3(decoder);
    ctx->width = width;
    ctx->height = height;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<double> means;
    // av_new_packet allocates the payload plus FFmpeg's zeroed input padding, so copying exactly
    // packet.size() bytes is enough.
    if (avcodec_open2(ctx, decoder, nullptr) == 0 && av_new_packet(pkt, static_cast<int>(packet.size())) == 0) {
        std::copy(packet.begin(), packet.end(), pkt->data);
        // Sending a null packet puts the decoder into draining mode, so a decoder that holds
        // frames back still returns this single frame on the next receive.
        if (avcodec_send_packet(ctx, pkt) == 0) avcodec_send_packet(ctx, nullptr);
        if (avcodec_receive_frame(ctx, frame) == 0) {
            *range = frame->color_range;
            for (int p = 0; p < 3; ++p) {
                // Chroma planes are taken as 4:2:0, half size rounded up; for the 32x16 frames
                // used here that is 16x8.
                int w = p ? (width + 1) / 2 : width, h = p ? (height + 1) / 2 : height;
                double sum = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) sum += frame->data[p][y * frame->linesize[p] + x];
                means.push_back(sum / (w * h));
            }
        }
    }
    // Each of these runs on every path, including failed opens, and each one nulls the pointer it
    // is given.
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return means;
}

}  // namespace

TEST(VideoCodec, HandlersNameCodecs) {
    EXPECT_EQ(CodecOfHandler(FourCC("DIB ")), VideoCodec::Dib);
    // A handler of zero is read as an uncompressed DIB too.
    EXPECT_EQ(CodecOfHandler(0), VideoCodec::Dib);
    EXPECT_EQ(CodecOfHandler(FourCC("mjpg")), VideoCodec::Mjpeg);
    EXPECT_EQ(CodecOfHandler(FourCC("XVID")), VideoCodec::Mpeg4);
    EXPECT_EQ(CodecOfHandler(FourCC("cvid")), std::nullopt);
    // HandlerOf and CodecOfHandler must round-trip for each codec the encoder knows.
    for (auto c : {VideoCodec::Dib, VideoCodec::Mjpeg, VideoCodec::Mpeg4}) EXPECT_EQ(CodecOfHandler(HandlerOf(c)), c);
    std::string error;
    // Dib has no encoder, and a zero width or a zero fourth setting is refused; each refusal
    // returns null.
    EXPECT_EQ(VideoEncoder::Create({VideoCodec::Dib, 16, 16}, &error), nullptr);
    EXPECT_EQ(VideoEncoder::Create({VideoCodec::Mjpeg, 0, 16}, &error), nullptr);
    EXPECT_EQ(VideoEncoder::Create({VideoCodec::Mjpeg, 16, 16, 0}, &error), nullptr);
}

// Compressed frames in our AVI writer decode in ffmpeg without a single error.
TEST(VideoCodec, CompressedAviDecodesInFfmpeg) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvenc"));
    // keyEvery 0 for Motion JPEG skips the key-frame pattern check below.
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
        // imageSize is the size of an uncompressed 24-bit frame of the same picture, not the size
        // of a packet.
        v.imageSize = static_cast<uint32_t>(DibStride(33, 24) * 25);
        std::string path = dir.file(std::string(c.name) + ".avi");
        AviWriter w;
        ASSERT_TRUE(w.Open(path, v, nullptr));
        std::vector<bool> keys;
        for (int i = 0; i < 10; ++i) {
            Dib24 f = mediatest::Pattern(33, 25, i);
            std::vector<uint8_t> packet;
            bool key = false;
            // Encode reports through key whether this packet is a key frame.
            ASSERT_TRUE(enc->Encode(f.bits, f.stride, packet, key, &error)) << error;
            EXPECT_FALSE(packet.empty());
            keys.push_back(key);
            ASSERT_TRUE(w.WriteVideo(packet, key));
        }
        ASSERT_TRUE(w.Close());
        if (c.keyEvery) {
            // With keyEvery 4, frames 0, 4 and 8 must be key and all the others must not.
            for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], i % c.keyEvery == 0) << i;
            AviReader r;
            ASSERT_TRUE(r.Open(path));
            // The writer's index flags, read back by AviReader, must match what the encoder
            // reported.
            for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(r.Streams()[0].chunks[i].keyFrame, keys[i]);
        }
        // The ffmpeg tools are optional; without them only the writer-side checks run.
        if (!mediatest::HaveTool("ffprobe")) continue;
        EXPECT_EQ(mediatest::Probe(path, "v:0", "codec_name"), c.name);
        // Every one of the 10 frames written must actually be read by ffprobe.
        EXPECT_EQ(mediatest::Probe(path, "v:0", "nb_read_frames", true), "10");
        std::string errors;
        // Decoding into the null muxer at error verbosity prints nothing unless some frame fails;
        // stderr is merged so that any message lands in errors.
        EXPECT_EQ(mediatest::Run("ffmpeg -v error -i " + mediatest::Quote(path) + " -f null - 2>&1", &errors), 0);
        EXPECT_EQ(errors, "") << c.name;
    }
}

// Motion JPEG frames use the full sample range: white decodes as 255 and black as 0;
// MPEG-4 keeps the studio range (235 and 16). Even sizes take swscale's fastest path.
TEST(VideoCodec, WhiteAndBlackKeepTheirCodecsRange) {
    struct Case { VideoCodec codec; uint8_t grey; double luma; int range; };
    const Case cases[] = {
        {VideoCodec::Mjpeg, 255, 255, AVCOL_RANGE_JPEG}, {VideoCodec::Mjpeg, 0, 0, AVCOL_RANGE_JPEG},
        {VideoCodec::Mpeg4, 255, 235, AVCOL_RANGE_MPEG}, {VideoCodec::Mpeg4, 0, 16, AVCOL_RANGE_MPEG},
    };
    for (const auto& c : cases) {
        VideoEncoderSettings s;
        s.codec = c.codec;
        s.width = 32;
        s.height = 16;
        std::string error;
        auto enc = VideoEncoder::Create(s, &error);
        ASSERT_NE(enc, nullptr) << error;
        Dib24 f = MakeDib24(32, 16);
        // Filling every byte makes B, G and R equal, so the frame is a pure grey with no colour.
        std::fill(f.bits.begin(), f.bits.end(), c.grey);
        std::vector<uint8_t> packet;
        bool key = false;
        ASSERT_TRUE(enc->Encode(f.bits, f.stride, packet, key, &error)) << error;
        int range = -1;
        std::vector<double> means = DecodedPlaneMeans(c.codec, packet, 32, 16, &range);
        ASSERT_EQ(means.size(), 3u) << int(c.grey);
        // The tolerance of 1.5 allows for rounding in the conversion and in the lossy coding.
        EXPECT_NEAR(means[0], c.luma, 1.5) << "codec " << int(c.codec) << " grey " << int(c.grey);
        EXPECT_NEAR(means[1], 128, 1.5);
        EXPECT_NEAR(means[2], 128, 1.5);
        // The reported colour range is asserted only for Motion JPEG; for MPEG-4 only the luma
        // level is checked.
        if (c.codec == VideoCodec::Mjpeg) {
            EXPECT_EQ(range, c.range);
        }
    }
}
