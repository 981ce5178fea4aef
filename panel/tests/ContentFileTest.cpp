// The .cnt format without windows: header checksum, block sizes, records, '_' targets.
#include <gtest/gtest.h>

#include <cstring>

#include "panel/content/ContentError.h"
#include "panel/content/ContentFile.h"
#include "panel/content/ContentFileImage.h"
#include "panel/tests/PanelFixture.h"

namespace {

using namespace panel;
using paneltest::ContentWith;
using paneltest::Rec;

// Encodes a test image into the bytes that ParseContentFile and DecodeContentFile read.
std::vector<uint8_t> Bytes(const ContentFileImage& image) { return EncodeContentFile(image); }

// Each case changes a fresh encoding of a one-record file and expects the parse code; 0 means the
// file is taken.
TEST(ContentFile, HeaderChecksumAcceptsAndRejects) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        int code;
    } cases[] = {
        {"as written", [](std::vector<uint8_t>&) {}, 0},
        {"wrong magic", [](std::vector<uint8_t>& b) { b[3] = '3'; }, kCntErrHeader},
        {"checksum off by one", [](std::vector<uint8_t>& b) { b[30] ^= 1; }, kCntErrHeader},
        {"byte 21 changed", [](std::vector<uint8_t>& b) { b[21] ^= 0x10; }, kCntErrHeader},
        {"bytes 22..29 are not counted", [](std::vector<uint8_t>& b) { b[25] = 0x77; }, 0},
        {"negative sum with the same low 16 bits",
         [](std::vector<uint8_t>& b) {
             // Writing the low 16 bits of the new sum into bytes 30 and 31 makes the stored
             // checksum match those bits, yet the parse must still refuse the negative sum.
             for (int i = 4; i < 22; ++i) b[i] = 0x80;  // 18 x -128 plus the magic: negative
             const uint32_t sum = uint32_t(CntHeaderSum(b.data()));
             b[30] = uint8_t(sum & 0xFF);
             b[31] = uint8_t((sum >> 8) & 0xFF);
         },
         kCntErrHeader},
        {"file shorter than the header", [](std::vector<uint8_t>& b) { b.resize(31); }, kCntErrHeader},
    };
    // The bytes are re-encoded for every case because each change edits them in place.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Bytes(ContentWith({Rec("OK", 1, 2, 3, 4)}));
        c.change(bytes);
        ContentFile parsed;
        EXPECT_EQ(ParseContentFile(bytes, parsed), c.code) << c.what;
    }
}

// The block holds 24 bytes of image names and then 32-byte records. The count comes from the
// stated size rounded down: 55 gives (55-24)/32 = 0 children and 56 gives 1.
TEST(ContentFile, BlockSizesAndShortRecords) {
    struct Case {
        const char* what;
        uint32_t blockSize;  // 0: the usual size
        size_t records;
        size_t cut;          // bytes removed from the end
        int code;
        size_t children;
    } cases[] = {
        {"size 24: no children", 24, 0, 0, 0, 0},
        {"size 55 rounds down to none", 55, 1, 0, 0, 0},
        {"size 56: one child", 56, 1, 0, 0, 1},
        {"size 23 is below the image names", 23, 0, 0, kCntErrBlock, 0},
        {"count past the end of the file", 24 + 32 * 3, 2, 0, kCntErrChild, 0},
        {"last record cut short", 0, 2, 1, kCntErrChild, 0},
        {"huge count is refused before allocating", 0xFFFFFFFFu, 1, 0, kCntErrChild, 0},
        {"no image names", 0, 0, 24, kCntErrChild, 0},
    };
    for (const Case& c : cases) {
        ContentFileImage image = ContentWith({});
        for (size_t i = 0; i < c.records; ++i) image.records.push_back(Rec("B" + std::to_string(i), 0, 0, 5, 5));
        image.blockSize = c.blockSize;
        std::vector<uint8_t> bytes = Bytes(image);
        // cut trims the tail. "no image names" removes all 24 bytes of an empty block, and "last
        // record cut short" removes one byte of the second record.
        bytes.resize(bytes.size() - c.cut);
        ContentFile parsed;
        EXPECT_EQ(ParseContentFile(bytes, parsed), c.code) << c.what;
        if (c.code == 0) {
            EXPECT_EQ(parsed.records.size(), c.children) << c.what;
        }
    }
    // Changing byte 36 spoils what this case calls the block magic, and cutting the file to 40
    // bytes leaves the block incomplete; both give kCntErrBlock.
    std::vector<uint8_t> bytes = Bytes(ContentWith({}));
    bytes[36] = 'X';
    ContentFile parsed;
    EXPECT_EQ(ParseContentFile(bytes, parsed), kCntErrBlock) << "block magic";
    bytes.resize(40);
    EXPECT_EQ(ParseContentFile(bytes, parsed), kCntErrBlock) << "block cut";
}

