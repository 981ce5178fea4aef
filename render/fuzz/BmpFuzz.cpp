// Feeds arbitrary bytes to the BMP reader.
#include <cstddef>
#include <cstdint>
#include <span>

#include "render/RKImageLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int w = 0, h = 0, bits = 0;
    RKImage image = rkDecodeBmp(std::span<const uint8_t>(data, size), "fuzz.bmp", &w, &h, &bits);
    if (image) {
        // Touch the last byte so that a short buffer shows up under the sanitizers.
        const size_t bytes = bits == 8 ? 1024 + size_t(w) * size_t(h) : size_t(w) * size_t(h) * 3;
        volatile uint8_t last = image[bytes - 1];
        (void)last;
    }
    return 0;
}
