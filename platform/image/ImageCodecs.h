#pragma once
// ImageMagick is loaded with the library of our own over it, libQvImageCodecs.so, on the
// first call that needs it: programs that never decode, encode or scale a picture through
// it do not load ImageMagick and the many libraries behind it. The calls of
// ImageLibrary.h go through this table.
#include <cstdint>

#include "platform/image/ImageLibrary.h"

namespace platform::image {

struct ImageCodecTable {
    uint32_t size = sizeof(ImageCodecTable);  // a library of another build is refused
    void (*start)() = nullptr;
    uint32_t (*maxPictureSide)() = nullptr;
    uint64_t (*maxPicturePixels)() = nullptr;
    bool (*decode)(std::span<const uint8_t>, PictureFormat, const std::string&, Picture&, std::string*,
                   const std::string&, const WantedSizeOf&) = nullptr;
    bool (*readFile)(const std::string&, const std::string&, Picture&, std::string*) = nullptr;
    bool (*encode)(const uint8_t*, int, int, const std::string&, PictureFormat, std::vector<uint8_t>&, std::string*,
                   int) = nullptr;
    bool (*resize)(const uint8_t*, int, int, const std::string&, int, int, const std::string&, uint8_t*,
                   std::string*) = nullptr;
    bool (*encodeAnimatedGif)(std::span<const GifFrame>, int, std::vector<uint8_t>&, std::string*) = nullptr;
};

inline constexpr const char* kImageCodecLibrary = "libQvImageCodecs.so";

// The table, loading the library once per process; null (and why) when it cannot be loaded.
const ImageCodecTable* ImageCodecs(std::string* error = nullptr);

}  // namespace platform::image
