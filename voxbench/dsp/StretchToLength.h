#pragma once
#include <cstdint>

namespace voxdsp {

// Stretches resultLength bytes of whole frames in place (data has room for selectionLength
// bytes) to the whole frames of selectionLength: output frame at byte j takes the frame at
// j * resultLength / selectionLength, rounded to the nearest byte and then to the nearest frame;
// a source at or past the end takes the frame before it. Returns the new length; a result that
// is empty, not shorter or less than one frame is left as it is.
uint32_t StretchToLength(uint8_t* data, uint32_t resultLength, uint32_t selectionLength, uint32_t frameBytes);

}  // namespace voxdsp
