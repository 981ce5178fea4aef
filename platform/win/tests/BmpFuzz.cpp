// Feeds arbitrary bytes to the bitmap reader; a decoded image is written and read again.
#include <cstddef>
#include <cstdint>

#include "platform/win/Bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::win::BmpImage img;
    if (platform::win::ReadBmp({data, size}, img)) {
        auto again = platform::win::EncodeBmp(*img.pixels, 24);
        platform::win::BmpImage back;
        if (!platform::win::ReadBmp(again, back) || back.pixels->pixels() != img.pixels->pixels()) __builtin_trap();
    }
    return 0;
}
