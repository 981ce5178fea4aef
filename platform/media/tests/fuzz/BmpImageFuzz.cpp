// Fuzz target for the exporter's BMP frame reader: any bytes either fail with a reason or
// give a whole 24-bit DIB that our own writer writes back and the reader reads unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/media/BmpImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::media;
    Dib24 dib;
    std::string why;
    if (DecodeBmp({data, size}, dib, &why) != BmpStatus::Ok) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    if (dib.width <= 0 || dib.height <= 0 || dib.width > kMaxBmpSide || dib.height > kMaxBmpSide) __builtin_trap();
    if (dib.stride < uint32_t(dib.width) * 3 || dib.stride % 4 != 0 || dib.bits.size() != dib.imageSize())
        __builtin_trap();
    Dib24 again;
    if (DecodeBmp(EncodeBmp24(dib), again) != BmpStatus::Ok || again.bits != dib.bits) __builtin_trap();
    return 0;
}
