// Movies of the other formats through FFmpeg: libavformat muxers, libavcodec encoders,
// libswscale for the pixel formats (libyuv for the common BGR to 4:2:0 step) and
// libswresample for the sound.
#include "platform/media/MovieWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <libyuv/convert.h>

#include "platform/io/TempName.h"

namespace platform::media {

namespace {

// av_strerror writes the message for a negative FFmpeg code into the zeroed buffer, and the string
// is taken from it up to its terminating zero.
std::string avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Sides an encoder takes: multiples of this.
int alignmentOf(const AVCodec* codec, AVPixelFormat format) {
    // The encoders named here take fixed multiples. Any other encoder takes the chroma subsampling
    // of its pixel format. For example, YUV420P has log2_chroma_w and log2_chroma_h of 1, giving
    // 2, and YUV444P gives 1. A format without a descriptor gives 1.
    const std::string name = codec->name;
    if (name == "rv10") return 16;
    if (name == "rv20" || name == "cinepak") return 4;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    int a = 1;
    if (d) a = std::max(1 << d->log2_chroma_w, 1 << d->log2_chroma_h);
    return a;
}

// The encoder's first listed pixel format is used. An encoder that lists none is given YUV420P.
AVPixelFormat pixelFormatOf(const AVCodec* codec) {
    if (codec->pix_fmts && codec->pix_fmts[0] != AV_PIX_FMT_NONE) return codec->pix_fmts[0];
    return AV_PIX_FMT_YUV420P;
}

// The source rate is kept when the encoder lists no rates or lists the source rate itself.
// Otherwise the smallest listed rate above the source is chosen, or the largest listed one if none
// is above. With the list 8000, 16000, 32000: a source of 22050 gives 32000, and a source of 48000
// also gives 32000.
int rateFor(const AVCodec* codec, int source) {
    if (std::string(codec->name) == "real_144") return 8000;
    const int* rates = codec->supported_samplerates;
    if (!rates || !rates[0]) return source;
    int best = 0, largest = 0;
    for (const int* r = rates; *r; ++r) {
        if (*r == source) return source;
        largest = std::max(largest, *r);
        if (*r > source && (best == 0 || *r < best)) best = *r;
    }
    return best ? best : largest;
}

// A positive `wanted` overrides the source's count. The loop stops at the layout with zero
// channels that ends the list. An exact match wins. Otherwise the choice is the largest mono or
// stereo count not above max(want, 1). For example, want 6 with layouts 1 and 2 gives 2, while
// want 1 with only a stereo layout gives that first layout's 2.
int channelsFor(const AVCodec* codec, int source, int wanted) {
    int want = wanted > 0 ? wanted : source;
    if (std::string(codec->name) == "real_144") return 1;
    const AVChannelLayout* layouts = codec->ch_layouts;
    if (!layouts || layouts[0].nb_channels == 0) return std::min(want, 2);
    int best = 0;
    for (const AVChannelLayout* l = layouts; l->nb_channels; ++l) {
        if (l->nb_channels == want) return want;
        if (l->nb_channels <= 2 && l->nb_channels > best && l->nb_channels <= std::max(want, 1)) best = l->nb_channels;
    }
    return best ? best : layouts[0].nb_channels;
}

// For most encoders a `wanted` of 0 passes through and leaves the bit rate to the encoder. wmav2
// gets at least 24000, with 32000 as its default. ac3 gets at least 32000; by default it gets
// 96000 per channel, so stereo gives 192000.
int64_t audioBitRateFor(const AVCodec* codec, int64_t wanted, int channels) {
    const std::string name = codec->name;
    if (name == "real_144") return 8000;
    if (name == "wmav2") return std::max<int64_t>(wanted ? wanted : 32000, 24000);
    if (name == "ac3") return wanted ? std::max<int64_t>(wanted, 32000) : 96000 * channels;
    return wanted;
}

// One encoder with its stream.
struct Encoder {
    const AVCodec* codec = nullptr;
    AVCodecContext* ctx = nullptr;
    AVStream* stream = nullptr;
    // Only the codec context is owned and freed here. The stream belongs to the format context,
    // which Job frees.
    ~Encoder() { avcodec_free_context(&ctx); }
};

// Holds everything for one movie write, from opening the muxer to the trailer. The source,
// settings, progress callback and cancel flag are the caller's and must outlive the job.
struct Job {
    MovieSource& source;
    const MovieSettings& settings;
    MovieWriter::Progress& progress;
    std::atomic<bool>& cancel;
    // The first failure's reason. fail() never overwrites it.
    std::string error;

