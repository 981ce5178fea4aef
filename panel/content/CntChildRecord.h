#pragma once
// One 32-byte child record of a .cnt file (little-endian signed 16-bit numbers).
#include <cstdint>

#include "panel/content/CntRect16.h"

namespace panel {

struct CNTCHILDREC {
    char name[10];       // first character = kind, blank padded
    CntRect16 resp;      // response rectangle
    CntRect16 image;     // image rectangle (its size is also the cell size)
    int16_t faceX;       // origin of the child's cells in the face strip; negative: no image window
    int16_t faceY;
    int16_t frames;      // animation frames; 0 for plain buttons
};
static_assert(sizeof(CNTCHILDREC) == 32);

// Decodes one record from 32 file bytes; the name's trailing blanks become NUL and its
// last byte is always NUL.
CNTCHILDREC DecodeChildRecord(const uint8_t bytes[32]);
// The 32 file bytes of a record (the name written as stored, NULs kept).
void EncodeChildRecord(const CNTCHILDREC& rec, uint8_t bytes[32]);

}  // namespace panel
