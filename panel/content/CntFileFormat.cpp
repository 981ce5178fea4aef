/*
 * Reads and writes the fixed binary parts of a content file. The 32-byte file header is checked by
 * its magic and a checksum, and 32-byte child records are converted to and from little-endian
 * 16-bit fields. Error codes map to texts, which CContentError::what also uses.
 */
#include <cstring>

#include "panel/content/CntChildRecord.h"
#include "panel/content/CntFileHeader.h"
#include "panel/content/ContentError.h"

namespace panel {

// Each byte counts as signed, so 0xFF adds -1 rather than 255.
int32_t CntHeaderSum(const uint8_t bytes[32]) {
    int32_t sum = 0;
    for (int i = 0; i < 22; ++i) sum += int8_t(bytes[i]);
    return sum;
}

bool CntHeaderValid(const uint8_t bytes[32]) {
    if (std::memcmp(bytes, kCntFileMagic, 4) != 0) return false;
    // The stored sum is an unsigned 16-bit value from bytes 30 and 31, so a header whose sum is
    // negative never validates.
    const uint16_t stored = uint16_t(bytes[30] | (bytes[31] << 8));
    return CntHeaderSum(bytes) == int32_t(stored);
}

// Example: bytes FE FF read as 0xFFFE, which is -2.
static int16_t Le16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
static void PutLe16(uint8_t* p, int16_t v) {
    p[0] = uint8_t(uint16_t(v) & 0xFF);
    p[1] = uint8_t(uint16_t(v) >> 8);
}

CNTCHILDREC DecodeChildRecord(const uint8_t bytes[32]) {
    CNTCHILDREC rec{};
    std::memcpy(rec.name, bytes, 10);
    rec.name[9] = 0;
    // Blanks and NULs are cleared from the end until another character is met, so "AB  X   " keeps
    // its inner blanks as "AB  X". Forcing name[9] to NUL drops a tenth name character.
    for (int i = 8; i >= 0 && (rec.name[i] == ' ' || rec.name[i] == 0); --i) rec.name[i] = 0;
    int16_t* fields[] = {&rec.resp.x,  &rec.resp.y,  &rec.resp.cx,  &rec.resp.cy, &rec.image.x, &rec.image.y,
                         &rec.image.cx, &rec.image.cy, &rec.faceX, &rec.faceY,   &rec.frames};
    // The eleven fields follow the name in record order and fill bytes 10 to 31.
    for (int i = 0; i < 11; ++i) *fields[i] = Le16(bytes + 10 + 2 * i);
    return rec;
}

void EncodeChildRecord(const CNTCHILDREC& rec, uint8_t bytes[32]) {
    // The name is written back unchanged, so a decoded record re-encodes with NULs where the file
    // had blank padding.
    std::memcpy(bytes, rec.name, 10);
    const int16_t fields[] = {rec.resp.x,  rec.resp.y,  rec.resp.cx,  rec.resp.cy, rec.image.x, rec.image.y,
                              rec.image.cx, rec.image.cy, rec.faceX, rec.faceY,   rec.frames};
    for (int i = 0; i < 11; ++i) PutLe16(bytes + 10 + 2 * i, fields[i]);
}

const char* ContentErrorText(int code) {
    switch (code) {
    case kCntErrOpen: return "content file does not open";
    case kCntErrClose: return "content file does not close";
    case kCntErrHeader: return "content header missing or invalid (magic or checksum)";
    case kCntErrBlock: return "child block header missing, not BTTN, or its size below 24";
    case kCntErrBackground: return "background image missing, unreadable or of an unsupported extension";
    case kCntErrFace: return "face image missing, unreadable or of an unsupported extension";
    case kCntErrRegion: return "background gives an empty window region";
    case kCntErrChild: return "child record short or its image-child target past the child count";
    case kCntErrWindow: return "a child window cannot be created";
    // Any code not listed gets a generic text rather than an empty one.
    default: return "unknown content error";
    }
}

const char* CContentError::what() const noexcept { return ContentErrorText(code_); }

}  // namespace panel
