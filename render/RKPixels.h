#pragma once
#include <cstdint>

#include "render/RKPixelFormat.h"

// Word with bits 0 .. n-1 set: 0 for n <= 0, all bits for n >= 32.
uint32_t rkBitMask(int n);

// Converts a block of pixels channel by channel (shifting, no replication of high bits).
// Both formats must have the same width and height, else "Convert FAIL : buffers dimension
// different" is printed and nothing is written. Returns 1, or 0 on that failure.
int rkConvertPixels(const RKPixelFormat& dstFormat, void* dst, const RKPixelFormat& srcFormat, const void* src);

// Swap bytes 0 and 2 of every 3- or 4-byte pixel.
void rkSwapRedBlue24(uint8_t* pixels, int width, int height);
void rkSwapRedBlue32(uint8_t* pixels, int width, int height);
// 8-bit image (1024-byte palette, then indices) to 3 bytes per pixel from the palette.
void rkPaletteToRgb(int width, int height, const uint8_t* image, uint8_t* dst);
// 3 to 4 bytes per pixel; alpha 0 for an all-zero pixel, else 255.
void rkRgbToRgbaBlackKey(int width, int height, const uint8_t* src, uint8_t* dst);
// 3 to 4 bytes per pixel; alpha = 255 - (30 b0 + 59 b1 + 11 b2) / 100.
void rkRgbToRgbaLuma(int width, int height, const uint8_t* src, uint8_t* dst);

// "No error." for 0, otherwise "Unrecognized error value:%d(%X)." with the low 16 bits of
// the code. The text lives in a per-thread buffer until the next call on that thread.
const char* rkDirectDrawErrorText(int32_t code);
