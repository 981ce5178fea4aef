/*
 * Checks the BMP decoder three ways. Files in each accepted layout must decode to one identical
 * bottom-up 24-bit DIB, and malformed files must be refused with a specific status and a reason
 * string. BMPs written by ffmpeg must decode to the pixels ffmpeg itself outputs as raw bgr24.
 * HandMade writes the test inputs field by field, apart from EncodeBmp24, so the decoder is not
 * checked only against its own encoder. The ffmpeg test skips itself when the tool is not
 * installed.
 */
#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/media/BitmapInfo.h"
#include "platform/media/BmpImage.h"

using namespace platform::media;

namespace {

// A BMP image written by hand: any bit count and compression, either row order.
std::vector<uint8_t> HandMade(const Dib24& src, uint16_t bits, bool topDown, uint32_t compression = kBiRgb) {
    platform::io::ByteWriter w;
    // Row length on disk, from DibStride; each row below is zero-filled up to exactly this many
    // bytes.
    uint64_t stride = DibStride(uint64_t(src.width), bits);
    bool masks = compression == kBiBitfields;
    // Pixels start after the 14-byte file header and the 40-byte information header, plus three
    // 4-byte colour masks when the compression is bit fields.
    uint32_t off = 54 + (masks ? 12 : 0);
    // The "BM" signature, little-endian; the malformed-file test overwrites these two bytes to get
    // NotBmp.
    w.u16(0x4D42);
    // File size field: the header bytes plus one padded row for each line of the picture.
    w.u32(static_cast<uint32_t>(off + stride * uint64_t(src.height)));
    w.u32(0);
    w.u32(off);
    BitmapInfoHeader h;
    h.biWidth = src.width;
    // A negative height tells a reader that the first stored row is the top of the picture.
    h.biHeight = topDown ? -src.height : src.height;
    h.biBitCount = bits;
    h.biCompression = compression;
    WriteBitmapInfoHeader(w, h);
    if (masks) {
        // Red, green and blue masks; with them each little-endian 32-bit pixel holds blue, green,
        // red and one unused byte, the same channel order as the 24-bit rows.
        w.u32(0x00FF0000);
        w.u32(0x0000FF00);
        w.u32(0x000000FF);
    }
    for (int32_t i = 0; i < src.height; ++i) {
        // The source DIB is bottom-up, so a top-down file starts from its last row: with height 3,
        // i = 0 writes row 2.
        int32_t y = topDown ? src.height - 1 - i : i;
        const uint8_t* row = src.bits.data() + size_t(src.stride) * size_t(y);
        size_t start = w.size();
        for (int32_t x = 0; x < src.width; ++x) {
            w.bytes(row + 3 * x, 3);
            // A filler byte that no mask covers; the decoder must drop it, because the result is
            // compared with the 24-bit source.
            if (bits == 32) w.u8(0xEE);
        }
        // Pads the row out to stride bytes, whatever the bit count wrote.
        w.zeros(start + stride - w.size());
    }
    return std::move(w.buffer());
}

}  // namespace

TEST(BmpImage, ReadsEveryLayoutIntoTheSameBottomUpDib) {
    Dib24 src = mediatest::Pattern(5, 3, 1);  // odd width: rows are padded
    struct Case { const char* name; std::vector<uint8_t> file; };
    // "ours" is the library's own encoder output, the reference that every hand-made layout must
    // match.
    Case cases[] = {
        {"ours", EncodeBmp24(src)},
        {"24 bottom-up", HandMade(src, 24, false)},
        {"24 top-down", HandMade(src, 24, true)},
        {"32 bottom-up", HandMade(src, 32, false)},
        {"32 top-down", HandMade(src, 32, true)},
        {"32 bit fields", HandMade(src, 32, false, kBiBitfields)},
    };
    for (const auto& c : cases) {
        Dib24 got;
        ASSERT_EQ(DecodeBmp(c.file, got), BmpStatus::Ok) << c.name;
        EXPECT_EQ(got.width, 5) << c.name;
        EXPECT_EQ(got.height, 3) << c.name;
        // Whatever the input bit count, the result is 24-bit: 5 pixels take 15 bytes, padded to
        // 16.
        EXPECT_EQ(got.stride, 16u) << c.name;
        // The whole buffer is compared, padding bytes included.
        EXPECT_EQ(got.bits, src.bits) << c.name;
    }
}

