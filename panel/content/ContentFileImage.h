#pragma once
// Every byte of a .cnt file in fields: what the tools read, print and write back. Encoding
// a decoded file gives the same bytes.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "panel/content/CntChildRecord.h"

namespace panel {

struct ContentFileImage {
    std::array<uint8_t, 18> designer{};    // header bytes 4..21 (in the checksum)
    std::array<uint8_t, 8> headerTail{};   // header bytes 22..29
    std::array<uint8_t, 8> blockTail{};    // block bytes 8..15
    uint32_t blockSize = 0;                // 0: 24 + 32 x records (the usual size)
    std::array<uint8_t, 12> background{};  // image name fields as stored
    std::array<uint8_t, 12> face{};
    std::vector<CNTCHILDREC> records;      // names as stored (padding kept)
    std::vector<uint8_t> trailing;         // bytes after the last record

    uint32_t StatedBlockSize() const;
};

// The file's bytes; the checksum is computed.
std::vector<uint8_t> EncodeContentFile(const ContentFileImage& file);
// 0, or the loader's error code when the bytes are not a valid content file.
int DecodeContentFile(std::span<const uint8_t> bytes, ContentFileImage& out);

// A name field from text: the bytes, then blanks up to the field size (false when longer).
bool SetNameField(std::span<uint8_t> field, const std::string& text, char pad = ' ');
// A record with the name padded with blanks.
CNTCHILDREC MakeChildRecord(const std::string& name, CntRect16 resp, CntRect16 image, int16_t faceX, int16_t faceY,
                            int16_t frames);

}  // namespace panel