    AVFormatContext* fmt = nullptr;
    Encoder video, audio;
    AVPacket* packet = nullptr;
    AVFrame* vframe = nullptr;
    AVFrame* aframe = nullptr;
    SwsContext* scaler = nullptr;   // source size to wanted size, when that is then padded
    SwsContext* converter = nullptr;  // BGR to the encoder's pixel format (and size)
    // Frames (of the encoder's size by now) that it takes as studio-range 4:2:0 (H.264,
    // MPEG-4, WMV, RealVideo) go through libyuv's vector code, which does in a fifth of the time what
    // libswscale's plain C code does here, with each chroma sample from its whole 2x2 block
    // rather than from one pixel of it.
    bool bgrToI420 = false;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    // `scaled` and `padded` are BGR24 work frames sized in openVideo and empty when unused.
    // `audioIn` holds raw source sound for one read.
    std::vector<uint8_t> scaled, padded, audioIn;
    int32_t wantW = 0, wantH = 0, padW = 0, padH = 0;
    // `framesDone` counts output frames written, `frames` is the source's frame count, and
    // `outFrames` is how many frames the movie gets at the output rate.
    int64_t framesDone = 0, frames = 0, outFrames = 0;
    uint32_t outRate = 1, outScale = 1, srcRate = 1, srcScale = 1;
    uint64_t audioRead = 0, audioTotal = 0;
    // Counted in samples at the encoder's rate, since the sound time base is 1/sample_rate.
    int64_t audioPts = 0;
    int lastPercent = -1;
    bool headerWritten = false;

    Job(MovieSource& s, const MovieSettings& st, MovieWriter::Progress& p, std::atomic<bool>& c)
        : source(s), settings(st), progress(p), cancel(c) {}
    // Closes the output file, if one was opened, before freeing the muxer context. It then frees
    // whichever per-job FFmpeg objects run got as far as allocating.
    ~Job() {
        if (fmt) {
            if (fmt->pb) avio_closep(&fmt->pb);
            avformat_free_context(fmt);
        }
        av_packet_free(&packet);
        av_frame_free(&vframe);
        av_frame_free(&aframe);
        sws_freeContext(scaler);
        sws_freeContext(converter);
        swr_free(&resampler);
        if (fifo) av_audio_fifo_free(fifo);
    }

    // Returns false so that callers can write `return fail(...)` and unwind. Later failures while
    // unwinding keep the first reason.
    bool fail(const std::string& why) {
        if (error.empty()) error = why;
        return false;
    }

    // Called after each packet: reports and polls the cancel flag.
    bool step() {
        if (cancel) return false;
        // Each side counts half, and a side with nothing to do counts as finished. For example,
        // video 0.5 and sound 0.2 give (0.7) * 50 = 35.
        double v = outFrames ? double(framesDone) / double(outFrames) : 1.0;
        double a = audioTotal ? double(audioRead) / double(audioTotal) : 1.0;
        // 100 only once the movie is complete.
        int percent = static_cast<int>((v + a) * 50.0);
        percent = std::clamp(percent, 0, 99);
        // A callback that returns false sets the shared cancel flag, which Write then reports as
        // "cancelled".
        if (progress && !progress(percent)) cancel = true;
        lastPercent = percent;
        return !cancel;
    }

