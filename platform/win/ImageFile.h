#pragma once
// Pictures (JPEG, PNG, GIF, BMP, TGA, ICO, as the name's extension says), as opaque surfaces.
#include <memory>
#include <string>

#include "platform/win/Surface.h"
#include "platform/win/WinTypes.h"

namespace platform::win {

std::unique_ptr<Surface> ReadImageFile(const std::string& path, std::string* error = nullptr);
HBITMAP LoadImageAsBitmap(const std::string& path, std::string* error = nullptr);

}  // namespace platform::win
