/*
 * Tests the BMP and TGA decoders on byte images built by MakeBmp and MakeTga, and tests the
 * extension-based loader on files in a private temporary directory. Successful decodes are checked
 * for size, depth and exact bytes: BGR pixels come out as RGB, and rows come out top first.
 * Malformed inputs are tabulated with the one diagnostic each must log. A refusal must leave the
 * image null, and for BMP it must leave the width at -1.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "platform/diag/Diagnostics.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "render/RKImageLoad.h"
#include "render/tests/ImageBytes.h"

using platform::diag::Capture;
using rktest::MakeBmp;
using rktest::MakeTga;

namespace {
// w, h and bits start at -1 so a test can see whether a decoder wrote them. bytes(n) copies the
// first n bytes of the image, so n must fit the decoded size.
struct Loaded {
    RKImage image;
    int w = -1, h = -1, bits = -1;
    std::vector<uint8_t> bytes(size_t n) const { return std::vector<uint8_t>(image.get(), image.get() + n); }
};
Loaded Bmp(const std::vector<uint8_t>& f) {
    Loaded l;
    l.image = rkDecodeBmp(f, "t.bmp", &l.w, &l.h, &l.bits);
    return l;
}
Loaded Tga(const std::vector<uint8_t>& f) {
    Loaded l;
    l.image = rkDecodeTga(f, "t.tga", &l.w, &l.h, &l.bits);
    return l;
}
}  // namespace

TEST(RKLoadBmp, ThreeByOneBottomUpLoadsAsRgb) {
    // File pixels B, G, R; a row of 9 bytes padded to 12.
    const auto f = MakeBmp(3, 1, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // 54 header bytes plus 9 data bytes padded to 12.
    ASSERT_EQ(f.size(), 54u + 12u);
    Loaded l = Bmp(f);
    ASSERT_TRUE(l.image);
    EXPECT_EQ(l.w, 3);
    EXPECT_EQ(l.h, 1);
    EXPECT_EQ(l.bits, 24);
    EXPECT_EQ(l.bytes(9), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
}

TEST(RKLoadBmp, RowOrderFollowsTheHeightSign) {
    const std::vector<uint8_t> rows = {10, 11, 12, 20, 21, 22};  // file rows 0 and 1, one pixel each
    Loaded up = Bmp(MakeBmp(1, 2, 24, rows));
    ASSERT_TRUE(up.image);
    // With a positive height, the last file row becomes the first output row.
    EXPECT_EQ(up.bytes(6), (std::vector<uint8_t>{22, 21, 20, 12, 11, 10}));  // bottom-up file
    // A negative height is read top-down and reported as positive.
    Loaded down = Bmp(MakeBmp(1, -2, 24, rows));
    ASSERT_TRUE(down.image);
    EXPECT_EQ(down.h, 2);
    EXPECT_EQ(down.bytes(6), (std::vector<uint8_t>{12, 11, 10, 22, 21, 20}));
}

TEST(RKLoadBmp, EightBitHasAPaletteThenIndices) {
    // Two palette entries given (B, G, R, reserved), the rest are zero.
    Loaded l = Bmp(MakeBmp(2, 1, 8, {1, 0}, 2, {1, 2, 3, 0, 4, 5, 6, 0}));
    ASSERT_TRUE(l.image);
    EXPECT_EQ(l.bits, 8);
    // The 8-bit output is a 256-entry palette of 4 bytes each (1024 bytes) followed by one index
    // per pixel. Entries are reordered to R, G, B, reserved, and unlisted entries stay zero.
    const auto b = l.bytes(1024 + 2);
    EXPECT_EQ((std::vector<uint8_t>(b.begin(), b.begin() + 8)), (std::vector<uint8_t>{3, 2, 1, 0, 6, 5, 4, 0}));
    EXPECT_EQ(b[1023], 0);
    EXPECT_EQ(b[1024], 1);
    EXPECT_EQ(b[1025], 0);
}

TEST(RKLoadBmp, MalformedFilesAreRefused) {
    const auto good = MakeBmp(2, 2, 24, std::vector<uint8_t>(12, 7));
    // Each patch writes into a copy of the file at a header byte offset, in host byte order.
    auto patch32 = [](std::vector<uint8_t> f, size_t at, uint32_t v) {
        std::memcpy(f.data() + at, &v, 4);
        return f;
    };
    auto patch16 = [](std::vector<uint8_t> f, size_t at, uint16_t v) {
        std::memcpy(f.data() + at, &v, 2);
        return f;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* message;
    };
    // In the good file, each row is 6 data bytes padded to 8, so the pixel data is 16 bytes.
    // Height 3 or width 3 needs 24 bytes and counts as truncated. An offset of 20 points inside
    // the header, INT_MIN cannot be negated into a row count, and 257 palette entries need 1028
    // bytes.
    const Case cases[] = {
        {"empty", {}, "RK:Truncated BMP header : t.bmp\n"},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 40), "RK:Truncated BMP header : t.bmp\n"},
        {"16 bits", patch16(good, 28, 16), "RK:Depth = 16 ! BMP file can only be 24 or 8 bits\n"},
        {"compressed", patch32(good, 30, 1), "RK:Unsupported BMP header (size 40, planes 1, compression 1) : t.bmp\n"},
        {"two planes", patch16(good, 26, 2), "RK:Unsupported BMP header (size 40, planes 2, compression 0) : t.bmp\n"},
        {"small info header", patch32(good, 14, 12), "RK:Unsupported BMP header (size 12, planes 1, compression 0) : t.bmp\n"},
        {"huge info header", patch32(good, 14, 0xFFFFFFF0u), "RK:Unsupported BMP header (size 4294967280, planes 1, compression 0) : t.bmp\n"},
        {"zero width", patch32(good, 18, 0), "RK:Bad BMP size 0 x 2 : t.bmp\n"},
        {"negative width", patch32(good, 18, uint32_t(-2)), "RK:Bad BMP size -2 x 2 : t.bmp\n"},
        {"zero height", patch32(good, 22, 0), "RK:Bad BMP size 2 x 0 : t.bmp\n"},
        {"lowest height", patch32(good, 22, uint32_t(INT_MIN)), "RK:Bad BMP size 2 x -2147483648 : t.bmp\n"},
        {"huge size", patch32(patch32(good, 18, 100000), 22, 100000), "RK:Bad BMP size 100000 x 100000 : t.bmp\n"},
        {"rows missing", patch32(good, 22, 3), "RK:Truncated BMP file : t.bmp\n"},
        {"wide rows", patch32(good, 18, 3), "RK:Truncated BMP file : t.bmp\n"},
        {"offset past end", patch32(good, 10, 1000), "RK:Truncated BMP file : t.bmp\n"},
        {"offset inside header", patch32(good, 10, 20), "RK:Truncated BMP file : t.bmp\n"},
        {"cut last row", std::vector<uint8_t>(good.begin(), good.end() - 6), "RK:Truncated BMP file : t.bmp\n"},
        {"big palette", patch32(MakeBmp(1, 1, 8, {0}), 46, 257), "RK:Truncated BMP file : t.bmp\n"},
    };
    for (const Case& c : cases) {
        Capture cap;
        Loaded l = Bmp(c.file);
        EXPECT_FALSE(l.image) << c.what;
        EXPECT_EQ(cap.joined(), c.message) << c.what;
        EXPECT_EQ(l.w, -1) << c.what;
    }
    // The last row may lack its padding; the pixel offset is honoured.
    Loaded unpadded = Bmp(std::vector<uint8_t>(good.begin(), good.end() - 2));
    EXPECT_TRUE(unpadded.image);
    auto shifted = good;
    shifted.insert(shifted.begin() + 54, {9, 9, 9, 9});
    // Four filler bytes follow the header, and offset 58 skips them, so the pixels read back
    // unchanged.
    Loaded moved = Bmp(patch32(shifted, 10, 58));
    ASSERT_TRUE(moved.image);
    EXPECT_EQ(moved.bytes(12), std::vector<uint8_t>(12, 7));
}

TEST(RKLoadTga, RowOrderChannelsAndIdField) {
    const std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6};  // two rows of one 24-bit pixel (B, G, R)
    // Descriptor 0 means bottom-up rows. The 2-byte id field is skipped.
    Loaded bottomUp = Tga(MakeTga(1, 2, 24, 0, rows, {'i', 'd'}));
    ASSERT_TRUE(bottomUp.image);
    EXPECT_EQ(bottomUp.bits, 24);
    EXPECT_EQ(bottomUp.bytes(6), (std::vector<uint8_t>{6, 5, 4, 3, 2, 1}));
    // Descriptor 8 keeps the file order; 32-bit pixels B, G, R, A become R, G, B, A.
    Loaded rgba = Tga(MakeTga(1, 2, 32, 8, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(rgba.image);
    EXPECT_EQ(rgba.bits, 32);
    EXPECT_EQ(rgba.bytes(8), (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
}

TEST(RKLoadTga, MalformedFilesAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* message;
    };
    const Case cases[] = {
        {"short header", std::vector<uint8_t>(10, 0), "RK:Truncated TGA header : t.tga\n"},
        {"run-length", MakeTga(1, 1, 24, 0, {1, 2, 3}, {}, 10), "RK:Can only process True Color TAGA (t.tga)\n"},
        {"16 bits", MakeTga(1, 1, 16, 0, {1, 2}), "RK:Depth = 16 ! TGA file can only be 24 or 32 bits\n"},
        {"zero width", MakeTga(0, 1, 24, 0, {}), "RK:Bad TGA size 0 x 1 : t.tga\n"},
        {"rows missing", MakeTga(2, 2, 24, 0, {1, 2, 3, 4, 5, 6}), "RK:Truncated TGA file : t.tga\n"},
        {"id past end", MakeTga(1, 1, 24, 0, {}, std::vector<uint8_t>(200, 0)), "RK:Truncated TGA file : t.tga\n"},
        {"huge", MakeTga(65535, 65535, 32, 0, {}), "RK:Bad TGA size 65535 x 65535 : t.tga\n"},
    };
    for (const Case& c : cases) {
        Capture cap;
        Loaded l = Tga(c.file);
        EXPECT_FALSE(l.image) << c.what;
        EXPECT_EQ(cap.joined(), c.message) << c.what;
    }
}

TEST(RKLoadImage, DispatchesOnTheExtension) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("rkimage"));
    const std::string upper = dir.file("PHOTO.BMP");
    ASSERT_TRUE(platform::io::WriteFileAtomically(upper, MakeBmp(1, 1, 24, {1, 2, 3})));
    const std::string tga = dir.file("t.Tga");
    ASSERT_TRUE(platform::io::WriteFileAtomically(tga, MakeTga(1, 1, 24, 0, {1, 2, 3})));
    int w = 0, h = 0, bits = 0;
    // Extensions match regardless of case, as .BMP and .Tga show.
    EXPECT_TRUE(rkLoadImage(upper, &w, &h, &bits));
    EXPECT_EQ(bits, 24);
    EXPECT_TRUE(rkLoadImage(tga, &w, &h, &bits));

    Capture cap;
    // A two-letter extension is refused as a bad name, while .png is a valid name but an
    // unsupported type.
    EXPECT_FALSE(rkLoadImage("a.bm", &w, &h, &bits));
    EXPECT_EQ(cap.joined(), "RK:Bad file name : a.bm\n");
    cap.clear();
    EXPECT_FALSE(rkLoadImage("photo.png", &w, &h, &bits));
    EXPECT_EQ(cap.joined(), "RK:Unsupported file type : png\n");
    cap.clear();
    EXPECT_FALSE(rkLoadImage(dir.file("missing.bmp"), &w, &h, &bits));
    // A missing file logs three messages: a bare "RK:" prefix, then a text naming the file.
    const auto texts = cap.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "RK:");
    EXPECT_NE(texts[1].find("missing.bmp"), std::string::npos) << texts[1];
}
