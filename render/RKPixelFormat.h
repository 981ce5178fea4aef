#pragma once
#include <cstdint>

// Description of a block of pixels: size, bits per pixel, and bits and shift of each channel.
struct RKPixelFormat {
    int32_t width, height;
    int32_t bitsPerPixel;
    int32_t redBits, greenBits, blueBits, alphaBits;
    int32_t redShift, greenShift, blueShift, alphaShift;
};

// The three built-in formats (width and height 0): native 32-bit 0xAARRGGBB, 24-bit and
// 15-bit.
inline constexpr RKPixelFormat RK_FORMAT_NATIVE{0, 0, 32, 8, 8, 8, 8, 16, 8, 0, 24};
inline constexpr RKPixelFormat RK_FORMAT_24{0, 0, 24, 8, 8, 8, 0, 16, 8, 0, 0};
inline constexpr RKPixelFormat RK_FORMAT_15{0, 0, 16, 5, 5, 5, 0, 10, 5, 0, 0};
