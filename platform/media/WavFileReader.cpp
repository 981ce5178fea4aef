/*
 * Opens a PCM WAV file by walking its RIFF chunk headers from byte 12. It reads the first 16 bytes
 * of the "fmt " chunk, plus the real tag of an extensible one, and stops at the "data" chunk with
 * the file placed at its first sample. Read then hands out whole sample frames from there,
 * counting read_ up to dataBytes_, so Read yields bytes only after a successful Open. Close runs
 * from the destructor and on every failure, so a failed Open leaves no file open.
 */
#include "platform/media/WavFileReader.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "platform/io/InputFile.h"
#include "platform/wave/WavFile.h"

namespace platform::media {

namespace {
// p[3] is widened to uint32_t before the shift, so a byte of 0x80 or more lands in bit 31 of an
// unsigned value.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

WavFileReader::~WavFileReader() { Close(); }

void WavFileReader::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool WavFileReader::Open(const std::string& path, std::string* error) {
    Close();
    path_ = path;
    // Resets the counters so a reopened reader does not carry the previous file's position into
    // Read.
    read_ = dataBytes_ = dataOffset_ = 0;
    // Every failure prefixes the path to the reason and closes the file, leaving the reader as
    // after Close.
    auto fail = [&](const std::string& why) {
        if (error) *error = "WAV file '" + path + "': " + why;
        Close();
        return false;
    };
    std::string why;
    uint64_t size = 0;
    const int fd = platform::io::OpenInputFile(path, why, &size);
    if (fd < 0) return fail(why);
    // fdopen takes over the descriptor only when it succeeds; on failure the descriptor is still
    // open and is closed here.
    file_ = ::fdopen(fd, "rb");
    if (!file_) {
        ::close(fd);
        return fail(std::strerror(errno));
    }
    uint8_t head[12];
    if (std::fread(head, 1, 12, file_) != 12) return fail("shorter than a RIFF header");
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return fail("not a RIFF WAVE file");
    bool haveFormat = false;
    uint64_t pos = 12;
    // Chunks are walked only while a whole 8-byte header fits within the size reported when the
    // file was opened.
    while (pos + 8 <= size) {
        uint8_t chunk[8];
        if (std::fseek(file_, static_cast<long>(pos), SEEK_SET) != 0 || std::fread(chunk, 1, 8, file_) != 8)
            return fail("chunk header at " + std::to_string(pos) + " unreadable");
        const uint32_t len = le32(chunk + 4);
        const uint64_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The body must hold the 16 basic bytes and end inside the file.
            if (len < 16 || body + len > size) return fail("\"fmt \" chunk of " + std::to_string(len) + " bytes");
            uint8_t f[16];
            if (std::fread(f, 1, 16, file_) != 16) return fail("\"fmt \" chunk unreadable");
            format_ = {};
            format_.wFormatTag = le16(f);
            format_.nChannels = le16(f + 2);
            format_.nSamplesPerSec = le32(f + 4);
            format_.nAvgBytesPerSec = le32(f + 8);
            format_.nBlockAlign = le16(f + 12);
            format_.wBitsPerSample = le16(f + 14);
            // WAVE_FORMAT_EXTENSIBLE (what writers use for more than two channels): the real
            // tag is the first two bytes of the sub-format GUID, 24 bytes further on.
            if (format_.wFormatTag == 0xFFFE && len >= 40) {
                uint8_t ext[24];
                if (std::fread(ext, 1, 24, file_) != 24) return fail("\"fmt \" chunk unreadable");
                format_.wFormatTag = le16(ext + 8);
            }
            std::string why;
            if (format_.wFormatTag != 1) return fail("format tag " + std::to_string(format_.wFormatTag) + ", not PCM");
            if (!platform::wave::CheckWaveFormat(format_, &why)) return fail(why);
            // This value is recomputed rather than taken from the header: 22050 Hz with a block
            // align of 4 gives 88200.
            format_.nAvgBytesPerSec = format_.nSamplesPerSec * format_.nBlockAlign;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return fail("\"data\" chunk before the \"fmt \" chunk");
            // A length past the end of the file is cut to what the file holds, then to whole
            // frames: 1001 bytes with a block align of 4 give 1000.
            uint64_t bytes = std::min<uint64_t>(len, size - body);
            dataBytes_ = bytes / format_.nBlockAlign * format_.nBlockAlign;
            dataOffset_ = body;
            if (dataBytes_ == 0) return fail("no whole sample frame in the \"data\" chunk");
            // Leaves the file at the first sample, so Read can use plain sequential freads.
            return std::fseek(file_, static_cast<long>(dataOffset_), SEEK_SET) == 0 ? true : fail("cannot seek");
        }
        // Chunk bodies are padded to an even length, so a len of 3 puts the next header 4 bytes
        // after the body.
        pos = body + len + (len & 1);
    }
    return fail(haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk");
}

bool WavFileReader::Read(uint8_t* out, size_t max, size_t& got, std::string* error) {
    got = 0;
    if (!file_) {
        if (error) *error = "WAV file '" + path_ + "' is not open";
        return false;
    }
    // Never underflows, because read_ grows only by reads no larger than left.
    const uint64_t left = dataBytes_ - read_;
    size_t want = static_cast<size_t>(std::min<uint64_t>(left, max));
    // The limit is rounded down to whole frames, so a max below one frame returns true with got 0,
    // just as at the end.
    want = want / format_.nBlockAlign * format_.nBlockAlign;
    if (want == 0) return true;
    size_t n = std::fread(out, 1, want, file_);
    // A short fread means the file stopped before the data chunk's end; the reason gives the
    // absolute byte offset that was reached.
    if (n != want) {
        if (error) *error = "WAV file '" + path_ + "': samples cut short at byte " + std::to_string(dataOffset_ + read_ + n);
        return false;
    }
    read_ += n;
    got = n;
    return true;
}

}  // namespace platform::media