// The record name loses its trailing spaces, the background name its trailing spaces, and the face
// name everything from its first NUL on.
TEST(ContentFile, NamesAreTrimmedAndImageNamesCutAtNul) {
    ContentFileImage image = ContentWith({Rec("OK", 0, 0, 1, 1)});
    std::memcpy(image.records[0].name, "OK       X", 10);  // byte 9 is always dropped
    SetNameField(image.background, "back  ");
    std::memcpy(image.face.data(), "fa\0ce\0\0\0\0\0\0\0", 12);
    ContentFile parsed;
    ASSERT_EQ(ParseContentFile(Bytes(image), parsed), 0);
    EXPECT_STREQ(parsed.records[0].name, "OK");
    EXPECT_EQ(parsed.backgroundName, "back");
    EXPECT_EQ(parsed.faceName, "fa");
    // A CP1252 name becomes UTF-8.
    SetNameField(image.background, "caf\xe9");
    ASSERT_EQ(ParseContentFile(Bytes(image), parsed), 0);
    EXPECT_EQ(parsed.backgroundName, "caf\xc3\xa9");
}

// The pictures lie in the content's own image folder: a name that leads out is refused,
// with the field and the name.
TEST(ContentFile, ImageNamesArePlainNames) {
    // Each case sets both names padded with NULs, and expects the code and a reason that names the
    // field and quotes the name.
    struct Case {
        const char* background;
        const char* face;
        int code;  // 0: taken
        const char* said;
    } cases[] = {
        {"../s", "face", kCntErrBackground, "background image name '../s'"},
        {"..\\s", "face", kCntErrBackground, "background image name '..\\s'"},
        {"/etc/x", "face", kCntErrBackground, "background image name '/etc/x'"},
        {"bg", "sub/face", kCntErrFace, "face image name 'sub/face'"},
        {"bg", "..", kCntErrFace, "face image name '..'"},
        {"bg", "a\tb", kCntErrFace, "face image name"},
        {"bg.x", "face-2", 0, ""},
        {"bg", "", 0, ""},  // no face
    };
    for (const Case& c : cases) {
        ContentFileImage image = ContentWith({Rec("OK", 0, 0, 1, 1)});
        SetNameField(image.background, c.background, '\0');
        SetNameField(image.face, c.face, '\0');
        ContentFile parsed;
        std::string why;
        EXPECT_EQ(ParseContentFile(Bytes(image), parsed, &why), c.code) << c.background << " " << c.face;
        // For the accepted cases said is empty, so this check always passes; the refused cases
        // must also carry the phrase that is checked next.
        EXPECT_NE(why.find(c.said), std::string::npos) << why;
        if (c.code) {
            EXPECT_NE(why.find("is not a plain file name"), std::string::npos) << why;
        }
    }
}

// Both parsers skip '_' and one optional symbol from $%)*@. At load, at most two digits are read,
// so "_123" gives 12. The all-digits form reads every digit and gives -1 past the limit, so
// "_1234" fails against 200. A name with no digits gives -1 in both forms.
TEST(ContentFile, ImageChildTargets) {
    struct Case {
        const char* name;
        int atLoad;
        int allDigits;  // with a limit of 200
    } cases[] = {
        {"_19", 19, 19}, {"_$12", 12, 12}, {"_%3", 3, 3}, {"_)7", 7, 7}, {"_*1", 1, 1}, {"_@2", 2, 2},
        {"_5", 5, 5},    {"_123", 12, 123}, {"_1234", 12, -1}, {"_X1", -1, -1}, {"_", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageChildTargetAtLoad(c.name), c.atLoad) << c.name;
        EXPECT_EQ(ImageChildTargetAllDigits(c.name, 200), c.allDigits) << c.name;
    }
    // A target past the count, a missing one or the child itself is refused.
    for (const char* name : {"_05", "_A", "_01"}) {
        ContentFileImage image = ContentWith({Rec("BTN", 0, 0, 5, 5), Rec(name, 0, 0, 5, 5)});
        ContentFile parsed;
        EXPECT_EQ(ParseContentFile(Bytes(image), parsed), kCntErrChild) << name;
    }
}

// A decode-then-encode round trip must give the same bytes, which keeps unknown designer, header
// and block bytes and the trailing bytes.
TEST(ContentFile, DecodeThenEncodeGivesTheSameBytes) {
    ContentFileImage image = ContentWith({Rec("#STATIC", 1, 2, 3, 4, -1, 0, 0), Rec("_00", 5, 6, 7, 8, 9, 10, 2)});
    image.designer[3] = 0x42;
    image.headerTail[7] = 0x99;
    image.blockTail[0] = 0x11;
    image.trailing = {1, 2, 3};
    const std::vector<uint8_t> bytes = Bytes(image);
    ContentFileImage decoded;
    ASSERT_EQ(DecodeContentFile(bytes, decoded), 0);
    EXPECT_EQ(EncodeContentFile(decoded), bytes);
    // 24 + 64 + 20 = 108 is two records plus 20 loose bytes, and those bytes must survive the
    // round trip too.
    image.blockSize = 24 + 64 + 20;  // a size that is not a whole number of records
    const std::vector<uint8_t> odd = Bytes(image);
    ASSERT_EQ(DecodeContentFile(odd, decoded), 0);
    EXPECT_EQ(EncodeContentFile(decoded), odd);
}

}  // namespace
