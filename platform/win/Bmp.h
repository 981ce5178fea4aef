#pragma once
// Windows bitmap files: our own reader (1, 4, 8, 16, 24 and 32 bits; BI_RGB and
// BI_BITFIELDS; core, info and v4/v5 headers) and writer (24 or 32 bits). Every size and
// offset is checked before use.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/win/Surface.h"
#include "platform/win/WinTypes.h"

namespace platform::win {

struct BmpImage {
    std::unique_ptr<Surface> pixels;  // opaque ARGB
    int bitsPerPixel = 0;             // as stored in the file
};

bool ReadBmp(std::span<const uint8_t> bytes, BmpImage& out, std::string* error = nullptr);
bool ReadBmpFile(const std::string& path, BmpImage& out, std::string* error = nullptr);
// 24 or 32 bits per pixel, bottom-up, BI_RGB.
std::vector<uint8_t> EncodeBmp(const Surface& s, int bitsPerPixel = 24);
// An 8-bit palette bitmap, bottom-up, BI_RGB: `indices` holds width x height palette
// indices, top row first; `palette` the colours (0xRRGGBB, 1 to 256 of them). Empty when
// the sizes do not match.
std::vector<uint8_t> EncodeIndexedBmp(int width, int height, std::span<const uint8_t> indices,
                                      std::span<const uint32_t> palette);
bool WriteBmpFile(const std::string& path, const Surface& s, int bitsPerPixel = 24, std::string* error = nullptr);
// A bitmap handle from a file; NULL (and the reason in `error`) when it cannot be read.
HBITMAP LoadBitmapFromFile(const std::string& path, std::string* error = nullptr);

}  // namespace platform::win
