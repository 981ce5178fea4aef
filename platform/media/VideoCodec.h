#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::media {

// The video kinds an AVI save can write.
enum class VideoCodec {
    Dib,    // uncompressed bottom-up 24-bit frames, handler "DIB "
    Mjpeg,  // Motion JPEG, "MJPG"
    Mpeg4,  // MPEG-4 part 2, "FMP4"
};

uint32_t HandlerOf(VideoCodec codec);
// The codec a stream handler code names (case-insensitive); none for unknown codes.
std::optional<VideoCodec> CodecOfHandler(uint32_t handler);

struct VideoEncoderSettings {
    VideoCodec codec = VideoCodec::Mjpeg;
    int32_t width = 0, height = 0;
    uint32_t rate = 15, scale = 1;
    uint32_t keyFrameEvery = 0;   // 0: the codec's default
    int32_t quality = -1;         // 0 .. 10000, -1: default
    uint32_t bytesPerSecond = 0;  // 0: no data-rate target
};

// Compresses bottom-up 24-bit DIB frames, one packet per frame.
class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;
    // The encoder for a compressed codec; nothing (and a reason) when it cannot be made.
    static std::unique_ptr<VideoEncoder> Create(const VideoEncoderSettings& settings, std::string* error = nullptr);

    virtual bool Encode(std::span<const uint8_t> dib, uint32_t stride, std::vector<uint8_t>& packet, bool& keyFrame,
                        std::string* error = nullptr) = 0;
    virtual uint32_t Handler() const = 0;      // stream handler code
    virtual uint32_t Compression() const = 0;  // the format's biCompression code
    virtual uint16_t BitCount() const = 0;     // the format's bit count
};

}  // namespace platform::media
