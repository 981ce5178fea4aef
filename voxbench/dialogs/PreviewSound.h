#pragma once
// The first seconds of a voice as they sound after a round trip through the codec of a
// save quality: 1 to 3 the adaptive-delta codec at 22,050, 11,025 or 8,000 Hz (never above
// the voice's own rate), above 3 CELP at 8,000 Hz.
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/wave/WaveFormat.h"

namespace voxbench {

struct PreviewSound {
    WAVEFORMATEX format{};  // 16-bit (or the decoder's bits) mono PCM
    std::vector<uint8_t> data;
};

// False when nothing can be played (or stop was set during the delta round trip).
bool MakePreviewSound(const WAVEFORMATEX& format, const uint8_t* pcm, uint32_t bytes, int quality,
                      const std::atomic<bool>& stop, PreviewSound* out);

}  // namespace voxbench
