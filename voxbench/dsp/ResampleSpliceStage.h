#pragma once
#include <memory>

#include "voxbench/dsp/DspStage.h"
#include "voxbench/dsp/Splicer.h"

namespace voxdsp {

// Resamples each block by f = 1 + r and splices it back to about its length at the best-matching
// offsets, which scales the pitch by 1 / f. Parameter 0 (read and write) enables.
class ResampleSpliceStage : public DspStage {
 public:
  static constexpr uint32_t kSearchRange = 200;

  // capacity: the largest block; crossfade and piece in samples; r from -1 (excluded) to 1.
  static DspResult Create(uint32_t capacity, uint32_t crossfade, uint32_t piece, float r,
                          ResampleSpliceStage** out);

  DspResult QuerySize(uint32_t inCount, uint32_t* outCount) override;
  DspResult Process(DspBufferPair* pair) override;
  DspResult GetParam(uint32_t id, float* value) override;
  DspResult SetParam(uint32_t id, const float* value) override;

  // The last block resampled, and the number of pieces it was spliced from.
  const float* Work() const { return m_work.get(); }
  uint32_t WorkCount() const { return m_workCount; }
  uint32_t Pieces() const { return m_pieces; }

 private:
  ResampleSpliceStage() = default;
  uint32_t m_enabled = 1;
  float m_r = 0.0f;
  uint32_t m_capacity = 0;
  SpliceShape m_shape;
  std::unique_ptr<float[]> m_overlap;
  std::unique_ptr<float[]> m_work;
  uint32_t m_workCount = 0;
  uint32_t m_pieces = 0;
};

}  // namespace voxdsp
