/*
 * Decodes a picture file into a BGRA surface and forces every pixel opaque. It can then wrap that
 * surface in a bitmap handle. When decoding fails, both functions return null, and `error` is
 * passed on to the reader.
 */
#include "platform/win/ImageFile.h"

#include <cstring>

#include "platform/image/ImageLibrary.h"
#include "platform/win/Gdi.h"

namespace platform::win {

std::unique_ptr<Surface> ReadImageFile(const std::string& path, std::string* error) {
    image::Picture picture;
    if (!image::ReadPictureFile(path, "BGRA", picture, error)) return nullptr;
    auto out = std::make_unique<Surface>(picture.width, picture.height);
    std::memcpy(out->pixels().data(), picture.pixels.data(), picture.pixels.size());
    for (uint32_t& p : out->pixels()) p |= 0xFF000000u;  // opaque, as the bitmaps made from it
    return out;
}

HBITMAP LoadImageAsBitmap(const std::string& path, std::string* error) {
    auto s = ReadImageFile(path, error);
    return s ? BitmapFromSurface(std::move(s)) : nullptr;
}

}  // namespace platform::win
