#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/wave/WaveFormat.h"

namespace platform::media {

// Reads the samples of a PCM WAV file block by block: only the chunk headers are read to
// open it, so a long voice never sits in memory whole. The format must pass the WAV rules
// of platform/wave (8 or 16 bits, 1 to 8 channels, 8000 to 48000 Hz); a data chunk that
// claims more than the file holds is cut to what is there, and to whole sample frames.
class WavFileReader {
public:
    WavFileReader() = default;
    ~WavFileReader();
    WavFileReader(const WavFileReader&) = delete;
    WavFileReader& operator=(const WavFileReader&) = delete;

    bool Open(const std::string& path, std::string* error = nullptr);
    void Close();
    const WAVEFORMATEX& Format() const { return format_; }
    uint64_t DataBytes() const { return dataBytes_; }
    uint64_t BytesRead() const { return read_; }
    // Up to `max` bytes (whole sample frames) of the samples that follow; 0 at the end.
    // False on a read error.
    bool Read(uint8_t* out, size_t max, size_t& got, std::string* error = nullptr);

private:
    FILE* file_ = nullptr;
    std::string path_;
    WAVEFORMATEX format_{};
    uint64_t dataOffset_ = 0, dataBytes_ = 0, read_ = 0;
};

}  // namespace platform::media
