#pragma once
// The album's built-in pictures, drawn with flat colours and straight lines (byte-identical
// on every run): the script-kind and "Add from Web" bitmaps, the category icons, and the
// frames laid over item thumbnails (transparent where the thumbnail shows).
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Surface.h"

namespace album_pictures {

struct AlbumPicture {
    const char* file;  // "bitmap13018.bmp", "icon13026.ico", ...
    bool icon;         // written as .ico (with transparency), else as a 24-bit .bmp
    std::unique_ptr<platform::win::Surface> (*draw)();
};

// Every picture, bitmaps first, in file-name order.
const std::vector<AlbumPicture>& AllAlbumPictures();

// The file's bytes for one picture (empty when it cannot be encoded).
std::vector<uint8_t> EncodeAlbumPicture(const AlbumPicture& picture);

}  // namespace album_pictures
