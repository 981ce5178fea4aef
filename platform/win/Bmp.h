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
bool WriteBmpFile(const std::string& path, const Surface& s, int bitsPerPixel = 24, std::string* error = nullptr);
// A bitmap handle from a file; NULL (and the reason in `error`) when it cannot be read.
HBITMAP LoadBitmapFromFile(const std::string& path, std::string* error = nullptr);

}  // namespace platform::win
