#include "voxbench/dsp/StretchToLength.h"

#include <cstring>

namespace voxdsp {

uint32_t StretchToLength(uint8_t* data, uint32_t resultLength, uint32_t selectionLength, uint32_t frameBytes) {
  const uint32_t rl = resultLength, sl = selectionLength;
  if (frameBytes == 0 || rl == 0 || rl >= sl || rl < frameBytes) return rl;
  const uint32_t frames = sl / frameBytes;
  // From the end backwards: a source never lies past its target, so none is overwritten first.
  for (uint32_t f = frames; f-- > 0;) {
    const uint64_t j = static_cast<uint64_t>(f) * frameBytes;
    uint64_t source = (j * rl + sl / 2) / sl;                       // nearest byte
    source = (source + frameBytes / 2) / frameBytes * frameBytes;  // nearest frame
    if (source + frameBytes > rl) source = (rl / frameBytes - 1) * static_cast<uint64_t>(frameBytes);
    std::memmove(data + j, data + source, frameBytes);
  }
  return frames * frameBytes;
}

}  // namespace voxdsp
