// The compressed AVI video codecs, through FFmpeg's libavcodec and libswscale.
#include <algorithm>

#include "platform/media/FourCC.h"
#include "platform/media/VideoCodec.h"
#include "platform/media/Yuv420.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace platform::media {

namespace {

// av_strerror writes the message for an FFmpeg error code into the zeroed buffer, which the
// returned string copies.
std::string avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Turns bottom-up 24-bit DIB frames into MJPEG or MPEG-4 packets, one per frame. Only Create
// builds it and runs init, and Encode is valid only after init has succeeded. The destructor frees
// the FFmpeg objects, also after a partial init.
class FfmpegVideoEncoder final : public VideoEncoder {
public:
    ~FfmpegVideoEncoder() override {
        sws_freeContext(sws_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&ctx_);
    }

    // MJPEG takes full-range 4:2:0 frames converted by DibToYuv420Full and leaves sws_ null.
    // MPEG-4 takes studio-range frames through swscale, and Encode picks its path by whether sws_
    // is set.
    bool init(const VideoEncoderSettings& s, std::string& error) {
        settings_ = s;
        AVCodecID id = s.codec == VideoCodec::Mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4;
        const AVCodec* codec = avcodec_find_encoder(id);
        if (!codec) {
            error = "the video encoder is not available";
            return false;
        }
        ctx_ = avcodec_alloc_context3(codec);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!ctx_ || !frame_ || !packet_) {
            error = "out of memory";
            return false;
        }
        // JPEG frames use the full range of the samples, MPEG-4 the studio range.
        bool fullRange = s.codec == VideoCodec::Mjpeg;
        AVPixelFormat pix = AV_PIX_FMT_YUV420P;
        ctx_->color_range = fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
        ctx_->width = s.width;
        ctx_->height = s.height;
        ctx_->pix_fmt = pix;
        // The time base is the inverse of the frame rate, so the pts counter in encodeFrame steps
        // one frame each; rate 15 and scale 1 give 1/15.
        ctx_->time_base = AVRational{static_cast<int>(s.scale), static_cast<int>(s.rate)};
        ctx_->framerate = AVRational{static_cast<int>(s.rate), static_cast<int>(s.scale)};
        ctx_->max_b_frames = 0;  // one packet per frame, in order
        ctx_->thread_count = 1;
        ctx_->codec_tag = HandlerOf(s.codec);
        if (s.keyFrameEvery > 0) ctx_->gop_size = static_cast<int>(std::min<uint32_t>(s.keyFrameEvery, 600));
        // A byte rate drives only MPEG-4; MJPEG, or MPEG-4 with no rate, gets a fixed quantiser.
        if (s.bytesPerSecond > 0 && s.codec == VideoCodec::Mpeg4) {
            ctx_->bit_rate = int64_t{s.bytesPerSecond} * 8;
        } else {
            // Quality 0 .. 10000 onto the codec's quantiser 31 .. 2 (default: 3, fine).
            int q = s.quality < 0 ? 3 : 2 + (10000 - std::min(s.quality, 10000)) * 29 / 10000;
            // Quality 10000 gives q 2, quality 0 gives 31, and quality 5000 gives 2 + 145000 /
            // 10000 = 16. A negative quality takes 3. FF_QP2LAMBDA scales q into the lambda units
            // that global_quality reads under QSCALE.
            ctx_->flags |= AV_CODEC_FLAG_QSCALE;
            ctx_->global_quality = q * FF_QP2LAMBDA;
        }
        int rc = avcodec_open2(ctx_, codec, nullptr);
        if (rc < 0) {
            error = "cannot open the video encoder: " + avError(rc);
            return false;
        }
        frame_->format = pix;
        frame_->color_range = ctx_->color_range;
        frame_->width = s.width;
        frame_->height = s.height;
        // The frame buffer takes the size, format and range of the opened context, and it is
        // reused for every frame.
        if ((rc = av_frame_get_buffer(frame_, 0)) < 0) {
            error = "out of memory: " + avError(rc);
            return false;
        }
        // Full-range frames are converted here, straight from the JFIF equations. For the
        // studio range swscale's accurate rounding is kept (its fast BGR24 to YUV 4:2:0
        // path rounds more coarsely).
        if (fullRange) return true;
        sws_ = sws_alloc_context();
        // The source is full-range BGR24 and the destination the codec's 4:2:0 at the same size;
        // dst_range comes out 0 on this path, the studio range.
        bool set = sws_ && av_opt_set_int(sws_, "srcw", s.width, 0) >= 0 && av_opt_set_int(sws_, "srch", s.height, 0) >= 0 &&
                   av_opt_set_int(sws_, "src_format", AV_PIX_FMT_BGR24, 0) >= 0 &&
                   av_opt_set_int(sws_, "dstw", s.width, 0) >= 0 && av_opt_set_int(sws_, "dsth", s.height, 0) >= 0 &&
                   av_opt_set_int(sws_, "dst_format", pix, 0) >= 0 &&
                   av_opt_set_int(sws_, "sws_flags", SWS_BICUBIC | SWS_ACCURATE_RND, 0) >= 0 &&
                   av_opt_set_int(sws_, "src_range", 1, 0) >= 0 &&
                   av_opt_set_int(sws_, "dst_range", fullRange ? 1 : 0, 0) >= 0;
        if (!set || sws_init_context(sws_, nullptr, nullptr) < 0) {
            error = "cannot convert the frames for the video encoder";
            return false;
        }
        return true;
    }

