#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/media/BitmapInfo.h"
#include "platform/wave/WaveFormat.h"

namespace platform::media {

// The video stream of an AVI file: frames at rate/scale per second.
struct AviVideoSetup {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t rate = 15;
    uint32_t scale = 1;
    uint32_t handler = 0;      // stream handler code, e.g. "DIB ", "MJPG"
    uint32_t compression = 0;  // the format's biCompression: 0 = uncompressed DIB
    uint16_t bitCount = 24;
    uint32_t imageSize = 0;           // bytes of one uncompressed frame
    std::vector<uint8_t> extraFormat;  // codec bytes that follow the bitmap header
};

// A RIFF AVI writer: one video stream and at most one audio stream, chunks interleaved in
// the order they are written, an "idx1" index, and OpenDML (AVI 2.0) continuation in
// further "AVIX" parts with standard and super indexes once a part reaches the part limit
// (1 GiB). The file is written in place; Abort removes it.
class AviWriter {
public:
    AviWriter();
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    bool Open(const std::string& path, const AviVideoSetup& video, const WAVEFORMATEX* audio,
              std::string* error = nullptr);
    // The same for a file that must not exist yet: never replaces a file, never writes
    // through a link (for temporary movies).
    bool OpenNew(const std::string& path, const AviVideoSetup& video, const WAVEFORMATEX* audio,
                 std::string* error = nullptr);
    bool WriteVideo(std::span<const uint8_t> frame, bool keyFrame);
    // A frame of `size` bytes that lies in the open file `fd` from `offset` on, moved from
    // file to file without passing through memory where the kernel can. A source shorter
    // than that fails (and spoils) the movie.
    bool WriteVideoFrom(int fd, uint64_t offset, uint32_t size, bool keyFrame);
    bool WriteAudio(std::span<const uint8_t> samples);  // whole sample blocks
    // Whether the open file's written parts are handed to the disk as it grows (the
    // default) or left to the system's write-back. A movie that is to be renamed over an
    // older file is written out whole at that rename (ext4 makes sure a replacement is on
    // disk with it), so starting early lets the disk work while the movie is made; a movie
    // that goes to a fresh name would only pay for writing it out sooner.
    void HandToDiskAsItGrows(bool on);
    bool Close(std::string* error = nullptr);           // completes the file
    void Abort();                                        // closes and removes it

    bool IsOpen() const;
    uint32_t VideoFrames() const;
    uint32_t RiffParts() const;  // 1 for a plain AVI, more once OpenDML parts follow
    const std::string& LastError() const;

private:
    struct State;
    bool open(const std::string& path, const AviVideoSetup& video, const WAVEFORMATEX* audio, bool newOnly,
              std::string* error);
    std::unique_ptr<State> s_;
};

// Size limit of one RIFF part. Tests lower it to reach the OpenDML path quickly; 0 puts
// the normal 1 GiB back. Process-wide.
void SetAviRiffLimitForTesting(uint64_t bytes);
uint64_t AviRiffLimit();

}  // namespace platform::media
