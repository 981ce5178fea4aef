// JPEG pictures decoded at reduced size: the divisor picked for a picture and a wanted
// size, the colours and sizes that come out, and damaged, truncated, oversized or
// foreign-model files refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image/ReducedJpeg.h"
#include "platform/image/tests/TestJpeg.h"

namespace {
using namespace platform::image;
using platform::image::test_jpeg::MakeJpeg;

// Builds a JPEG from MakeJpeg's two colours, red and blue, which the decode test below shows fill
// the left and right halves.
std::vector<uint8_t> RedBlue(int width, int height) { return MakeJpeg(width, height, JCS_RGB, {255, 0, 0}, {0, 0, 255}); }

// Halving steps up to 8 are tried, and each side rounds up. For 4000 x 3000 wanting 501 x 375, 1/8
// gives 500 x 375, which is too narrow, so 4 is chosen. For 4001 x 3001, 1/8 gives 501 x 376, so 8
// is kept. A zero source side falls back to 1. A zero wanted size allows 8.
TEST(ReducedJpeg, TheDivisorIsTheLargestThatStillFillsTheWantedSize) {
    struct Case {
        int width, height, minWidth, minHeight, divisor;
    } cases[] = {
        {4000, 3000, 200, 150, 8},  // 500 x 375
        {4000, 3000, 500, 375, 8},  // exactly 1/8
        {4000, 3000, 501, 375, 4},
        {1600, 1200, 200, 150, 8},  // exactly 1/8
        {1600, 1200, 250, 188, 4},
        {800, 600, 200, 150, 4},
        {400, 300, 200, 150, 2},
        {400, 300, 201, 150, 1},
        {300, 400, 150, 200, 2},  // portrait
        {1, 4000, 1, 200, 8},     // sides round up: 1 / 8 is one pixel
        {4001, 3001, 501, 376, 8},
        {100, 100, 200, 200, 1},  // smaller than wanted: full size
        {0, 100, 10, 10, 1},
        {100, 100, 0, 0, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReducedJpegDivisor(c.width, c.height, c.minWidth, c.minHeight), c.divisor)
            << c.width << "x" << c.height << " for " << c.minWidth << "x" << c.minHeight;
}

// Each case encodes 400 x 240 and states the size it expects back, so the chosen divisor shows in
// the result. 100 x 60 is exactly 1/4. 101 x 60 forces 1/2, giving 200 x 120. 50 x 30 is 1/8.
// Output is BGR, so RGB red {255, 0, 0} reads back as {0, 0, 255}. Grey is widened to three equal
// channels.
TEST(ReducedJpeg, DecodesAtTheReducedSizeInBgr) {
    struct Case {
        J_COLOR_SPACE space;
        std::vector<uint8_t> left, right;
        int minWidth, minHeight, width, height;
        uint8_t leftBgr[3], rightBgr[3];
    } cases[] = {
        {JCS_RGB, {255, 0, 0}, {0, 0, 255}, 100, 60, 100, 60, {0, 0, 255}, {255, 0, 0}},        // 1/4
        {JCS_RGB, {255, 0, 0}, {0, 0, 255}, 101, 60, 200, 120, {0, 0, 255}, {255, 0, 0}},       // 1/2
        {JCS_RGB, {0, 255, 0}, {255, 255, 0}, 400, 240, 400, 240, {0, 255, 0}, {0, 255, 255}},  // full size
        {JCS_GRAYSCALE, {30}, {220}, 50, 30, 50, 30, {30, 30, 30}, {220, 220, 220}},            // 1/8
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> jpeg = MakeJpeg(400, 240, c.space, c.left, c.right);
        ReducedJpeg out;
        std::string error;
        ASSERT_EQ(DecodeReducedJpeg(jpeg, c.minWidth, c.minHeight, out, &error), ReducedJpegResult::Decoded) << error;
        EXPECT_EQ(out.sourceWidth, 400);
        EXPECT_EQ(out.sourceHeight, 240);
        ASSERT_EQ(out.picture.width, c.width);
        ASSERT_EQ(out.picture.height, c.height);
        ASSERT_EQ(out.picture.pixels.size(), size_t(c.width) * size_t(c.height) * 3);
        // a pixel well inside each half, in the middle row
        const size_t row = size_t(c.height / 2) * size_t(c.width) * 3;
        for (int k = 0; k < 3; ++k) {
            // Sampling at a quarter and three quarters of the width keeps away from the seam
            // between the halves. The tolerance of 8 absorbs lossy coding.
            EXPECT_NEAR(out.picture.pixels[row + size_t(c.width / 4) * 3 + size_t(k)], c.leftBgr[k], 8)
                << c.width << " channel " << k;
            EXPECT_NEAR(out.picture.pixels[row + size_t(c.width * 3 / 4) * 3 + size_t(k)], c.rightBgr[k], 8)
                << c.width << " channel " << k;
        }
    }
}

// Each refused case must fail with the file name as a prefix and a reason. It must also leave the
// output picture empty.
TEST(ReducedJpeg, DamagedAndTruncatedFilesAreRefused) {
    const std::vector<uint8_t> good = RedBlue(640, 480);
    // the start-of-frame marker, to write a bigger size into it
    size_t sof = 0;
    // The bound i + 9 guarantees that bytes sof + 5 to sof + 8 exist. In the frame header these
    // follow the marker, the two length bytes and the precision byte, and hold the big-endian
    // height and then the width.
    for (size_t i = 0; i + 9 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    ASSERT_NE(sof, 0u);
    std::vector<uint8_t> huge = good;
    huge[sof + 5] = 0x4E, huge[sof + 6] = 0x20;  // height 20000
    huge[sof + 7] = 0x4E, huge[sof + 8] = 0x20;  // width 20000
    std::vector<uint8_t> tooManyPixels = good;
    // 0x3FFF is 16383 on each side. Each side is allowed alone, so only the pixel count is out of
    // range.
    tooManyPixels[sof + 5] = 0x3F, tooManyPixels[sof + 6] = 0xFF;  // 16383 x 16383
    tooManyPixels[sof + 7] = 0x3F, tooManyPixels[sof + 8] = 0xFF;
    std::vector<uint8_t> noWidth = good;
    noWidth[sof + 7] = 0, noWidth[sof + 8] = 0;
    std::vector<uint8_t> scrambled = good;
    // Every seventh byte from a third of the way in is flipped. The loop stops two bytes short, so
    // the end marker stays intact and only the data is damaged.
    for (size_t i = scrambled.size() / 3; i < scrambled.size() - 2; i += 7) scrambled[i] = uint8_t(scrambled[i] ^ 0x5A);
    const std::string png = "\x89PNG\r\n\x1a\n rest of a picture";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // An empty reason matches any message, because find of an empty string succeeds at 0.
        // Those cases check only that the decode fails with the prefix.
        const char* reason;
    } cases[] = {
        {"empty", {}, "empty"},
        {"start marker only", {good.begin(), good.begin() + 2}, ""},
        {"header only", {good.begin(), good.begin() + long(sof) + 10}, ""},
        {"half", {good.begin(), good.begin() + long(good.size() / 2)}, ""},
        {"all but the end marker", {good.begin(), good.end() - 2}, ""},
        {"too big a side", huge, "out of range"},
        {"too many pixels", tooManyPixels, "out of range"},
        {"no width", noWidth, ""},
        {"a PNG", {png.begin(), png.end()}, ""},
    };
    for (const Case& c : cases) {
        ReducedJpeg out;
        std::string error;
        EXPECT_EQ(DecodeReducedJpeg(c.bytes, 100, 100, out, &error, "photo.jpg"), ReducedJpegResult::Failed) << c.name;
        // rfind starting at position 0 can match only at the start, so this tests that the message
        // begins with the file name.
        EXPECT_EQ(error.rfind("photo.jpg: ", 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(out.picture.width, 0) << c.name;
        EXPECT_TRUE(out.picture.pixels.empty()) << c.name;
    }
    // scrambled entropy data is repaired by the decoder or refused, never read out of bounds
    ReducedJpeg out;
    (void)DecodeReducedJpeg(scrambled, 100, 100, out);
}

// A four-component file is not a failure. It comes back Unsupported, with a message and no
// picture, so a caller can pass it on.
TEST(ReducedJpeg, FourColourFilesAreLeftToTheFullDecoder) {
    const std::vector<uint8_t> cmyk = MakeJpeg(64, 48, JCS_CMYK, {0, 255, 255, 0}, {255, 255, 0, 0});
    ReducedJpeg out;
    std::string error;
    EXPECT_EQ(DecodeReducedJpeg(cmyk, 8, 6, out, &error), ReducedJpegResult::Unsupported);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out.picture.width, 0);
}

}  // namespace
