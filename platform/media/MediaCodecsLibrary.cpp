// The entry of libQvMediaCodecs.so: its FFmpeg-backed video encoder and movie writer.
#include "platform/media/MediaCodecs.h"

namespace {

// Built once by an immediately called lambda. Each entry is a captureless lambda, which converts
// to the plain function pointer the table holds, while size keeps this build's sizeof.
const platform::media::MediaCodecTable kTable = [] {
    using namespace platform::media;
    MediaCodecTable t;
    t.createVideoEncoder = [](const VideoEncoderSettings& s, std::string* error) { return VideoEncoder::Create(s, error); };
    t.writeMovie = [](MovieWriter& w, MovieSource& source, const MovieSettings& settings, const std::string& output,
                      std::string* error) { return w.Write(source, settings, output, error); };
    t.hasEncoder = [](const std::string& name) { return MovieWriter::HasEncoder(name); };
    t.hasMuxer = [](const std::string& name) { return MovieWriter::HasMuxer(name); };
    t.paddedSize = [](const std::string& encoder, int32_t w, int32_t h) { return MovieWriter::PaddedSize(encoder, w, h); };
    t.encoderRate = [](const std::string& encoder, int rate) { return MovieWriter::EncoderRate(encoder, rate); };
    return t;
}();

}  // namespace

// Exported with default visibility so it can be found by name; it returns the address of the
// static table, valid while the library stays loaded.
extern "C" __attribute__((visibility("default"))) const platform::media::MediaCodecTable* QvMediaCodecTable() {
    return &kTable;
}
