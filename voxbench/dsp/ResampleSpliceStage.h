#pragma once
#include <memory>

#include "voxbench/dsp/DspStage.h"
#include "voxbench/dsp/WsolaShifter.h"

namespace voxdsp {

// The sound resampled by f = 1 + r and brought back to its length, which scales the pitch by
// 1 / f at the same duration: f = 1 leaves it as it is. Runs on the pitch stage's shifter
// (WsolaShifter), the output Latency() samples behind the input. Parameter 0 (read and
// write) enables.
class ResampleSpliceStage : public DspStage {
 public:
  // capacity: the largest block; crossfade and piece in samples (checked, as the stage
  // takes them: 0 < crossfade < piece); r from -1 (excluded) to 1.
  static DspResult Create(uint32_t capacity, uint32_t crossfade, uint32_t piece, float r,
                          ResampleSpliceStage** out);

  DspResult QuerySize(uint32_t inCount, uint32_t* outCount) override;
  DspResult Process(DspBufferPair* pair) override;
  uint32_t Latency() const override { return m_enabled ? m_shifter->Latency() : 0; }
  DspResult GetParam(uint32_t id, float* value) override;
  DspResult SetParam(uint32_t id, const float* value) override;

 private:
  ResampleSpliceStage() = default;
  uint32_t m_enabled = 1;
  uint32_t m_capacity = 0;
  std::unique_ptr<WsolaShifter> m_shifter;
};

}  // namespace voxdsp
