#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/media/BitmapInfo.h"
#include "platform/wave/WaveFormat.h"

namespace platform::media {

struct AviChunkRef {
    uint64_t offset = 0;  // of the chunk's data
    uint32_t size = 0;
    bool keyFrame = true;
};

struct AviStreamInfo {
    uint32_t type = 0;  // "vids", "auds", ...
    uint32_t handler = 0;
    uint32_t flags = 0;
    uint32_t initialFrames = 0;
    uint32_t scale = 0, rate = 0, start = 0, length = 0;
    uint32_t suggestedBufferSize = 0;
    uint32_t sampleSize = 0;
    std::vector<uint8_t> format;  // the "strf" bytes
    bool hasBitmap = false;       // format read as a bitmap header (video)
    BitmapInfoHeader bitmap;
    bool hasWave = false;  // format read as a wave format (audio)
    WAVEFORMATEX wave;
    std::vector<AviChunkRef> chunks;  // in file order
};

struct AviMainInfo {
    uint32_t microSecPerFrame = 0;
    uint32_t flags = 0;
    uint32_t totalFrames = 0;
    uint32_t streams = 0;
    int32_t width = 0, height = 0;
};

// Reads RIFF AVI files, plain and OpenDML: the header list, every stream's format, and
// the data chunks of every movi list (also inside "rec " lists and "AVIX" parts), with
// key-frame flags from idx1 or the OpenDML standard indexes. Every size and offset is
// checked against the file before use. A file whose data ends early still opens, with
// the complete chunks only, and says so through Truncated().
class AviReader {
public:
    AviReader();
    ~AviReader();
    AviReader(const AviReader&) = delete;
    AviReader& operator=(const AviReader&) = delete;

    bool Open(const std::string& path, std::string* error = nullptr);
    // The bytes must outlive the reader.
    bool OpenMemory(std::span<const uint8_t> bytes, std::string* error = nullptr);
    void Close();

    const AviMainInfo& Main() const;
    const std::vector<AviStreamInfo>& Streams() const;
    // Index of the first stream of this type, or -1.
    int FindStream(uint32_t type) const;
    bool Truncated() const;
    uint32_t RiffParts() const;

    bool ReadChunk(size_t stream, size_t index, std::vector<uint8_t>& out, std::string* error = nullptr) const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace platform::media
