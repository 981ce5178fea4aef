#pragma once
// The 16-byte header of the child block that follows the file header.
#include <cstdint>

namespace panel {

struct CNTBTNBLOCK {
    uint32_t size;          // 24 + 32 x child count: the two image names and the records
    char magic[4];          // "BTTN"
    uint8_t reserved[8];    // not interpreted
};
static_assert(sizeof(CNTBTNBLOCK) == 16);

inline constexpr char kCntBlockMagic[4] = {'B', 'T', 'T', 'N'};
inline constexpr uint32_t kCntBlockFixedBytes = 24;  // the two 12-byte image names
inline constexpr uint32_t kCntRecordBytes = 32;

}  // namespace panel
