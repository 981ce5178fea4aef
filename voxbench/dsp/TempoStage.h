#pragma once
#include <memory>

#include "voxbench/dsp/DspStage.h"
#include "voxbench/dsp/Splicer.h"

namespace voxdsp {

// Changes the tempo by about 1 + r at unchanged pitch: pieces of the block are overlapped at the
// best-matching offset, the input advancing by piece * (1 + r) less the crossfade per piece.
// Parameter 0 (read and write) enables.
class TempoStage : public DspStage {
 public:
  // crossfade, searchRange and piece in samples; r above -1.
  static DspResult Create(uint32_t crossfade, uint32_t searchRange, uint32_t piece, float r, TempoStage** out);

  DspResult QuerySize(uint32_t inCount, uint32_t* outCount) override;
  DspResult Process(DspBufferPair* pair) override;
  DspResult GetParam(uint32_t id, float* value) override;
  DspResult SetParam(uint32_t id, const float* value) override;

 private:
  TempoStage() = default;
  uint32_t m_enabled = 1;
  SpliceShape m_shape;
  std::unique_ptr<float[]> m_overlap;
};

}  // namespace voxdsp
