// Finds and loads libQvMediaCodecs.so, and forwards the encoder and movie-writer calls to it.
#include "platform/media/MediaCodecs.h"

#include "platform/io/OwnLibrary.h"

namespace platform::media {
namespace {

using Loaded = platform::io::OwnLibraryTable<MediaCodecTable>;

#ifndef QV_MEDIA_CODECS_BUILD_PATH
// With no build path given, null goes to the loader in its place.
#define QV_MEDIA_CODECS_BUILD_PATH nullptr
#endif

// Passes the library name, the entry symbol, the address of MediaCodecs and the optional build
// path, plus the texts for a failure message.
const Loaded& Load() {
    return platform::io::OwnLibraryTableOnce<MediaCodecTable>(
        kMediaCodecLibrary, "QvMediaCodecTable", reinterpret_cast<const void*>(&MediaCodecs),
        QV_MEDIA_CODECS_BUILD_PATH, "codec library", "the video and movie codecs are not available");
}

}  // namespace

// The reason is written only when the table is missing and a place for it is given.
const MediaCodecTable* MediaCodecs(std::string* error) {
    const Loaded& loaded = Load();
    if (!loaded.table && error) *error = loaded.error;
    return loaded.table;
}

std::unique_ptr<VideoEncoder> VideoEncoder::Create(const VideoEncoderSettings& settings, std::string* error) {
    // The uncompressed codec is refused before loading, so plain DIB use never loads the library.
    if (settings.codec == VideoCodec::Dib) {
        if (error) *error = "uncompressed frames need no encoder";
        return nullptr;
    }
    const MediaCodecTable* codecs = MediaCodecs(error);
    return codecs ? codecs->createVideoEncoder(settings, error) : nullptr;
}

bool MovieWriter::Write(MovieSource& source, const MovieSettings& settings, const std::string& output,
                        std::string* error) {
    const MediaCodecTable* codecs = MediaCodecs(error);
    return codecs && codecs->writeMovie(*this, source, settings, output, error);
}

// Without the library no encoder or muxer is reported.
bool MovieWriter::HasEncoder(const std::string& name) {
    const MediaCodecTable* codecs = MediaCodecs();
    return codecs && codecs->hasEncoder(name);
}

bool MovieWriter::HasMuxer(const std::string& name) {
    const MediaCodecTable* codecs = MediaCodecs();
    return codecs && codecs->hasMuxer(name);
}

// Without the library the size is returned unchanged and EncoderRate gives 0.
std::pair<int32_t, int32_t> MovieWriter::PaddedSize(const std::string& encoder, int32_t w, int32_t h) {
    const MediaCodecTable* codecs = MediaCodecs();
    return codecs ? codecs->paddedSize(encoder, w, h) : std::pair<int32_t, int32_t>{w, h};
}

int MovieWriter::EncoderRate(const std::string& encoder, int sourceRate) {
    const MediaCodecTable* codecs = MediaCodecs();
    return codecs ? codecs->encoderRate(encoder, sourceRate) : 0;
}

}  // namespace platform::media
