#pragma once
#include <cstdint>
#include <cstring>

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

}  // namespace lipsync::detail