    bool openVideo() {
        video.codec = avcodec_find_encoder_by_name(settings.videoCodec.c_str());
        if (!video.codec || video.codec->type != AVMEDIA_TYPE_VIDEO)
            return fail("no video encoder '" + settings.videoCodec + "' in this FFmpeg");
        // A rate from the settings comes with the settings' scale, and otherwise the source's pair
        // is used. For example, rate 30000 with scale 1001 gives 29.97 fps and a time base of
        // 1001/30000.
        const uint32_t rate = settings.rate ? settings.rate : source.Rate();
        const uint32_t scale = settings.rate ? std::max(settings.scale, 1u) : std::max(source.Scale(), 1u);
        if (rate == 0) return fail("no frame rate");
        wantW = settings.width > 0 ? settings.width : source.Width();
        wantH = settings.height > 0 ? settings.height : source.Height();
        AVPixelFormat pix = pixelFormatOf(video.codec);
        std::tie(padW, padH) = MovieWriter::PaddedSize(settings.videoCodec, wantW, wantH);
        AVCodecContext* c = video.ctx = avcodec_alloc_context3(video.codec);
        if (!c) return fail("out of memory");
        c->width = padW;
        c->height = padH;
        c->pix_fmt = pix;
        c->time_base = AVRational{static_cast<int>(scale), static_cast<int>(rate)};
        c->framerate = AVRational{static_cast<int>(rate), static_cast<int>(scale)};
        c->sample_aspect_ratio = AVRational{1, 1};
        // The default key-frame distance is ten seconds in whole frames per second: 30000/1001
        // gives 29, so 290. It is at least 1 when the rate is below one frame per second.
        c->gop_size = settings.keyFrameEvery > 0 ? settings.keyFrameEvery
                                                 : static_cast<int>(std::max<uint32_t>(1, rate / scale * 10));
        outRate = rate;
        outScale = scale;
        if (pix == AV_PIX_FMT_YUVJ420P || pix == AV_PIX_FMT_YUVJ422P || pix == AV_PIX_FMT_YUVJ444P)
            c->color_range = AVCOL_RANGE_JPEG;
        // With a bit rate, the quality acts only as the lowest quantizer. Without one, the quality
        // becomes a fixed quantizer through global_quality. Both are clamped to 1..31.
        if (settings.videoBitRate > 0) {
            c->bit_rate = settings.videoBitRate;
            if (settings.videoQuality > 0) c->qmin = std::clamp(settings.videoQuality, 1, 31);
        } else if (settings.videoQuality > 0) {
            c->flags |= AV_CODEC_FLAG_QSCALE;
            c->global_quality = FF_QP2LAMBDA * std::clamp(settings.videoQuality, 1, 31);
        }
        // Muxers that keep codec setup in their header need it as extradata rather than in the
        // stream.
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        if (settings.videoCodec == "libx264") av_dict_set(&options, "preset", "medium", 0);
        int rc = avcodec_open2(c, video.codec, &options);
        av_dict_free(&options);
        if (rc < 0) return fail("video encoder '" + settings.videoCodec + "' refused " + std::to_string(padW) + "x" +
                                std::to_string(padH) + ": " + avError(rc));
        video.stream = avformat_new_stream(fmt, nullptr);
        if (!video.stream) return fail("out of memory");
        // Stream time base and rate start as the encoder's. The muxer may change them in
        // write_header, which is why encode rescales each packet.
        video.stream->time_base = c->time_base;
        video.stream->avg_frame_rate = c->framerate;
        if ((rc = avcodec_parameters_from_context(video.stream->codecpar, c)) < 0) return fail(avError(rc));
        vframe = av_frame_alloc();
        if (!vframe) return fail("out of memory");
        vframe->format = pix;
        vframe->width = padW;
        vframe->height = padH;
        // vframe is allocated once at the encoder's padded size and refilled for every frame.
        if ((rc = av_frame_get_buffer(vframe, 0)) < 0) return fail(avError(rc));
        // Frames of another size than the wanted one are scaled: together with the change of
        // pixel format in one pass, or, when the encoder's size needs padding, first on their
        // own so that the padding copies edge pixels of the scaled frame.
        const bool resize = wantW != source.Width() || wantH != source.Height();
        // Three cases use the source size A, the wanted size W and the encoder size P. If A
        // differs from W and W differs from P, the scaler makes W and the padding makes P. If only
        // A differs from W, the converter scales straight to P (equal to W). If only W differs
        // from P, the frame is padded and the converter only changes format. For example, rv10
        // with W of 330x250 pads to 336x256.
        const bool pad = padW != wantW || padH != wantH;
        if (resize && pad) {
            scaler = sws_getContext(source.Width(), source.Height(), AV_PIX_FMT_BGR24, wantW, wantH, AV_PIX_FMT_BGR24,
                                    SWS_BICUBIC, nullptr, nullptr, nullptr);
            if (!scaler) return fail("cannot scale the frames to " + std::to_string(wantW) + "x" + std::to_string(wantH));
            scaled.resize(size_t(wantW) * 3 * size_t(wantH));
        }
        if (pad) padded.resize(size_t(padW) * 3 * size_t(padH));
        // In every case but `direct`, the frame reaching the converter is already at the encoder's
        // size. That is why point sampling is enough there, and why libyuv, which does not scale,
        // can take over.
        const bool direct = resize && !pad;
        bgrToI420 = !direct && pix == AV_PIX_FMT_YUV420P && c->color_range != AVCOL_RANGE_JPEG;
        if (!bgrToI420)
            converter = sws_getContext(direct ? source.Width() : padW, direct ? source.Height() : padH, AV_PIX_FMT_BGR24,
                                   padW, padH, pix, direct ? SWS_BICUBIC : SWS_POINT, nullptr, nullptr, nullptr);
        if (!bgrToI420 && !converter)
            return fail("no conversion from BGR24 to " + std::string(av_get_pix_fmt_name(pix)));
        // The output frame count keeps the picture's duration: frames * (srcScale/srcRate) *
        // (outRate/outScale), rounded to the nearest whole frame. For example, 100 frames at 25/1
        // written at 30/1 give 3000/25 = 120. 128-bit products keep large counts from overflowing,
        // and any source with frames gives at least one.
        frames = source.FrameCount();
        // The picture lasts what the source's frames last at their own rate; at another
        // rate the frames are picked by time.
        srcRate = std::max(source.Rate(), 1u);
        srcScale = std::max(source.Scale(), 1u);
        const unsigned __int128 num = (unsigned __int128)uint64_t(frames) * srcScale * outRate;
        const unsigned __int128 den = (unsigned __int128)uint64_t(srcRate) * outScale;
        outFrames = frames > 0 ? std::max<int64_t>(1, static_cast<int64_t>((num + den / 2) / den)) : 0;
        return true;
    }

