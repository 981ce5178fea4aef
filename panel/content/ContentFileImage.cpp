/*
 * Converts between a content file's bytes and a ContentFileImage that keeps every byte, so
 * decoding and then encoding gives the same file. DecodeContentFile runs the full ParseContentFile
 * check first. It then copies header tail, block tail and name fields straight from the bytes at
 * fixed offsets, with records from offset 72 in 32-byte steps, and keeps whatever follows the last
 * record. EncodeContentFile writes the same offsets, recomputes the header checksum, and writes
 * either the stored block size or the usual one.
 */
#include "panel/content/ContentFileImage.h"

#include <cstring>

#include "panel/content/CntBlockHeader.h"
#include "panel/content/CntFileHeader.h"
#include "panel/content/ContentFile.h"

namespace panel {

uint32_t ContentFileImage::StatedBlockSize() const {
    // blockSize 0 means the usual size. With 3 records that is 24 + 32 × 3 = 120.
    return blockSize ? blockSize : uint32_t(kCntBlockFixedBytes + kCntRecordBytes * records.size());
}

std::vector<uint8_t> EncodeContentFile(const ContentFileImage& f) {
    // The buffer holds header, block header and name fields (32 + 16 + 24), then the records; the
    // trailing bytes are appended at the end.
    std::vector<uint8_t> out(32 + 16 + 24 + kCntRecordBytes * f.records.size());
    std::memcpy(out.data(), kCntFileMagic, 4);
    std::memcpy(out.data() + 4, f.designer.data(), 18);
    std::memcpy(out.data() + 22, f.headerTail.data(), 8);
    // The sum is taken once the magic, designer bytes and header tail are in place. It is then
    // stored low byte first at bytes 30 and 31.
    const uint16_t sum = uint16_t(CntHeaderSum(out.data()));
    out[30] = uint8_t(sum & 0xFF);
    out[31] = uint8_t(sum >> 8);
    const uint32_t size = f.StatedBlockSize();
    for (int i = 0; i < 4; ++i) out[32 + i] = uint8_t(size >> (8 * i));
    std::memcpy(out.data() + 36, kCntBlockMagic, 4);
    std::memcpy(out.data() + 40, f.blockTail.data(), 8);
    std::memcpy(out.data() + 48, f.background.data(), 12);
    std::memcpy(out.data() + 60, f.face.data(), 12);
    for (size_t i = 0; i < f.records.size(); ++i) EncodeChildRecord(f.records[i], out.data() + 72 + 32 * i);
    out.insert(out.end(), f.trailing.begin(), f.trailing.end());
    return out;
}

int DecodeContentFile(std::span<const uint8_t> bytes, ContentFileImage& out) {
    ContentFile parsed;
    if (int code = ParseContentFile(bytes, parsed)) return code;
    out = ContentFileImage{};
    std::memcpy(out.designer.data(), bytes.data() + 4, 18);
    std::memcpy(out.headerTail.data(), bytes.data() + 22, 8);
    std::memcpy(out.blockTail.data(), bytes.data() + 40, 8);
    std::memcpy(out.background.data(), bytes.data() + 48, 12);
    std::memcpy(out.face.data(), bytes.data() + 60, 12);
    const size_t n = parsed.records.size();
    for (size_t i = 0; i < n; ++i) {
        CNTCHILDREC rec = parsed.records[i];
        // The 10 name bytes are taken from the file itself, so the padding stays as stored
        // whatever DecodeChildRecord made of the name.
        std::memcpy(rec.name, bytes.data() + 72 + 32 * i, 10);  // as stored
        out.records.push_back(rec);
    }
    // The size is kept only when it is unusual. A file stating 130 for 3 records keeps 130; one
    // stating 120 stores 0, and encoding recomputes 120.
    if (parsed.block.size != kCntBlockFixedBytes + kCntRecordBytes * n) out.blockSize = parsed.block.size;
    // ParseContentFile has already proved that the records end within the bytes, so this offset is
    // not past the end.
    out.trailing.assign(bytes.begin() + std::ptrdiff_t(72 + 32 * n), bytes.end());
    return 0;
}

bool SetNameField(std::span<uint8_t> field, const std::string& text, char pad) {
    // Text that is too long leaves the field untouched. Shorter text is padded, so "AB" in a
    // 4-byte field becomes 'A', 'B', blank, blank, with no terminator.
    if (text.size() > field.size()) return false;
    std::memset(field.data(), uint8_t(pad), field.size());
    std::memcpy(field.data(), text.data(), text.size());
    return true;
}

CNTCHILDREC MakeChildRecord(const std::string& name, CntRect16 resp, CntRect16 image, int16_t faceX, int16_t faceY,
                            int16_t frames) {
    CNTCHILDREC rec{};
    // The name is cut to 10 first, so SetNameField cannot refuse it.
    SetNameField(std::span<uint8_t>(reinterpret_cast<uint8_t*>(rec.name), 10), name.substr(0, 10));
    rec.resp = resp;
    rec.image = image;
    rec.faceX = faceX;
    rec.faceY = faceY;
    rec.frames = frames;
    return rec;
}

}  // namespace panel
