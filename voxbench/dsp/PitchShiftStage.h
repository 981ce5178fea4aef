#pragma once
#include <memory>

#include "voxbench/dsp/DspStage.h"
#include "voxbench/dsp/WsolaShifter.h"

namespace voxdsp {

// Pitch shift by a factor at the same duration (WsolaShifter): every frequency multiplied by
// the factor, the output Latency() samples behind the input. Parameters: 0 enabled, 1 the
// factor (both read and write).
class PitchShiftStage : public DspStage {
 public:
  // The smallest block a caller hands over in one piece.
  static constexpr uint32_t kFrame = 1024;
  static constexpr uint32_t kMinCapacity = kFrame + 2;

  // capacity (the largest block) must be at least kMinCapacity; oversampling must divide
  // kFrame (kept for the callers that pass it; the shifter needs none).
  static DspResult Create(uint32_t capacity, float factor, uint32_t oversampling, uint32_t rate,
                          PitchShiftStage** out);

  DspResult Process(DspBufferPair* pair) override;
  uint32_t Latency() const override { return m_enabled ? m_shifter->Latency() : 0; }
  DspResult GetParam(uint32_t id, float* value) override;
  DspResult SetParam(uint32_t id, const float* value) override;

  // Runs count samples (in and out may be the same array).
  void Shift(const float* in, float* out, uint32_t count) { m_shifter->Shift(in, out, count); }

 private:
  PitchShiftStage() = default;

  uint32_t m_enabled = 1;
  float m_factor = 1.0f;
  std::unique_ptr<WsolaShifter> m_shifter;
};

}  // namespace voxdsp
