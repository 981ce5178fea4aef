// The picture formats by name: no picture library needed.
#include <cctype>

#include "platform/image/ImageLibrary.h"

namespace platform::image {

// Maps each format to the coder name the image library knows it by. A value outside the
// enumerators falls past the switch to the return after it.
const char* CoderName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Jpeg: return "JPEG";
        case PictureFormat::Bmp: return "BMP";
        case PictureFormat::Gif: return "GIF";
        case PictureFormat::Png: return "PNG";
        case PictureFormat::Tga: return "TGA";
        case PictureFormat::Ico: return "ICO";
    }
    return "";
}

// The format comes from the extension alone, compared without regard to case. "a/b.JPEG" gives
// Jpeg, and so does "svg:x.jpg", since only the text after the last dot counts.
std::optional<PictureFormat> FormatFromName(const std::string& path) {
    const size_t dot = path.rfind('.');
    // A slash after the last dot means that dot belongs to a folder name, as in "a.jpg/b", so
    // there is no extension. A name with no dot has none either.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
    std::string ext = path.substr(dot + 1);
    // The cast to unsigned char comes first because std::tolower is undefined for negative char
    // values other than EOF.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "jpg" || ext == "jpeg") return PictureFormat::Jpeg;
    if (ext == "bmp") return PictureFormat::Bmp;
    if (ext == "gif") return PictureFormat::Gif;
    if (ext == "png") return PictureFormat::Png;
    if (ext == "tga") return PictureFormat::Tga;
    if (ext == "ico") return PictureFormat::Ico;
    return std::nullopt;
}

}  // namespace platform::image
