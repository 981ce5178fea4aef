#pragma once
// PNG files of surfaces (captures, golden images). Written through a temporary file.
#include <memory>
#include <string>

#include "platform/win/Surface.h"

namespace platform::win {

// Writes RGBA, un-premultiplied; `opaque` drops the alpha channel (RGB file).
bool WritePng(const std::string& path, const Surface& s, bool opaque, std::string* error = nullptr);
// Reads an 8-bit RGB or RGBA PNG into a premultiplied surface; NULL on failure.
std::unique_ptr<Surface> ReadPng(const std::string& path, std::string* error = nullptr);

}  // namespace platform::win
