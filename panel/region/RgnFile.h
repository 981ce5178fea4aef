#pragma once
// The .rgn region cache beside a bitmap: 8-byte FILETIME of the bitmap's last write, the
// 32-bit length L of the region data, then L bytes of RGNDATA (32-byte header, rectangles).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace panel {

inline constexpr size_t kRgnFileHeaderBytes = 12;
inline constexpr size_t kRgnDataHeaderBytes = 32;

struct RgnFile {
    uint64_t fileTime = 0;
    std::vector<uint8_t> regionData;  // RGNDATA bytes
    uint32_t count = 0;               // rectangles, as parsed
    int32_t bounds[4] = {};           // left, top, right, bottom as stated, as parsed
};

// False, with the reason, unless the bytes are exactly a header and L bytes of valid region
// data: a 32-byte header of type 1 whose count fills the rest, ordered bounds, and
// rectangles with left < right and top < bottom inside those bounds.
bool ParseRgnFile(std::span<const uint8_t> bytes, RgnFile& out, std::string* why = nullptr);
std::vector<uint8_t> EncodeRgnFile(const RgnFile& file);

// A file's last-write time as a FILETIME (100-ns ticks since 1601); false when it cannot be
// read (errno is kept).
bool FileWriteTime(const std::string& path, uint64_t& fileTime);

}  // namespace panel
