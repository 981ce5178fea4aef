#pragma once
// Walking the chunks of a RIFF WAVE file without holding it in memory: the "fmt " record
// is read and the place of the "data" chunk after it found, every size and offset checked
// against the size of the file. The samples themselves are left to the caller.
#include <cstdint>
#include <functional>
#include <span>

#include "platform/wave/WaveFormat.h"

namespace platform::wave {

// Where a walk stopped.
enum class WaveWalk {
    Found,         // "fmt " read and a "data" chunk found after it
    NotRiffWave,   // no "RIFF" header of form "WAVE"
    NoFmt,         // the chunks end without a "fmt " chunk
    ShortFmt,      // the "fmt " chunk holds fewer than 16 bytes, as it says or as present
    FmtPastEnd,    // the "fmt " chunk runs past the end of the file (its fields were read)
    ChunkPastEnd,  // another chunk runs past the end of the file
    NoData,        // the chunks end without a "data" chunk after the "fmt " chunk
    ReadFailed,    // the file could not be read
};

struct WaveChunks {
    WAVEFORMATEX format;      // as read; an extensible format comes back with its sub-format's tag
    bool haveFormat = false;  // the "fmt " fields were read
    uint64_t fileSize = 0;
    uint64_t dataOffset = 0;  // of the samples
    uint64_t dataSize = 0;    // as the chunk says: it may claim more than the file holds
};

// Reads exactly `n` bytes at `offset` of a file; false when it cannot.
using WaveByteSource = std::function<bool(uint64_t offset, void* out, size_t n)>;

// Walks the chunks of a file of `fileSize` bytes. Chunks before "fmt " and between "fmt "
// and "data" are skipped (with their pad byte after an odd size).
WaveWalk WalkWaveChunks(const WaveByteSource& read, uint64_t fileSize, WaveChunks& out);
// The same over an open file (read with pread: its offset does not move) or bytes in memory.
WaveWalk WalkWaveChunks(int fd, WaveChunks& out);
WaveWalk WalkWaveChunks(std::span<const uint8_t> bytes, WaveChunks& out);

// A one-line reason for a walk that did not find the chunks.
const char* WaveWalkReason(WaveWalk walk);

// Reads exactly `n` bytes at `offset` of `fd` (retrying short reads); false otherwise.
bool ReadFileAt(int fd, uint64_t offset, void* out, size_t n);

}  // namespace platform::wave
