// Finds and loads libQvImageCodecs.so, and forwards the picture calls to it.
#include "platform/image/ImageCodecs.h"

#include "platform/io/OwnLibrary.h"

namespace platform::image {
namespace {

using Loaded = platform::io::OwnLibraryTable<ImageCodecTable>;

#ifndef QV_IMAGE_CODECS_BUILD_PATH
// Without this build define, the loader is given no build-tree path.
#define QV_IMAGE_CODECS_BUILD_PATH nullptr
#endif

// Every call below goes through here. The result holds the table, or null with the error text. The
// loader is given the library file name, the symbol "QvImageCodecTable" and an address within this
// module.
const Loaded& Load() {
    return platform::io::OwnLibraryTableOnce<ImageCodecTable>(
        kImageCodecLibrary, "QvImageCodecTable", reinterpret_cast<const void*>(&ImageCodecs),
        QV_IMAGE_CODECS_BUILD_PATH, "picture library", "the picture library is not available");
}

// Copies the load error and returns false, so each forwarder can return it directly from its
// conditional.
bool Unavailable(std::string* error) {
    if (error) *error = Load().error;
    return false;
}

}  // namespace

const ImageCodecTable* ImageCodecs(std::string* error) {
    const Loaded& loaded = Load();
    // The error is written only when the table is missing; on success the caller's string is left
    // alone.
    if (!loaded.table && error) *error = loaded.error;
    return loaded.table;
}

void StartImageLibrary() {
    // Without the library this does nothing.
    if (const ImageCodecTable* t = ImageCodecs()) t->start();
}

// Without the library nothing is decoded: no picture is small enough.
uint32_t MaxPictureSide() {
    const ImageCodecTable* t = ImageCodecs();
    return t ? t->maxPictureSide() : 0;
}

uint64_t MaxPicturePixels() {
    const ImageCodecTable* t = ImageCodecs();
    // Like MaxPictureSide, 0 when the library is missing.
    return t ? t->maxPicturePixels() : 0;
}

bool DecodePicture(std::span<const uint8_t> bytes, PictureFormat format, const std::string& map, Picture& out,
                   std::string* error, const std::string& name, const WantedSizeOf& scaleTo) {
    const ImageCodecTable* t = ImageCodecs();
    // Each forwarder follows this form: call through the table, or fail with the load error when
    // it is missing.
    return t ? t->decode(bytes, format, map, out, error, name, scaleTo) : Unavailable(error);
}

bool ReadPictureFile(const std::string& path, const std::string& map, Picture& out, std::string* error) {
    const ImageCodecTable* t = ImageCodecs();
    return t ? t->readFile(path, map, out, error) : Unavailable(error);
}

bool EncodePicture(const uint8_t* pixels, int width, int height, const std::string& map, PictureFormat format,
                   std::vector<uint8_t>& out, std::string* error, int quality) {
    const ImageCodecTable* t = ImageCodecs();
    return t ? t->encode(pixels, width, height, map, format, out, error, quality) : Unavailable(error);
}

bool ResizePixels(const uint8_t* pixels, int width, int height, const std::string& inMap, int toWidth, int toHeight,
                  const std::string& outMap, uint8_t* out, std::string* error) {
    const ImageCodecTable* t = ImageCodecs();
    return t ? t->resize(pixels, width, height, inMap, toWidth, toHeight, outMap, out, error) : Unavailable(error);
}

// colours is passed on to the library unchanged.
bool EncodeAnimatedGif(std::span<const GifFrame> frames, int colours, std::vector<uint8_t>& out, std::string* error) {
    const ImageCodecTable* t = ImageCodecs();
    return t ? t->encodeAnimatedGif(frames, colours, out, error) : Unavailable(error);
}

}  // namespace platform::image
