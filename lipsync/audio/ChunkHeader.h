#pragma once
#include <cstdint>
#include <cstring>

#include "lipsync/audio/AudioFiles.h"
#include "lipsync/audio/AudioSource.h"

namespace lipsync::detail {

inline uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline bool tagIs(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Skips the pad byte after an odd-sized chunk body (if the file still has it).
inline void skipPad(AudioSource& source, uint64_t bodySize) {
    if (bodySize & 1) source.Skip(1);
}

// A chunked reader's walk over its file: with load set it also fills the samples.
using ChunkWalk = EErrorType (*)(AudioSource& source, bool load, AudioFileInfo& info, LoadedAudio* audio);

// The info and load entry points of a chunked reader: outputs are cleared on failure.
inline EErrorType readInfoByWalk(ChunkWalk walk, int32_t type, AudioSource& source, AudioFileInfo& info) {
    info = AudioFileInfo{};
    EErrorType rc = walk(source, false, info, nullptr);
    if (rc != eetSuccess) info = AudioFileInfo{};
    else info.type = type;
    return rc;
}

inline EErrorType loadByWalk(ChunkWalk walk, AudioSource& source, LoadedAudio& audio) {
    audio = LoadedAudio{};
    AudioFileInfo info;
    EErrorType rc = walk(source, true, info, &audio);
    if (rc != eetSuccess) {
        audio = LoadedAudio{};
        return rc;
    }
    audio.bits = info.bits;
    audio.rate = info.rate;
    audio.channels = info.channels;
    audio.sampleCount = info.sampleCount;
    return rc;
}

}  // namespace lipsync::detail
