// The entry of libQvImageCodecs.so: the picture calls over ImageMagick.
#include "platform/image/ImageCodecs.h"

namespace {

// The table is filled once, during static initialisation of the library, by a lambda that runs
// immediately. Each entry forwards its arguments unchanged to the ImageLibrary function of the
// same purpose, and no entry captures anything.
const platform::image::ImageCodecTable kTable = [] {
    using namespace platform::image;
    ImageCodecTable t;
    t.start = [] { StartImageLibrary(); };
    t.maxPictureSide = [] { return MaxPictureSide(); };
    t.maxPicturePixels = [] { return MaxPicturePixels(); };
    // Every argument is passed through explicitly. The lambda has no default arguments, so the
    // defaults declared on DecodePicture (`name`, `scaleTo`, `error`) do not apply when calling
    // through this table.
    t.decode = [](std::span<const uint8_t> bytes, PictureFormat format, const std::string& map, Picture& out,
                  std::string* error, const std::string& name, const WantedSizeOf& scaleTo) {
        return DecodePicture(bytes, format, map, out, error, name, scaleTo);
    };
    t.readFile = [](const std::string& path, const std::string& map, Picture& out, std::string* error) {
        return ReadPictureFile(path, map, out, error);
    };
    t.encode = [](const uint8_t* pixels, int width, int height, const std::string& map, PictureFormat format,
                  std::vector<uint8_t>& out, std::string* error, int quality) {
        return EncodePicture(pixels, width, height, map, format, out, error, quality);
    };
    t.resize = [](const uint8_t* pixels, int width, int height, const std::string& inMap, int toWidth, int toHeight,
                  const std::string& outMap, uint8_t* out, std::string* error) {
        return ResizePixels(pixels, width, height, inMap, toWidth, toHeight, outMap, out, error);
    };
    t.encodeAnimatedGif = [](std::span<const GifFrame> frames, int colours, std::vector<uint8_t>& out,
                             std::string* error) { return EncodeAnimatedGif(frames, colours, out, error); };
    return t;
}();

}  // namespace

// C linkage and default visibility keep this name unmangled and exported from the shared object.
// It returns the address of the single static table, which stays valid while the library is
// loaded.
extern "C" __attribute__((visibility("default"))) const platform::image::ImageCodecTable* QvImageCodecTable() {
    return &kTable;
}
