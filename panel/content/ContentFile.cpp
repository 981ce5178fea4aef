/*
 * Checks the raw bytes of a content file and splits them into header, block header, two image
 * names and fixed-size child records, returning a CContentError code on the first fault.
 * ParseContentFile reads in a fixed order: 32 header bytes, 16 block bytes, 24 bytes holding two
 * 12-byte name fields, then the records, whose count comes from the block size. The record count
 * is checked against the bytes left and against kMaxContentChildren before anything is reserved. A
 * last pass checks every '_' record against the record list, using the two-digit reading of its
 * target.
 */
#include "panel/content/ContentFile.h"

#include <cstring>
#include <tuple>

#include "panel/content/ContentError.h"
#include "platform/io/ByteReader.h"
#include "platform/io/Paths.h"
#include "platform/text/LegacyText.h"

namespace panel {

// Example: "BACK.BMP  " followed by a NUL stops n at 10 on the NUL, then the two trailing blanks
// are trimmed, leaving 8 bytes.
std::string ImageNameFromField(const uint8_t field[12]) {
    size_t n = 0;
    while (n < 12 && field[n] != 0) ++n;
    while (n > 0 && field[n - 1] == ' ') --n;
    return platform::text::LegacyToUtf8(std::string_view(reinterpret_cast<const char*>(field), n));
}

int ImageChildPrefixLength(const char* name) {
    // name[1] is read only after a '_'. Examples: "_$12" gives 2, "_12" gives 1, "A" gives 0.
    if (name[0] != '_') return 0;
    switch (name[1]) {
    case '$': case '%': case ')': case '*': case '@': return 2;
    default: return 1;
    }
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int ImageChildTargetAtLoad(const char* name) {
    const char* p = name + ImageChildPrefixLength(name);
    int value = -1;
    // At most two digits are read, and reading stops at the first non-digit. Examples: "_123"
    // gives 12, "_$7x" gives 7, "_ab" gives -1.
    for (int i = 0; i < 2 && IsDigit(p[i]); ++i) value = (value < 0 ? 0 : value * 10) + (p[i] - '0');
    return value;
}

// Reads every digit but gives up once the value reaches limit. With limit 100, "_123" goes 1, 12,
// 123 and then returns -1; with limit 200 it gives 123.
int ImageChildTargetAllDigits(const char* name, int limit) {
    const char* p = name + ImageChildPrefixLength(name);
    int value = -1;
    for (; IsDigit(*p); ++p) {
        value = (value < 0 ? 0 : value * 10) + (*p - '0');
        if (value >= limit) return -1;  // never past the array (and never overflowing)
    }
    return value;
}

int ParseContentFile(std::span<const uint8_t> bytes, ContentFile& out, std::string* why) {
    // out is reset first, so after a failure it holds only the parts read before the fault.
    out = ContentFile{};
    platform::io::ByteReader r(bytes);
    std::span<const uint8_t> head;
    if (!r.view(32, head) || !CntHeaderValid(head.data())) return kCntErrHeader;
    std::memcpy(&out.header, head.data(), 32);
    // The checksum is set explicitly from bytes 30 and 31, low byte first.
    out.header.checksum = uint16_t(head[30] | (head[31] << 8));

    std::span<const uint8_t> block;
    if (!r.view(16, block) || std::memcmp(block.data() + 4, kCntBlockMagic, 4) != 0) return kCntErrBlock;
    // Little-endian, from block bytes 0 to 3.
    out.block.size = uint32_t(block[0] | (block[1] << 8) | (block[2] << 16) | (uint32_t(block[3]) << 24));
    std::memcpy(out.block.magic, block.data() + 4, 4);
    std::memcpy(out.block.reserved, block.data() + 8, 8);
    // A size below the fixed part would wrap the unsigned subtraction that gives the count below.
    if (out.block.size < kCntBlockFixedBytes) return kCntErrBlock;

    std::span<const uint8_t> names;
    if (!r.view(24, names)) return kCntErrChild;
    out.backgroundName = ImageNameFromField(names.data());
    out.faceName = ImageNameFromField(names.data() + 12);
    // The pictures lie in the content's image folder: a name cannot lead out of it.
    for (const auto& [name, code, what] : {std::tuple{&out.backgroundName, kCntErrBackground, "background"},
                                           std::tuple{&out.faceName, kCntErrFace, "face"}}) {
        // An empty name passes this check; only a name that is not a plain file name is refused.
        if (name->empty() || platform::io::IsPlainName(*name)) continue;
        if (why) *why = std::string(what) + " image name '" + *name + "' is not a plain file name";
        return code;
    }

    // The count is the bytes past the fixed part divided by 32 (the shift). A size of 120 gives 3,
    // and so does 130: the six extra bytes are not counted.
    const uint64_t count = (uint64_t(out.block.size) - kCntBlockFixedBytes) >> 5;
    // This test comes first, so a forged block size cannot force a huge reserve.
    if (count * kCntRecordBytes > r.remaining()) {  // checked before allocating
        if (why) *why = "the file ends inside its " + std::to_string(count) + " child records";
        return kCntErrChild;
    }
    if (count > kMaxContentChildren) {
        if (why)
            *why = std::to_string(count) + " children, more than the " + std::to_string(kMaxContentChildren) +
                   " a panel may have";
        return kCntErrChild;
    }
    out.records.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        std::span<const uint8_t> rec;
        // The result is not checked, because the remaining-bytes test above already proved all
        // count records are there.
        r.view(kCntRecordBytes, rec);
        out.records.push_back(DecodeChildRecord(rec.data()));
    }
    // This runs as a second pass, once every record is read, because a target may point forward.
    for (size_t i = 0; i < out.records.size(); ++i) {
        const CNTCHILDREC& rec = out.records[i];
        if (rec.name[0] != '_') continue;
        const int t = ImageChildTargetAtLoad(rec.name);
        // With 3 records, "_5" is refused because it is past the count, and child 1 named "_01" is
        // refused because it points at itself.
        if (t < 0 || uint64_t(t) >= count || size_t(t) == i) {
            if (why) *why = "child " + std::to_string(i) + " shows the image of a child that is not there";
            return kCntErrChild;
        }
    }
    return 0;
}

}  // namespace panel
