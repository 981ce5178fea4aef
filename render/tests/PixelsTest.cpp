/*
 * Exercises the pixel utilities: bit masks, one-pixel conversions between the native 32-bit,
 * 15-bit and 24-bit formats, red/blue swaps, palette expansion, alpha made from RGB, and the
 * DirectDraw error texts. Conversions use copies of the library format constants with their sizes
 * set by Sized, because rkConvertPixels refuses buffers whose dimensions differ.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/diag/Diagnostics.h"
#include "render/RKPixels.h"

namespace {
// Returns a copy with width and height set and leaves the library constant untouched.
RKPixelFormat Sized(RKPixelFormat f, int w, int h) {
    f.width = w;
    f.height = h;
    return f;
}
}  // namespace

TEST(RKPixels, BitMask) {
    // n low bits are set; zero or negative n gives no bits and 32 gives all of them.
    EXPECT_EQ(rkBitMask(0), 0u);
    EXPECT_EQ(rkBitMask(-3), 0u);
    EXPECT_EQ(rkBitMask(8), 255u);
    EXPECT_EQ(rkBitMask(32), 0xFFFFFFFFu);
}

TEST(RKPixels, ConvertsBetweenFormats) {
    struct Case {
        RKPixelFormat from, to;
        uint32_t in, want;
    };
    // Worked case one: keeping the top five bits of each channel gives 0x1F>>3 = 3, 0x2F>>3 = 5
    // and 0x3F>>3 = 7, packed as 3<<10 | 5<<5 | 7 = 0x0CA7, with alpha dropped. Going back, each
    // 5-bit field is shifted left by 3, so 31 becomes 248 and the low bits stay zero.
    const Case cases[] = {
        {RK_FORMAT_NATIVE, RK_FORMAT_15, 0xFF1F2F3Fu, 0x0CA7u},      // bit 15 stays clear
        {RK_FORMAT_15, RK_FORMAT_NATIVE, 0x7FFFu, 0x00F8F8F8u},      // 31 -> 248, alpha 0
        {RK_FORMAT_24, RK_FORMAT_NATIVE, 0x123456u, 0x00123456u},
        {RK_FORMAT_NATIVE, RK_FORMAT_24, 0xFF123456u, 0x123456u},
    };
    for (const Case& c : cases) {
        // dst is pre-filled with 0xAA so that any byte written past the destination pixel's size
        // shows up.
        uint8_t src[4], dst[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        std::memcpy(src, &c.in, 4);
        ASSERT_EQ(rkConvertPixels(Sized(c.to, 1, 1), dst, Sized(c.from, 1, 1), src), 1);
        uint32_t got = 0;
        // Only bitsPerPixel/8 bytes are read back into got, which assumes a little-endian host, as
        // the source memcpy does.
        std::memcpy(&got, dst, size_t(c.to.bitsPerPixel / 8));
        EXPECT_EQ(got, c.want) << std::hex << c.in;
        // The bytes after the destination pixel are left alone.
        for (int b = c.to.bitsPerPixel / 8; b < 4; ++b) EXPECT_EQ(dst[b], 0xAA);
    }
}

TEST(RKPixels, ConvertRefusesDifferentSizes) {
    platform::diag::Capture cap;
    uint32_t src[2] = {1, 2}, dst[2] = {7, 7};
    // 2x1 against 1x2 has the same pixel count but a different shape; the call still refuses,
    // returns 0 and leaves dst untouched.
    EXPECT_EQ(rkConvertPixels(Sized(RK_FORMAT_NATIVE, 2, 1), dst, Sized(RK_FORMAT_NATIVE, 1, 2), src), 0);
    EXPECT_EQ(cap.joined(), "RK:Convert FAIL : buffers dimension different\n");
    EXPECT_EQ(dst[0], 7u);
}

TEST(RKPixels, SwapsPalettesAndAlpha) {
    uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    // Bytes 0 and 2 of each 3-byte pixel are exchanged: (1,2,3)(4,5,6) becomes (3,2,1)(6,5,4).
    rkSwapRedBlue24(rgb, 2, 1);
    EXPECT_EQ(rgb[0], 3);
    EXPECT_EQ(rgb[5], 4);
    uint8_t rgba[4] = {1, 2, 3, 4};
    // The 32-bit swap exchanges bytes 0 and 2 and leaves the fourth byte where it is.
    rkSwapRedBlue32(rgba, 1, 1);
    EXPECT_EQ(rgba[0], 3);
    EXPECT_EQ(rgba[3], 4);

    // Layout used here: 256 palette entries of 4 bytes each (1024 bytes), then one index byte per
    // pixel. Entry 5 expands to (10, 20, 30) with its fourth byte dropped, and index 0 reads the
    // zeroed entry 0.
    uint8_t image[1024 + 2] = {};
    image[4 * 5 + 0] = 10;
    image[4 * 5 + 1] = 20;
    image[4 * 5 + 2] = 30;
    image[4 * 5 + 3] = 99;
    image[1024] = 5;
    image[1025] = 0;
    uint8_t out[6];
    rkPaletteToRgb(2, 1, image, out);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 6)), (std::vector<uint8_t>{10, 20, 30, 0, 0, 0}));

    const uint8_t src[6] = {0, 0, 0, 100, 200, 50};
    uint8_t dst[8];
    // A black source pixel gets alpha 0; any other colour gets 255.
    rkRgbToRgbaBlackKey(2, 1, src, dst);
    EXPECT_EQ(dst[3], 0);
    EXPECT_EQ(dst[7], 255);
    rkRgbToRgbaLuma(2, 1, src, dst);
    EXPECT_EQ(dst[3], 255);
    // Alpha is 255 minus (30R + 59G + 11B)/100 in integer arithmetic: for (100, 200, 50) that is
    // 255 - 153 = 102, while black gets 255.
    EXPECT_EQ(dst[7], 255 - (30 * 100 + 59 * 200 + 11 * 50) / 100);
}

TEST(RKPixels, DirectDrawErrorTexts) {
    EXPECT_STREQ(rkDirectDrawErrorText(0), "No error.");
    // Of this value the expected text shows only 0x1C2, written as 450 in decimal and 1C2 in hex.
    EXPECT_STREQ(rkDirectDrawErrorText(int32_t(0x887601C2)), "Unrecognized error value:450(1C2).");
    EXPECT_STREQ(rkDirectDrawErrorText(5), "Unrecognized error value:5(5).");
}
