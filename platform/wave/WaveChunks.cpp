/*
 * Walks a RIFF WAVE file's chunks through a byte-reading callback, so one walk serves both open
 * files and bytes in memory. The callback form of WalkWaveChunks does the work. The fd overload
 * gets the size with fstat and reads through ReadFileAt, while the span overload bounds-checks and
 * copies. The walk reads the 12-byte RIFF header, then each 8-byte chunk header in turn. It reads
 * the first "fmt " chunk's fields with ReadFmt and stops at the first "data" chunk after it,
 * recording where its samples start. WaveWalkReason turns the result into the text readers put in
 * their errors.
 */
#include "platform/wave/WaveChunks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/io/ByteReader.h"

namespace platform::wave {

namespace {
// Reads a little-endian 32-bit value, as RIFF chunk sizes are stored; e.g. bytes 10 00 00 00 give
// 16.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

WaveWalk WalkWaveChunks(const WaveByteSource& read, uint64_t fileSize, WaveChunks& out) {
    // Reset first so a failing walk leaves nothing of an earlier walk behind; haveFormat then
    // tells the caller whether the format was read.
    out = WaveChunks{};
    out.fileSize = fileSize;
    uint8_t riff[12];
    // Fewer than 12 bytes cannot hold the RIFF header, so this counts as not a WAVE file rather
    // than as a read failure.
    if (fileSize < sizeof riff) return WaveWalk::NotRiffWave;
    if (!read(0, riff, sizeof riff)) return WaveWalk::ReadFailed;
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return WaveWalk::NotRiffWave;
    // The size in the RIFF header is not trusted (writers that stream leave it 0 or too
    // large): the chunks run to the end of the file.
    uint64_t at = sizeof riff;
    // A whole 8-byte chunk header must remain. `at <= fileSize` guards the subtraction, since a
    // pad byte after the last chunk can put `at` one past the end. A trailing fragment under 8
    // bytes ends the walk as if no chunk followed.
    while (at <= fileSize && fileSize - at >= 8) {
        uint8_t head[8];
        if (!read(at, head, sizeof head)) return WaveWalk::ReadFailed;
        // body is where the chunk's contents start and left is how many bytes the file holds from
        // there; size is only what the header claims until it is checked against left.
        const uint64_t body = at + 8, size = Le32(head + 4), left = fileSize - body;
        // Only the first "fmt " chunk is read; a later one falls through to the skip branch.
        if (!out.haveFormat && std::memcmp(head, "fmt ", 4) == 0) {
            // Under 16 bytes, as claimed or as present, cannot hold the PCM fields that ReadFmt
            // requires.
            if (size < 16 || left < 16) return WaveWalk::ShortFmt;
            // The PCM fields, and the sub-format of an extensible record.
            uint8_t fmt[40] = {};
            // At most 40 bytes are read, enough for an extensible record's sub-format tag; e.g.
            // size 18 with 1000 bytes left reads 18.
            const size_t n = size_t(std::min<uint64_t>({size, left, sizeof fmt}));
            if (!read(body, fmt, n)) return WaveWalk::ReadFailed;
            platform::io::ByteReader r(std::span<const uint8_t>(fmt, n));
            // ReadFmt is given n, not size, so it stays inside the buffer; its result is not
            // checked because n is already at least 16 and all present in the reader.
            ReadFmt(r, uint32_t(n), out.format);
            out.haveFormat = true;
            // The format and haveFormat stay set on this result, so the caller still has the
            // fields.
            if (size > left) return WaveWalk::FmtPastEnd;
        } else if (out.haveFormat && std::memcmp(head, "data", 4) == 0) {
            // dataSize is the claimed size, not cut to what the file holds; cutting it is left to
            // the caller.
            out.dataOffset = body;
            out.dataSize = size;
            return WaveWalk::Found;
        } else if (size > left) {
            return WaveWalk::ChunkPastEnd;
        }
        // E.g. a chunk at 12 of size 5: body 20, next header at 20 + 5 + 1 = 26.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    // Reached when the chunks run out; once a format was read, only the data chunk is missing.
    return out.haveFormat ? WaveWalk::NoData : WaveWalk::NoFmt;
}

WaveWalk WalkWaveChunks(int fd, WaveChunks& out) {
    struct stat st{};
    // A negative size is refused rather than converted to a huge unsigned size.
    if (::fstat(fd, &st) != 0 || st.st_size < 0) {
        out = WaveChunks{};
        return WaveWalk::ReadFailed;
    }
    // pread leaves the file offset alone, so the walk does not move a caller's own position in fd.
    return WalkWaveChunks([fd](uint64_t at, void* p, size_t n) { return ReadFileAt(fd, at, p, n); },
                          uint64_t(st.st_size), out);
}

WaveWalk WalkWaveChunks(std::span<const uint8_t> bytes, WaveChunks& out) {
    return WalkWaveChunks(
        [bytes](uint64_t at, void* p, size_t n) {
            // Checking at <= size first lets n > size - at test the bounds without overflow.
            if (at > bytes.size() || n > bytes.size() - at) return false;
            std::memcpy(p, bytes.data() + at, n);
            return true;
        },
        bytes.size(), out);
}

// Found gives an empty reason; the return after the switch covers a value outside the enumerators.
const char* WaveWalkReason(WaveWalk walk) {
    switch (walk) {
        case WaveWalk::Found: return "";
        case WaveWalk::NotRiffWave: return "not a RIFF WAVE file";
        case WaveWalk::NoFmt: return "no 'fmt ' chunk";
        case WaveWalk::ShortFmt: return "bad 'fmt ' chunk size: fewer than 16 bytes";
        case WaveWalk::FmtPastEnd: return "bad 'fmt ' chunk size: it runs past the end of the file";
        case WaveWalk::ChunkPastEnd: return "chunk runs past the end of the file";
        case WaveWalk::NoData: return "no 'data' chunk after the 'fmt ' chunk";
        case WaveWalk::ReadFailed: return "the file cannot be read";
    }
    return "unknown chunk walk result";
}

bool ReadFileAt(int fd, uint64_t offset, void* out, size_t n) {
    auto* p = static_cast<uint8_t*>(out);
    while (n > 0) {
        // pread may return fewer bytes than asked; the loop continues from where it stopped.
        const ssize_t got = ::pread(fd, p, n, off_t(offset));
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR) continue;
        // 0 means end of file before n bytes arrived, so the call fails rather than returning a
        // partial read.
        if (got <= 0) return false;
        p += got, n -= size_t(got), offset += uint64_t(got);
    }
    return true;
}

}  // namespace platform::wave
