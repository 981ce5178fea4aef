// Any bytes are a .vox voice: the decoder and the resampler must take them all, and give
// round(2n x 8000 / 6000) samples in the 8-bit range.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/vox/VoxToWave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> pcm = platform::vox::VoxToPcm8(std::span<const uint8_t>(data, size));
    const uint64_t samples = uint64_t(size) * 2;
    const uint64_t expected = size ? std::max<uint64_t>(1, (samples * 8000 + 3000) / 6000) : 0;
    if (pcm.size() != expected) std::abort();
    return 0;
}
