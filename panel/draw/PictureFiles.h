#pragma once
// Reading the pictures of a content.
#include <string>

#include "platform/win/WinTypes.h"

namespace panel {

// A Windows bitmap file through the layer's own reader; NULL when it cannot be read.
platform::win::HBITMAP LoadBitmapFile(const std::string& folder, const std::string& name);
// Any picture the image library reads (the name's extension decides the format); NULL
// when it cannot be read.
platform::win::HBITMAP LoadImageFile(const std::string& folder, const std::string& name);
// A content's picture: the 12-character name plus the image extension. "JPG" (any case,
// with or without the dot) goes through the image library, "BMP" through the bitmap
// reader, no extension through the image library with the bare name; any other
// extension gives NULL. `why` gets a one-line reason on failure.
platform::win::HBITMAP LoadContentImage(const std::string& folder, const std::string& name, const std::string& ext,
                                        std::string* why = nullptr);

}  // namespace panel