    // The stride is checked against 3 bytes a pixel and the span against stride times height
    // before anything is read. The frame is then made writable, because the encoder may still
    // refer to the buffers it was last sent.
    bool Encode(std::span<const uint8_t> dib, uint32_t stride, std::vector<uint8_t>& packet, bool& keyFrame,
                std::string* error) override {
        auto fail = [&](const std::string& why) {
            if (error) *error = why;
            return false;
        };
        uint64_t need = uint64_t{stride} * static_cast<uint64_t>(settings_.height);
        if (stride < static_cast<uint64_t>(settings_.width) * 3 || dib.size() < need) return fail("frame too small");
        int rc = av_frame_make_writable(frame_);
        if (rc < 0) return fail("out of memory: " + avError(rc));
        if (!sws_) {
            Yuv420Planes planes;
            planes.y = frame_->data[0], planes.cb = frame_->data[1], planes.cr = frame_->data[2];
            planes.yStride = frame_->linesize[0], planes.cbStride = frame_->linesize[1], planes.crStride = frame_->linesize[2];
            DibToYuv420Full(dib.data(), stride, settings_.width, settings_.height, planes);
            return encodeFrame(packet, keyFrame, error);
        }
        // Bottom-up rows: start at the last row and step backwards.
        const uint8_t* src[1] = {dib.data() + size_t{stride} * static_cast<size_t>(settings_.height - 1)};
        // A negative stride makes swscale walk back from the last stored row. With height 2 and
        // stride 12, it starts 12 bytes in and then reads the row 12 bytes earlier, giving
        // top-down input without a copy.
        int srcStride[1] = {-static_cast<int>(stride)};
        sws_scale(sws_, src, srcStride, 0, settings_.height, frame_->data, frame_->linesize);
        return encodeFrame(packet, keyFrame, error);
    }

    // Both report the codec's four-character code, as stream handler and as biCompression.
    uint32_t Handler() const override { return HandlerOf(settings_.codec); }
    uint32_t Compression() const override { return HandlerOf(settings_.codec); }
    uint16_t BitCount() const override { return 24; }

private:
    // Sends one frame and demands its packet at once, so any negative result, including a packet
    // not yet ready, fails. The bytes are copied out and packet_ is unreferenced for reuse.
    bool encodeFrame(std::vector<uint8_t>& packet, bool& keyFrame, std::string* error) {
        auto fail = [&](const std::string& why) {
            if (error) *error = why;
            return false;
        };
        int rc;
        frame_->pts = pts_++;
        if ((rc = avcodec_send_frame(ctx_, frame_)) < 0) return fail("the video encoder refused a frame: " + avError(rc));
        rc = avcodec_receive_packet(ctx_, packet_);
        if (rc < 0) return fail("the video encoder gave no packet: " + avError(rc));
        packet.assign(packet_->data, packet_->data + packet_->size);
        // The key-frame mark comes from the encoder's packet flags, which the gop size set in init
        // governs.
        keyFrame = (packet_->flags & AV_PKT_FLAG_KEY) != 0;
        av_packet_unref(packet_);
        return true;
    }

    VideoEncoderSettings settings_;
    AVCodecContext* ctx_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* sws_ = nullptr;
    int64_t pts_ = 0;
};

}  // namespace

// The uncompressed codec is refused, and sizes above 8192 or rates and scales of 0 or above a
// million are rejected before FFmpeg is used. These bounds keep the int casts in init in range. A
// failed init destroys its encoder on leaving the block, and its reason is passed on.
std::unique_ptr<VideoEncoder> VideoEncoder::Create(const VideoEncoderSettings& settings, std::string* error) {
    std::string why;
    if (settings.codec == VideoCodec::Dib) {
        why = "uncompressed frames need no encoder";
    } else if (settings.width <= 0 || settings.height <= 0 || settings.width > 8192 || settings.height > 8192) {
        why = "bad frame size for the video encoder";
    } else if (settings.rate == 0 || settings.scale == 0 || settings.rate > 1000000 || settings.scale > 1000000) {
        why = "bad frame rate for the video encoder";
    } else {
        auto enc = std::make_unique<FfmpegVideoEncoder>();
        if (enc->init(settings, why)) return enc;
    }
    if (error) *error = why;
    return nullptr;
}

}  // namespace platform::media
