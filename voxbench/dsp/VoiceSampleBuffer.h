#pragma once
#include <cstddef>
#include <cstdint>

namespace voxdsp {

// The editor's interleaved PCM samples as the voice effects see them.
struct VoiceSampleBuffer {
  uint8_t* data = nullptr;
  size_t size = 0;  // bytes
  uint32_t sampleRate = 0;
  uint32_t bitsPerSample = 0;
  uint32_t channels = 0;
};

}  // namespace voxdsp
