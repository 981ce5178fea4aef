// Feeds arbitrary bytes to the TGA reader.
#include <cstddef>
#include <cstdint>
#include <span>

#include "render/RKImageLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int w = 0, h = 0, bits = 0;
    RKImage image = rkDecodeTga(std::span<const uint8_t>(data, size), "fuzz.tga", &w, &h, &bits);
    if (image) {
        // Reads the last of width x height x bytes-per-pixel bytes, so a short buffer shows up
        // under the sanitizers.
        volatile uint8_t last = image[size_t(w) * size_t(h) * size_t(bits / 8) - 1];
        (void)last;
    }
    return 0;
}