TEST(BmpImage, MalformedFilesGetTheirReason) {
    Dib24 src = mediatest::Pattern(4, 4, 2);
    // A 4x4 24-bit frame has 12-byte rows and no padding, so its pixels take 48 bytes, the figure
    // the truncation message below reports.
    std::vector<uint8_t> good = EncodeBmp24(src);
    // Copies the good file and overwrites bytes from offset on; at() throws rather than writing
    // past the end.
    auto with = [&](size_t offset, std::initializer_list<uint8_t> bytes) {
        auto f = good;
        size_t i = offset;
        for (uint8_t b : bytes) f.at(i++) = b;
        return f;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
    // Each refusal names what is wrong.
    struct Case { const char* name; std::vector<uint8_t> file; BmpStatus want; const char* why; };
    // Offsets follow the BMP header layout: 14 header size, 18 width, 22 height, 26 planes, 28 bit
    // count, 30 compression, 46 colour count, all little-endian. For example, {0, 0, 0, 0x40} at
    // 22 gives a height of 0x40000000 = 1073741824, and {0, 0, 1, 0} at 14 gives a header size of
    // 65536.
    Case cases[] = {
        {"empty", {}, BmpStatus::TooShort, "0 bytes, shorter than a BMP file header"},
        {"13 bytes", cut(13), BmpStatus::TooShort, "13 bytes"},
        {"not BM", with(0, {'P', 'K'}), BmpStatus::NotBmp, "not a BMP file"},
        {"header cut", cut(30), BmpStatus::Truncated, "information header cut short"},
        {"pixels one byte short", cut(good.size() - 1), BmpStatus::Truncated, "pixels cut short (47 of 48 bytes)"},
        {"header size larger than the file", with(14, {0, 0, 1, 0}), BmpStatus::Truncated, "larger than the file"},
        {"colour count past the end", with(46, {0xFF, 0xFF, 0xFF, 0xFF}), BmpStatus::Truncated, "pixels cut short (0 of"},
        {"core header", with(14, {12, 0, 0, 0}), BmpStatus::Unsupported, "old 12-byte header"},
        {"zero width", with(18, {0, 0, 0, 0}), BmpStatus::Unsupported, "size 0x4"},
        {"negative width", with(18, {0xFF, 0xFF, 0xFF, 0xFF}), BmpStatus::Unsupported, "size -1x4"},
        {"huge height", with(22, {0, 0, 0, 0x40}), BmpStatus::Unsupported, "size 4x1073741824"},
        {"zero height", with(22, {0, 0, 0, 0}), BmpStatus::Unsupported, "size 4x0"},
        {"8 bits", with(28, {8, 0}), BmpStatus::Unsupported, "8 bits per pixel (only 24- and 32-bit frames are read)"},
        {"RLE", with(30, {1, 0, 0, 0}), BmpStatus::Unsupported, "compression 1 at 24 bits"},
        {"two planes", with(26, {2, 0}), BmpStatus::Unsupported, "2 planes"},
        {"bit fields at 24 bits", with(30, {3, 0, 0, 0}), BmpStatus::Unsupported, "compression 3 at 24 bits"},
    };
    for (const auto& c : cases) {
        Dib24 got;
        std::string why;
        EXPECT_EQ(DecodeBmp(c.file, got, &why), c.want) << c.name;
        // The reason is matched as a substring, so messages may carry more text around it.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
    // Every prefix of a good file is refused, none is read past its end.
    for (size_t n = 0; n < good.size(); ++n) {
        Dib24 got;
        EXPECT_NE(DecodeBmp(cut(n), got), BmpStatus::Ok) << n;
    }
}

TEST(BmpImage, ReadsFfmpegBmps) {
    if (!mediatest::HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvbmp"));
    // bgr24 gives a 24-bit BMP and bgra a 32-bit one, the two bit counts the decoder reads.
    for (const char* fmt : {"bgr24", "bgra"}) {
        std::string file = dir.file(std::string("f-") + fmt + ".bmp");
        std::string raw = dir.file(std::string("f-") + fmt + ".raw");
        // One ffmpeg run writes the same test frame twice, as a BMP and as unpadded raw bgr24 to
        // compare against; the width 33 makes 99-byte rows, which the 24-bit BMP has to pad.
        ASSERT_EQ(mediatest::Run("ffmpeg -v error -y -f lavfi -i testsrc=size=33x17 -frames:v 1 -pix_fmt " +
                                 std::string(fmt) + " " + mediatest::Quote(file) + " -frames:v 1 -f rawvideo -pix_fmt bgr24 " +
                                 mediatest::Quote(raw)),
                  0);
        std::vector<uint8_t> bytes, pixels;
        ASSERT_TRUE(platform::io::ReadFileBytes(file, bytes));
        ASSERT_TRUE(platform::io::ReadFileBytes(raw, pixels));
        Dib24 got;
        ASSERT_EQ(DecodeBmp(bytes, got), BmpStatus::Ok) << fmt;
        EXPECT_EQ(got.width, 33);
        EXPECT_EQ(got.height, 17);
        // TopDownRows reverses the bottom-up DIB rows and drops their padding, matching the raw
        // file's layout.
        EXPECT_EQ(mediatest::TopDownRows(got), pixels) << fmt;
    }
}
