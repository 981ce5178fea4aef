#pragma once
#include <cstdint>

namespace platform::media {

// Constants of the AVI and OpenDML layouts shared by the writer and the reader.
constexpr uint32_t kAvifHasIndex = 0x10;
constexpr uint32_t kAvifIsInterleaved = 0x100;
constexpr uint32_t kAviifKeyFrame = 0x10;
constexpr uint8_t kAviIndexOfIndexes = 0x00;
constexpr uint8_t kAviIndexOfChunks = 0x01;
// Room kept in each stream header list for the OpenDML super index.
constexpr uint32_t kSuperIndexEntries = 256;
constexpr uint32_t kSuperIndexBody = 24 + 16 * kSuperIndexEntries;

}  // namespace platform::media
