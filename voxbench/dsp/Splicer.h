#pragma once
#include <cstdint>

namespace voxdsp {

// Lengths (in samples) of a splice: pieces of `piece` samples joined by crossfades of `crossfade`
// samples at the offset (within `searchRange`) that matches best. The input advances by
// piece * factor per piece (truncated), less the crossfade.
struct SpliceShape {
  uint32_t piece = 0;
  uint32_t crossfade = 0;
  uint32_t searchRange = 0;
  double factor = 1.0;
  // Search from half the range before the input position, so that the offset (which the output
  // advance subtracts) is as often negative as positive.
  bool centredSearch = false;
};

// Splices count samples of work into out (room for outCapacity samples) and returns the number
// of finished output samples. overlap holds the crossfade's samples from the previous call (its
// unfinished tail) and receives this call's tail. pieces (optional) receives the pieces spliced.
uint32_t SpliceAtBestOffsets(const float* work, uint32_t count, const SpliceShape& shape, float* overlap,
                             float* out, uint32_t outCapacity, uint32_t* pieces = nullptr);

}  // namespace voxdsp
