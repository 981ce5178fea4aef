#pragma once
// Pictures of any format ImageMagick reads (JPEG, PNG, GIF, ...), as opaque surfaces.
#include <memory>
#include <string>

#include "platform/win/Surface.h"
#include "platform/win/WinTypes.h"

namespace platform::win {

std::unique_ptr<Surface> ReadImageFile(const std::string& path, std::string* error = nullptr);
HBITMAP LoadImageAsBitmap(const std::string& path, std::string* error = nullptr);

}  // namespace platform::win
