#include "voxbench/MonoFold.h"

#include <cstring>

namespace voxbench {

size_t MonoFoldBytes(const WAVEFORMATEX& format, size_t bytes) {
    const size_t frame = size_t(format.wBitsPerSample / 8) * format.nChannels;
    return frame ? bytes / frame * 2 : 0;
}

void FoldToMono16(const WAVEFORMATEX& format, const uint8_t* in, size_t bytes, int16_t* out) {
    const unsigned channels = format.nChannels;
    const size_t frame = size_t(format.wBitsPerSample / 8) * channels;
    if (!frame) return;
    const size_t frames = bytes / frame;
    if (format.wBitsPerSample == 8) {
        for (size_t f = 0; f < frames; ++f) {
            const uint8_t* p = in + f * frame;
            int32_t sum = 0;
            for (unsigned c = 0; c < channels; ++c) sum += (int32_t(p[c]) - 128) * 256;
            out[f] = int16_t(sum / int32_t(channels));
        }
        return;
    }
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* p = in + f * frame;
        int32_t sum = 0;
        for (unsigned c = 0; c < channels; ++c) {
            int16_t s;
            std::memcpy(&s, p + 2 * c, 2);
            sum += s;
        }
        out[f] = int16_t(sum / int32_t(channels));
    }
}

}  // namespace voxbench
