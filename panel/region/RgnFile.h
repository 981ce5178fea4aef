#pragma once
// The .rgn region cache of a bitmap: 8-byte FILETIME of the bitmap's last write, the
// 32-bit length L of the region data, then L bytes of RGNDATA (32-byte header, rectangles).
// A cache of ours ends with 16 more bytes that a reader of the plain form never reaches:
// "BMPH", the FNV-1a 64 hash of the bitmap file's bytes and their count (32 bits), which
// tie the cache to the very bitmap it was computed from.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace panel {

inline constexpr size_t kRgnFileHeaderBytes = 12;
inline constexpr size_t kRgnDataHeaderBytes = 32;
inline constexpr size_t kRgnBitmapHashBytes = 16;

// What ties a cache to its bitmap file.
struct RgnBitmapHash {
    uint64_t hash = 0;
    uint32_t size = 0;
    bool operator==(const RgnBitmapHash&) const = default;
};
RgnBitmapHash HashBitmapFile(std::span<const uint8_t> bytes);

struct RgnFile {
    uint64_t fileTime = 0;
    std::vector<uint8_t> regionData;  // RGNDATA bytes
    uint32_t count = 0;               // rectangles, as parsed
    int32_t bounds[4] = {};           // left, top, right, bottom as stated, as parsed
    bool hasBitmapHash = false;       // the plain form has none
    RgnBitmapHash bitmap;
};

// False, with the reason, unless the bytes are exactly a header and L bytes of valid region
// data, with or without the bitmap's hash after them: a 32-byte header of type 1 whose
// count fills the region data, ordered bounds, and rectangles with left < right and
// top < bottom inside those bounds.
bool ParseRgnFile(std::span<const uint8_t> bytes, RgnFile& out, std::string* why = nullptr);
std::vector<uint8_t> EncodeRgnFile(const RgnFile& file);

// A file's last-write time as a FILETIME (100-ns ticks since 1601); false when it cannot be
// read (errno is kept).
bool FileWriteTime(const std::string& path, uint64_t& fileTime);

}  // namespace panel
