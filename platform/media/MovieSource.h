#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/media/BmpImage.h"
#include "platform/wave/WaveFormat.h"

namespace platform::media {

// What a movie is made from, read one frame and one sound block at a time: an AVI
// (uncompressed 24-bit video and PCM sound) or numbered BMP frames and a WAV file.
class MovieSource {
public:
    virtual ~MovieSource() = default;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual uint32_t Rate() const = 0;   // frames per Scale() seconds
    virtual uint32_t Scale() const = 0;
    virtual int64_t FrameCount() const = 0;
    // The next frame, bottom-up; false (with a reason) when it cannot be read or has
    // another size than the first.
    virtual bool NextFrame(Dib24& frame, std::string* error) = 0;

    virtual bool HasAudio() const = 0;
    virtual const WAVEFORMATEX& AudioFormat() const = 0;  // PCM
    virtual uint64_t AudioBytes() const = 0;
    // Up to `max` bytes of whole sample frames; got 0 at the end.
    virtual bool ReadAudio(uint8_t* out, size_t max, size_t& got, std::string* error) = 0;
};

// Opens a source when the work on it begins (on the thread that reads it); nullptr with
// the reason when it cannot be opened.
using MovieSourceOpener = std::function<std::unique_ptr<MovieSource>(std::string* error)>;

// The video stream and the first sound stream of an AVI written by the AVI exporter.
std::unique_ptr<MovieSource> OpenAviMovieSource(const std::string& path, std::string* error = nullptr);

// Frames frameName(0) .. frameName(count - 1) at `rate` per second, and a WAV file (none
// when wavPath is empty). Frame 0 is read when the source opens and sets the size.
std::unique_ptr<MovieSource> OpenSequenceMovieSource(std::function<std::string(int)> frameName, int count,
                                                     uint32_t rate, const std::string& wavPath,
                                                     std::string* error = nullptr);

}  // namespace platform::media
