#pragma once
// The FFmpeg-backed codecs (the compressed AVI video codecs and the movie writer) live in
// a library of their own, libQvMediaCodecs.so, loaded on first use: a program that only
// reads and writes uncompressed movies never loads FFmpeg and the many libraries behind it.
// VideoEncoder::Create and the MovieWriter calls go through this table.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/media/MovieWriter.h"
#include "platform/media/VideoCodec.h"

namespace platform::media {

struct MediaCodecTable {
    uint32_t size = sizeof(MediaCodecTable);  // a library of another build is refused
    std::unique_ptr<VideoEncoder> (*createVideoEncoder)(const VideoEncoderSettings&, std::string*) = nullptr;
    bool (*writeMovie)(MovieWriter&, MovieSource&, const MovieSettings&, const std::string&, std::string*) = nullptr;
    bool (*hasEncoder)(const std::string&) = nullptr;
    bool (*hasMuxer)(const std::string&) = nullptr;
    std::pair<int32_t, int32_t> (*paddedSize)(const std::string&, int32_t, int32_t) = nullptr;
    int (*encoderRate)(const std::string&, int) = nullptr;
};

// The codec library's file name.
inline constexpr const char* kMediaCodecLibrary = "libQvMediaCodecs.so";

// The table of the codec library, loaded once per process; null (and the reason) when the
// library cannot be found or loaded.
const MediaCodecTable* MediaCodecs(std::string* error = nullptr);

}  // namespace platform::media

// The one entry of the codec library.
extern "C" const platform::media::MediaCodecTable* QvMediaCodecTable();
