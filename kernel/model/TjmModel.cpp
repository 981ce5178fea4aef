/*
 * Small helpers of the model types: the text of fixed-width header fields, and the byte size of a
 * BMP pixel block.
 */
#include "kernel/model/TjmModel.h"

#include <cstring>

#include "platform/io/Paths.h"

namespace tjm {

namespace {
std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }
}  // namespace

bool TjmHeader::BmpTextures() const {
    return platform::io::EqualsNoCase(Field(textureType, sizeof textureType), "Bmp");
}

std::string TjmHeader::SceneName() const { return Field(sceneName, sizeof sceneName); }

uint64_t BmpBlockBytes(const BmpInfoHeader& info) {
    if (info.width <= 0 || info.height <= 0 || info.compression != 0) return 0;
    // Rounding is in pixels, not bytes: width 5, height 3 at 24 bits gives 8 x 3 x 3 = 72.
    const uint64_t w = (uint64_t(info.width) + 3) & ~uint64_t(3);
    const uint64_t h = uint64_t(info.height);
    if (info.bitCount == 8) return w * h + 1024;
    if (info.bitCount == 24) return w * h * 3;
    return 0;
}

}  // namespace tjm
