#include "platform/win/ImageFile.h"

#include <magick/MagickCore.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/win/Gdi.h"

namespace platform::win {

std::unique_ptr<Surface> ReadImageFile(const std::string& path, std::string* error) {
    static std::once_flag once;
    std::call_once(once, [] { MagickCoreGenesis(nullptr, MagickFalse); });
    if (path.size() >= MaxTextExtent) {
        if (error) *error = "path too long";
        return nullptr;
    }
    ImageInfo* info = AcquireImageInfo();
    ExceptionInfo* ex = AcquireExceptionInfo();
    std::strncpy(info->filename, path.c_str(), MaxTextExtent - 1);
    Image* img = ReadImage(info, ex);
    std::unique_ptr<Surface> out;
    if (!img) {
        if (error) *error = path + ": " + (ex->reason ? ex->reason : "cannot read the picture");
    } else if (img->columns == 0 || img->rows == 0 || uint64_t(img->columns) * img->rows > (uint64_t(1) << 26)) {
        if (error) *error = path + ": picture dimensions out of range";
    } else {
        if (img->colorspace != sRGBColorspace) TransformImageColorspace(img, sRGBColorspace);
        out = std::make_unique<Surface>(int(img->columns), int(img->rows));
        if (!ExportImagePixels(img, 0, 0, img->columns, img->rows, "BGRA", CharPixel, out->pixels().data(), ex)) {
            if (error) *error = path + ": cannot convert the pixels";
            out.reset();
        } else {
            for (uint32_t& p : out->pixels()) p |= 0xFF000000u;  // opaque, as the bitmaps made from it
        }
    }
    if (img) DestroyImage(img);
    DestroyExceptionInfo(ex);
    DestroyImageInfo(info);
    return out;
}

HBITMAP LoadImageAsBitmap(const std::string& path, std::string* error) {
    auto s = ReadImageFile(path, error);
    return s ? BitmapFromSurface(*s) : nullptr;
}

}  // namespace platform::win
