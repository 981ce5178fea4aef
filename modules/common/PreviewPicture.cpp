#include "modules/common/PreviewPicture.h"

#include <algorithm>
#include <filesystem>

#include "platform/image/ImageLibrary.h"

namespace modules {

PreviewSize FitIntoBox(int width, int height, int side) {
    if (width <= 0 || height <= 0 || side <= 0) return {};
    PreviewSize s;
    if (height < width) {
        s.width = side;
        s.height = int(int64_t(height) * side / width);
    } else {
        s.height = side;
        s.width = int(int64_t(width) * side / height);
    }
    s.width = std::max(s.width, 1);
    s.height = std::max(s.height, 1);
    return s;
}

bool DecodePreview(const std::string& path, int side, PreviewPicture& out, std::string* error) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    if (ec) {
        if (error) *error = "cannot read " + path + ": " + ec.message();
        return false;
    }
    platform::image::Picture picture;
    if (!platform::image::ReadPictureFile(path, "BGR", picture, error)) return false;
    const PreviewSize size = FitIntoBox(picture.width, picture.height, side);
    if (size.width == 0) {
        if (error) *error = path + ": no picture to scale";
        return false;
    }
    PreviewPicture p;
    p.sourceWidth = picture.width;
    p.sourceHeight = picture.height;
    p.fileBytes = bytes;
    p.width = size.width;
    p.height = size.height;
    p.bgr.resize(size_t(size.width) * size_t(size.height) * 3);
    if (!platform::image::ResizePixels(picture.pixels.data(), picture.width, picture.height, "BGR", size.width,
                                       size.height, "BGR", p.bgr.data(), error))
        return false;
    out = std::move(p);
    return true;
}

}  // namespace modules
