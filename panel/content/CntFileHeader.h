#pragma once
// The 32-byte header at the start of a .cnt file.
#include <cstdint>

namespace panel {

struct CNTFILEHEADER {
    char magic[4];          // "BTN2"
    uint8_t designer[18];   // written by the designer tool; counted in the checksum
    uint8_t reserved[8];    // not interpreted, not counted
    uint16_t checksum;      // sum of bytes 0..21 as signed bytes
};
static_assert(sizeof(CNTFILEHEADER) == 32);

inline constexpr char kCntFileMagic[4] = {'B', 'T', 'N', '2'};

// The signed 32-bit sum of the first 22 bytes, each taken as a signed byte.
int32_t CntHeaderSum(const uint8_t bytes[32]);
// Magic matches and the sum equals the zero-extended stored checksum (so a negative sum
// never matches).
bool CntHeaderValid(const uint8_t bytes[32]);

}  // namespace panel
