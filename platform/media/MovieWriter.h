#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/MovieSource.h"

namespace platform::media {

// How a movie is written: a container, one video and one sound encoder (by FFmpeg's
// names), their rates, and the clip texts.
struct MovieSettings {
    std::string container;        // muxer: "asf", "mov", "rm", ...
    std::string videoCodec;       // encoder: "wmv2", "libx264", "mjpeg", "rv20", ...
    int64_t videoBitRate = 0;     // 0: the encoder's default
    int videoQuality = 0;         // 1 (best) .. 31 fixed quantiser, 0: none; with a bit rate
                                  // the finest quantiser the rate control may pick
    int keyFrameEvery = 0;        // a key frame at least every N frames, 0: every 10 seconds
    int32_t width = 0, height = 0;  // 0: the source's size; another size is scaled to
    uint32_t rate = 0, scale = 1;   // frames per `scale` seconds, 0: the source's; another
                                    // rate than the source's picks frames by time (repeats
                                    // or drops), so the picture keeps the source's length
    std::string audioCodec;       // empty: no sound
    int64_t audioBitRate = 0;     // raised to what the encoder needs at least
    int audioRate = 0;            // 0: the source's rate, or the nearest the encoder takes
    int audioChannels = 0;        // 0: the source's, or what the encoder takes
    bool fastStart = false;       // the index before the samples (MOV)
    std::vector<std::pair<std::string, std::string>> metadata;
};

// Writes movies through FFmpeg from a MovieSource, one frame and one sound block at a
// time. A frame size the encoder refuses is padded with copies of the edge pixels (never
// scaled); the sound is resampled and remixed to what the encoder takes. The movie is
// written under a temporary name in the output's folder and renamed over the output only
// when it is complete, so a failure or a cancel leaves an older file as it was.
class MovieWriter {
public:
    // Percent of the work done; called after every packet written (0 to 99), and with 100
    // once when the movie is complete. False cancels.
    using Progress = std::function<bool(int percent)>;

    void SetProgress(Progress progress) { progress_ = std::move(progress); }
    // Polled once per packet; may be set from any thread.
    void Cancel() { cancel_ = true; }
    bool Cancelled() const { return cancel_; }

    // True when the movie is in place. False with a reason in `error`; a cancel gives
    // false with Cancelled() true.
    bool Write(MovieSource& source, const MovieSettings& settings, const std::string& output,
               std::string* error = nullptr);

    // What this FFmpeg build offers.
    static bool HasEncoder(const std::string& name);
    static bool HasMuxer(const std::string& name);
    // The size an encoder takes for a frame of w x h: the next multiples of its alignment.
    static std::pair<int32_t, int32_t> PaddedSize(const std::string& encoder, int32_t w, int32_t h);
    // The sample rate the encoder would get for a source rate (0 for an unknown encoder).
    static int EncoderRate(const std::string& encoder, int sourceRate);

private:
    Progress progress_;
    std::atomic<bool> cancel_{false};
};

}  // namespace platform::media
