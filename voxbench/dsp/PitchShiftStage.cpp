/*
 * Wraps a WsolaShifter as a pipeline stage. Create validates its arguments and builds the shifter.
 * Process shifts each block's valid samples into the output, or copies them when disabled.
 * Parameter 1 retunes the running shifter.
 */
#include "voxbench/dsp/PitchShiftStage.h"

#include <new>

namespace voxdsp {

DspResult PitchShiftStage::Create(uint32_t capacity, float factor, uint32_t oversampling, uint32_t rate,
                                  PitchShiftStage** out) {
  *out = nullptr;
  // capacity and oversampling are only checked, never stored, and !(factor > 0) also rejects NaN.
  if (capacity < kMinCapacity || capacity > (1u << 28) || !(factor > 0.0f) || oversampling == 0 ||
      kFrame % oversampling != 0 || rate == 0)
    return kDspFail;
  std::unique_ptr<PitchShiftStage> stage(new (std::nothrow) PitchShiftStage());
  if (!stage) return kDspNoMemory;
  stage->m_shifter.reset(new (std::nothrow) WsolaShifter(rate, factor));
  if (!stage->m_shifter) return kDspNoMemory;
  stage->m_factor = factor;
  *out = stage.release();
  return kDspOk;
}

DspResult PitchShiftStage::Process(DspBufferPair* pair) {
  if (!m_enabled) return CopyThrough(pair);
  const uint32_t n = pair->Input()->Valid();
  if (DspFailed(CheckOutput(pair, n))) return kDspFail;
  Shift(pair->Input()->Data(), pair->Output()->Data(), n);
  pair->Output()->SetValid(n);
  return kDspOk;
}

DspResult PitchShiftStage::GetParam(uint32_t id, float* value) {
  if (id == 0) {
    *value = static_cast<float>(m_enabled);
    return kDspOk;
  }
  if (id == 1) {
    *value = m_factor;
    return kDspOk;
  }
  return kDspUnsupported;
}

DspResult PitchShiftStage::SetParam(uint32_t id, const float* value) {
  if (id == 0) {
    m_enabled = *value != 0.0f ? 1 : 0;
    return kDspOk;
  }
  if (id == 1) {
    // Rejects zero, negatives and NaN before either the stored factor or the shifter changes, so
    // the two stay equal.
    if (!(*value > 0.0f)) return kDspFail;
    m_factor = *value;
    m_shifter->SetFactor(*value);
    return kDspOk;
  }
  return kDspUnsupported;
}

}  // namespace voxdsp