    bool openAudio() {
        // Runs after openVideo, on the same muxer context. The source format is read as PCM.
        audio.codec = avcodec_find_encoder_by_name(settings.audioCodec.c_str());
        if (!audio.codec || audio.codec->type != AVMEDIA_TYPE_AUDIO)
            return fail("no sound encoder '" + settings.audioCodec + "' in this FFmpeg");
        const WAVEFORMATEX& in = source.AudioFormat();
        AVCodecContext* c = audio.ctx = avcodec_alloc_context3(audio.codec);
        if (!c) return fail("out of memory");
        // A rate from the settings is used as it is. Otherwise it is the closest rate the encoder
        // lists, as chosen by rateFor.
        c->sample_rate = settings.audioRate > 0 ? settings.audioRate : rateFor(audio.codec, int(in.nSamplesPerSec));
        int channels = channelsFor(audio.codec, in.nChannels, settings.audioChannels);
        // AC-3 cannot spread a low bit rate over many channels: a surround voice is mixed
        // down to stereo there.
        if (std::string(audio.codec->name) == "ac3" && channels > 2 && settings.audioBitRate > 0 &&
            settings.audioBitRate < 64000)
            channels = 2;
        av_channel_layout_default(&c->ch_layout, channels);
        // The encoder's first listed sample format is used, or S16 when it lists none. The
        // resampler converts to whatever is chosen.
        c->sample_fmt = audio.codec->sample_fmts ? audio.codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        c->bit_rate = audioBitRateFor(audio.codec, settings.audioBitRate, channels);
        // With this time base, frame pts and audioPts count samples.
        c->time_base = AVRational{1, c->sample_rate};
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int rc = avcodec_open2(c, audio.codec, nullptr);
        if (rc < 0)
            return fail("sound encoder '" + settings.audioCodec + "' refused " + std::to_string(c->sample_rate) + " Hz, " +
                        std::to_string(channels) + " channel(s): " + avError(rc));
        audio.stream = avformat_new_stream(fmt, nullptr);
        if (!audio.stream) return fail("out of memory");
        audio.stream->time_base = c->time_base;
        if ((rc = avcodec_parameters_from_context(audio.stream->codecpar, c)) < 0) return fail(avError(rc));
        AVChannelLayout inLayout;
        av_channel_layout_default(&inLayout, in.nChannels);
        // Only 8-bit PCM is read as unsigned bytes. Every other width is read as signed 16-bit.
        const AVSampleFormat inFormat = in.wBitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
        rc = swr_alloc_set_opts2(&resampler, &c->ch_layout, c->sample_fmt, c->sample_rate, &inLayout, inFormat,
                                 static_cast<int>(in.nSamplesPerSec), 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        if (rc < 0 || (rc = swr_init(resampler)) < 0) return fail("cannot resample the sound: " + avError(rc));
        const int frameSize = frameSamples();
        // The queue starts with room for four encoder frames.
        fifo = av_audio_fifo_alloc(c->sample_fmt, channels, frameSize * 4);
        aframe = av_frame_alloc();
        if (!fifo || !aframe) return fail("out of memory");
        // Holds 4096 sample frames of source sound. For 16-bit stereo, nBlockAlign 4 gives 16384
        // bytes.
        audioIn.resize(size_t(4096) * in.nBlockAlign);
        audioTotal = source.AudioBytes();
        return true;
    }

    // The encoder's fixed frame size is used when it has one and does not take variable sizes.
    // Otherwise frames are made of 1024 samples.
    int frameSamples() const {
        const AVCodecContext* c = audio.ctx;
        if (c->frame_size > 0 && !(audio.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) return c->frame_size;
        return 1024;
    }

    // Sends one frame (or the flush) and writes what comes out.
    bool encode(Encoder& e, AVFrame* frame) {
        // A null frame flushes the encoder. EAGAIN means it wants more input, and EOF means a
        // flush has ended. Both end the loop successfully.
        int rc = avcodec_send_frame(e.ctx, frame);
        if (rc < 0) return fail(std::string(e.codec->name) + " encoding failed: " + avError(rc));
        for (;;) {
            rc = avcodec_receive_packet(e.ctx, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return fail(std::string(e.codec->name) + " encoding failed: " + avError(rc));
            // Packets come out in the encoder's time base and must be rescaled to the stream's,
            // which the muxer may have changed.
            av_packet_rescale_ts(packet, e.ctx->time_base, e.stream->time_base);
            packet->stream_index = e.stream->index;
            rc = av_interleaved_write_frame(fmt, packet);
            if (rc < 0) return fail("writing the movie failed: " + avError(rc));
            // Every packet written also reports progress and checks for cancellation, so a long
            // flush can still be stopped.
            if (!step()) return false;
        }
    }

    // The DIB is bottom-up. Its last row is read first with a negative stride so that the frame
    // comes out top-down. For example, height 480 and stride 1920 start at byte 1920 * 479.
    bool writeFrame(const Dib24& dib, int64_t index) {
        int32_t w = dib.width, h = dib.height;
        // The frame's rows top-down at the wanted size: the DIB itself read from its last
        // row backwards, or the scaled copy.
        const uint8_t* top = dib.bits.data() + size_t(dib.stride) * size_t(h - 1);
        int topStride = -static_cast<int>(dib.stride);
        if (scaler) {
            const uint8_t* src[1] = {top};
            const int srcStride[1] = {topStride};
            uint8_t* dst[1] = {scaled.data()};
            const int dstStride[1] = {wantW * 3};
            sws_scale(scaler, src, srcStride, 0, h, dst, dstStride);
            w = wantW;
            h = wantH;
            top = scaled.data();
            topStride = wantW * 3;
        }
        if (!padded.empty()) {
            // Pad with the edge pixels up to the encoder's size.
            for (int32_t y = 0; y < padH; ++y) {
                const uint8_t* in = top + std::ptrdiff_t(std::min(y, h - 1)) * topStride;
                uint8_t* out = padded.data() + size_t(y) * size_t(padW) * 3;
                std::memcpy(out, in, size_t(w) * 3);
                for (int32_t x = w; x < padW; ++x) std::memcpy(out + size_t(x) * 3, in + size_t(w - 1) * 3, 3);
            }
            top = padded.data();
            topStride = padW * 3;
            h = padH;
        }
        // The encoder may still hold a reference to the buffer from the previous frame. Making it
        // writable keeps that frame's data from being overwritten.
        int rc = av_frame_make_writable(vframe);
        if (rc < 0) return fail(avError(rc));
        // At this point `top` is at the encoder's size, because the direct scaling case never sets
        // bgrToI420.
        if (bgrToI420) {
            // libyuv's RGB24 is B, G, R in memory, as the DIB's pixels are.
            if (libyuv::RGB24ToI420(top, topStride, vframe->data[0], vframe->linesize[0], vframe->data[1],
                                    vframe->linesize[1], vframe->data[2], vframe->linesize[2], padW, padH) != 0)
                return fail("cannot convert frame " + std::to_string(index) + " to 4:2:0");
        } else {
            const uint8_t* src[1] = {top};
            const int srcStride[1] = {topStride};
            // `h` is the source height in the direct case and the encoder's height otherwise,
            // matching the converter's input size.
            sws_scale(converter, src, srcStride, 0, h, vframe->data, vframe->linesize);
        }
        // The pts is the output frame number, because the video time base is one frame
        // (scale/rate).
        vframe->pts = index;
        return encode(video, vframe);
    }

    // Moves encoded sound frames out of the queue; `all` also sends a short last one.
    bool drainFifo(bool all) {
        // A short last frame is filled with silence up to a full frame when the encoder has a
        // fixed frame size and cannot take a small last frame. For example, n 1152 with 300
        // samples left sends 1152 samples, 852 of them silent.
        const int n = frameSamples();
        while (av_audio_fifo_size(fifo) >= n || (all && av_audio_fifo_size(fifo) > 0)) {
            const int take = std::min(n, av_audio_fifo_size(fifo));
            av_frame_unref(aframe);
            aframe->nb_samples = take < n && !(audio.codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) &&
                                         audio.ctx->frame_size > 0
                                     ? n
                                     : take;
            aframe->format = audio.ctx->sample_fmt;
            aframe->sample_rate = audio.ctx->sample_rate;
            // av_frame_unref cleared the layout and buffers, so each frame is rebuilt before the
            // queue is read into it.
            if (av_channel_layout_copy(&aframe->ch_layout, &audio.ctx->ch_layout) < 0) return fail("out of memory");
            int rc = av_frame_get_buffer(aframe, 0);
            if (rc < 0) return fail(avError(rc));
            if (aframe->nb_samples > take)
                av_samples_set_silence(aframe->data, 0, aframe->nb_samples, audio.ctx->ch_layout.nb_channels,
                                       audio.ctx->sample_fmt);
            if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(aframe->data), take) != take)
                return fail("sound queue failed");
            aframe->pts = audioPts;
            // audioPts advances by the samples sent, including any silence, so timestamps stay
            // contiguous.
            audioPts += aframe->nb_samples;
            if (!encode(audio, aframe)) return false;
        }
        return true;
    }

    // Reads, converts and encodes the sound up to `untilBytes` of the source.
    bool feedAudio(uint64_t untilBytes) {
        // `untilBytes` is capped by the source's total, and reads go in chunks no larger than
        // audioIn.
        const size_t block = source.AudioFormat().nBlockAlign;
        while (audioRead < std::min(untilBytes, audioTotal)) {
            size_t want = static_cast<size_t>(std::min<uint64_t>(audioIn.size(), std::min(untilBytes, audioTotal) - audioRead));
            size_t got = 0;
            std::string why;
            if (!source.ReadAudio(audioIn.data(), want, got, &why)) return fail(why);
            if (got == 0) {
                // An early end shrinks the total, so the sound's share of progress reaches its end
                // and later feeds stop.
                audioTotal = audioRead;  // the source had less than it said
                break;
            }
            audioRead += got;
            // Source reads are whole sample frames, so dividing by the block size gives the sample
            // count.
            if (!convertAudio(audioIn.data(), static_cast<int>(got / block))) return false;
        }
        // Only full frames are sent here. The short remainder waits for drainFifo(true) at the
        // end.
        return drainFifo(false);
    }

    // A null `in` with 0 samples flushes what the resampler still buffers. The output room is
    // swr_get_out_samples' bound, at least one so the allocation is never empty.
    bool convertAudio(const uint8_t* in, int samples) {
        const int out = swr_get_out_samples(resampler, samples);
        if (out < 0) return fail("resampling failed");
        uint8_t** planes = nullptr;
        int rc = av_samples_alloc_array_and_samples(&planes, nullptr, audio.ctx->ch_layout.nb_channels, std::max(out, 1),
                                                    audio.ctx->sample_fmt, 0);
        if (rc < 0) return fail(avError(rc));
        const uint8_t* src[1] = {in};
        int made = swr_convert(resampler, planes, std::max(out, 1), in ? src : nullptr, samples);
        bool ok = made >= 0 && av_audio_fifo_write(fifo, reinterpret_cast<void**>(planes), made) == made;
        // Frees the sample buffer first, then the pointer array that holds it.
        av_freep(&planes[0]);
        av_freep(&planes);
        return ok ? true : fail("resampling failed");
    }

    // Steps run in this order: the muxer context, the shared packet, video (which needs `fmt`),
    // sound, metadata, the file, the header, the frames, the sound and video flushes, the trailer,
    // then close.
    bool run(const std::string& path) {
        int rc = avformat_alloc_output_context2(&fmt, nullptr, settings.container.c_str(), path.c_str());
        if (rc < 0 || !fmt) return fail("no muxer '" + settings.container + "' in this FFmpeg");
        packet = av_packet_alloc();
        if (!packet) return fail("out of memory");
        if (!openVideo()) return false;
        // Sound is written only when an encoder is named and the source has sound.
        const bool withAudio = !settings.audioCodec.empty() && source.HasAudio();
        if (withAudio && !openAudio()) return false;
        for (const auto& [key, value] : settings.metadata) av_dict_set(&fmt->metadata, key.c_str(), value.c_str(), 0);
        if ((rc = avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
            return fail("cannot write '" + path + "': " + avError(rc));
        AVDictionary* options = nullptr;
        if (settings.fastStart) av_dict_set(&options, "movflags", "+faststart", 0);
        rc = avformat_write_header(fmt, &options);
        av_dict_free(&options);
        if (rc < 0) return fail("the " + settings.container + " muxer refused the streams: " + avError(rc));
        headerWritten = true;

        const WAVEFORMATEX* wf = withAudio ? &source.AudioFormat() : nullptr;
        Dib24 dib;
        int64_t read = 0;  // source frames read so far; dib holds frame read - 1
        for (int64_t k = 0; k < outFrames; ++k) {
            // The source frame shown at the start of output frame k.
            const unsigned __int128 t = (unsigned __int128)uint64_t(k) * outScale * srcRate;
            const int64_t wanted =
                std::min<int64_t>(frames - 1, static_cast<int64_t>(t / ((unsigned __int128)uint64_t(outRate) * srcScale)));
            while (read <= wanted) {
                std::string why;
                if (!source.NextFrame(dib, &why)) return fail(why);
                // Frames are compared with the source's reported size, which openVideo's buffers
                // and scaler were built for.
                if (dib.width != source.Width() || dib.height != source.Height())
                    return fail("frame " + std::to_string(read) + " has another size than frame 0");
                ++read;
            }
            if (!writeFrame(dib, k)) return false;
            ++framesDone;
            if (!step()) return false;
            if (wf) {
                // The sound up to the end of this frame.
                const uint64_t until =
                    static_cast<uint64_t>((unsigned __int128)uint64_t(k + 1) * outScale * wf->nSamplesPerSec / outRate) *
                    wf->nBlockAlign;
                if (!feedAudio(until)) return false;
            }
        }
        // The rest of the sound is written even if it runs past the picture. Then the resampler's
        // tail is flushed, the queue is emptied including a short last frame, and the sound
        // encoder is flushed.
        if (wf) {
            if (!feedAudio(audioTotal)) return false;
            if (!convertAudio(nullptr, 0) || !drainFifo(true) || !encode(audio, nullptr)) return false;
        }
        if (!encode(video, nullptr)) return false;
        // Closing is checked too, since buffered writes can still fail there. 100 is reported only
        // after this.
        if ((rc = av_write_trailer(fmt)) < 0) return fail("finishing the movie failed: " + avError(rc));
        if ((rc = avio_closep(&fmt->pb)) < 0) return fail("closing the movie failed: " + avError(rc));
        if (progress) progress(100);
        return true;
    }
};

// For "a/b.mp4" this gives "a", for "/x.mp4" it gives "/", and for "x.mp4" it gives ".".
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool MovieWriter::HasEncoder(const std::string& name) { return avcodec_find_encoder_by_name(name.c_str()) != nullptr; }

// The name is matched as a muxer short name only, with no file name to guess from.
bool MovieWriter::HasMuxer(const std::string& name) {
    return av_guess_format(name.c_str(), nullptr, nullptr) != nullptr;
}

// Each side is rounded up to the encoder's alignment, and an unknown encoder leaves both
// unchanged. For example, 322 with alignment 4 gives (322 + 3)/4 * 4 = 324.
std::pair<int32_t, int32_t> MovieWriter::PaddedSize(const std::string& encoder, int32_t w, int32_t h) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    if (!codec) return {w, h};
    const int a = alignmentOf(codec, pixelFormatOf(codec));
    return {(w + a - 1) / a * a, (h + a - 1) / a * a};
}

// The rate rateFor would choose with no rate in the settings, or 0 when the encoder is unknown.
int MovieWriter::EncoderRate(const std::string& encoder, int sourceRate) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    return codec ? rateFor(codec, sourceRate) : 0;
}

// The movie is written to a new file beside the output and renamed over it only on success, so an
// existing output survives any failure or cancel.
bool MovieWriter::Write(MovieSource& source, const MovieSettings& settings, const std::string& output,
                        std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (output.empty()) return fail("no output file");
    // The encoders' notes stay quiet; failures come back through `error`.
    if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
    struct stat st {};
    mode_t mode = 0666;
    const bool existed = ::stat(output.c_str(), &st) == 0;
    if (existed) {
        if (!S_ISREG(st.st_mode)) return fail("'" + output + "' is not a file");
        // An existing file keeps its permission bits. A new one gets 0666 minus the umask, which
        // can only be read by setting and restoring it.
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    const std::string folder = folderOf(output);
    std::string temp = platform::io::TempTemplateBeside(output, ".", ".");
    // mkstemp creates the file with owner-only access, so the chosen mode is applied before the
    // file is closed. FFmpeg later reopens it by its path.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail("cannot write in the folder '" + folder + "': " + std::strerror(errno));
    ::fchmod(fd, mode);
    ::close(fd);

    // The job shares this writer's progress callback and cancel flag, so another thread that sets
    // the flag stops the job at its next packet or frame.
    Job job(source, settings, progress_, cancel_);
    bool ok = job.run(temp);
    if (!ok) {
        ::unlink(temp.c_str());
        // A set cancel flag wins over the job's own reason, whether it was set by the caller or by
        // the progress callback.
        if (cancel_) return fail("cancelled");
        return fail("'" + output + "': " + job.error);
    }
    // The temporary file lies in the output's folder, so the rename stays within one file system
    // and replaces the output in a single step.
    if (::rename(temp.c_str(), output.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return fail("cannot put the movie in place at '" + output + "': " + why);
    }
    return true;
}

}  // namespace platform::media
