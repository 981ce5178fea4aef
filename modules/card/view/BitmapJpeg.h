#pragma once
// Writing a bitmap of the window layer as a JPEG file.
#include <string>

#include "platform/win/Gdi.h"

namespace card::view {

// Copies the rows of a 24-bit bottom-up DIB (each row padded to four bytes) into a packed
// top-down buffer of width * 3 bytes a row; returns 1.
int FlipDibRows(const char* bottomUpRows, char* packedRows, int width, int height);

// Writes the bitmap to path as a JPEG of the given quality (1..100), replacing the file only
// once the whole picture is written; 1 when written. error (when given) says why not.
int SaveBitmapAsJpeg(const char* path, platform::win::HBITMAP bitmap, int quality, std::string* error = nullptr);

}  // namespace card::view
