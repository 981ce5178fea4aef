/*
 * Converts and reshapes pixel buffers. Every loop runs PixelCount times, which is zero when either
 * side is not positive. rkConvertPixels reads each source pixel as a little-endian word, extracts
 * each channel by shift and mask, and resizes it by shifting to the destination width. It
 * special-cases native 32-bit to 24-bit as a plain byte copy. The other routines walk fixed 3- and
 * 4-byte layouts or a palette image.
 */
#include "render/RKPixels.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "render/RKDebug.h"

namespace {
size_t PixelCount(int width, int height) {
    // The count is multiplied in size_t so large sides do not overflow int.
    return width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
}
}  // namespace

uint32_t rkBitMask(int n) {
    if (n <= 0) return 0;
    if (n >= 32) return 0xFFFFFFFFu;
    return (uint32_t(1) << n) - 1;
}

int rkConvertPixels(const RKPixelFormat& df, void* dst, const RKPixelFormat& sf, const void* src) {
    if (df.width != sf.width || df.height != sf.height) {
        rkDebugPrint("Convert FAIL : buffers dimension different");
        return 0;
    }
    const int sBytes = sf.bitsPerPixel / 8, dBytes = df.bitsPerPixel / 8;
    // Bytes per pixel are bitsPerPixel / 8, so the 15-bit format counts 2 bytes. Both sides must
    // be 1 to 4 bytes so a pixel fits a uint32_t.
    if (sBytes <= 0 || sBytes > 4 || dBytes <= 0 || dBytes > 4) return 0;
    struct Channel { int sBits, sShift, dBits, dShift; };
    const Channel ch[4] = {{sf.redBits, sf.redShift, df.redBits, df.redShift},
                           {sf.greenBits, sf.greenShift, df.greenBits, df.greenShift},
                           {sf.blueBits, sf.blueShift, df.blueBits, df.blueShift},
                           {sf.alphaBits, sf.alphaShift, df.alphaBits, df.alphaShift}};
    const auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    const size_t n = PixelCount(sf.width, sf.height);
    // Native to 24-bit (every frame the kernel reads back): the three colour bytes as they are.
    if (sBytes == 4 && dBytes == 3 && sf.redBits == 8 && sf.greenBits == 8 && sf.blueBits == 8 &&
        df.redBits == 8 && df.greenBits == 8 && df.blueBits == 8 && df.alphaBits == 0 && sf.redShift == 16 &&
        sf.greenShift == 8 && sf.blueShift == 0 && df.redShift == 16 && df.greenShift == 8 && df.blueShift == 0) {
        // A little-endian 0xAARRGGBB word is stored as B, G, R, A, and the 24-bit format with the
        // same shifts as B, G, R. The first three bytes therefore carry over unchanged and alpha
        // is dropped.
        for (size_t i = 0; i < n; ++i, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
        return 1;
    }
    for (size_t i = 0; i < n; ++i, s += sBytes, d += dBytes) {
        uint32_t v = 0;
        // Pixels are assembled little-endian whatever the host order.
        for (int b = 0; b < sBytes; ++b) v |= uint32_t(s[b]) << (8 * b);
        uint32_t out = 0;
        for (const Channel& c : ch) {
            // A channel missing from the source is skipped, so its destination bits stay 0;
            // converting 24-bit to native gives alpha 0.
            if (c.sBits <= 0 || c.sShift < 0 || c.sShift > 31) continue;
            uint32_t x = (v >> c.sShift) & rkBitMask(c.sBits);
            int diff = c.dBits - c.sBits;
            // Going from 8 to 5 bits, 0xFF >> 3 = 0x1F; going back, 0x1F << 3 = 0xF8 rather than
            // 0xFF.
            if (diff < 0) x = -diff >= 32 ? 0 : x >> -diff;
            else x = diff >= 32 ? 0 : x << diff;
            if (c.dShift >= 0 && c.dShift <= 31) out |= x << c.dShift;
        }
        // Only the low dBytes bytes are written, little-endian.
        for (int b = 0; b < dBytes; ++b) d[b] = uint8_t(out >> (8 * b));
    }
    return 1;
}

void rkSwapRedBlue24(uint8_t* p, int width, int height) {
    const size_t n = PixelCount(width, height);
    for (size_t i = 0; i < n; ++i, p += 3) std::swap(p[0], p[2]);
}

void rkSwapRedBlue32(uint8_t* p, int width, int height) {
    const size_t n = PixelCount(width, height);
    for (size_t i = 0; i < n; ++i, p += 4) std::swap(p[0], p[2]);
}

void rkPaletteToRgb(int width, int height, const uint8_t* image, uint8_t* dst) {
    const uint8_t* palette = image;
    const uint8_t* index = image + 1024;
    const size_t n = PixelCount(width, height);
    // Each index picks a 4-byte palette entry and copies its first three bytes; index 5 reads
    // bytes 20 to 22.
    for (size_t i = 0; i < n; ++i, dst += 3) std::memcpy(dst, palette + 4 * index[i], 3);
}

void rkRgbToRgbaBlackKey(int width, int height, const uint8_t* src, uint8_t* dst) {
    const size_t n = PixelCount(width, height);
    for (size_t i = 0; i < n; ++i, src += 3, dst += 4) {
        std::memcpy(dst, src, 3);
        // Only a pixel whose three bytes are all zero becomes transparent.
        dst[3] = (src[0] | src[1] | src[2]) ? 255 : 0;
    }
}

void rkRgbToRgbaLuma(int width, int height, const uint8_t* src, uint8_t* dst) {
    const size_t n = PixelCount(width, height);
    for (size_t i = 0; i < n; ++i, src += 3, dst += 4) {
        std::memcpy(dst, src, 3);
        // The weights sum to 100, so white gives alpha 0, black 255, and (100, 100, 100) gives
        // 155.
        dst[3] = uint8_t(255 - (30 * src[0] + 59 * src[1] + 11 * src[2]) / 100);
    }
}

const char* rkDirectDrawErrorText(int32_t code) {
    // Each thread has its own buffer, so two threads never overwrite each other's text.
    thread_local char text[64];
    if (code == 0) return "No error.";
    // Only the low 16 bits are shown; 0x12340005 prints "5(5)".
    const int low = int(uint32_t(code) & 0xFFFF);
    std::snprintf(text, sizeof text, "Unrecognized error value:%d(%X).", low, unsigned(low));
    return text;
}
