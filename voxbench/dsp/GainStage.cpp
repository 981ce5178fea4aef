/*
 * Scales every valid input sample by one factor, which parameter 1 reads and writes; the stage has
 * no enabled parameter.
 */
#include "voxbench/dsp/GainStage.h"

#include <new>

namespace voxdsp {

DspResult GainStage::Create(float factor, GainStage** out) {
  *out = new (std::nothrow) GainStage();
  if (!*out) return kDspNoMemory;
  (*out)->m_factor = factor;
  return kDspOk;
}

DspResult GainStage::Process(DspBufferPair* pair) {
  const uint32_t n = pair->Input()->Valid();
  if (DspFailed(CheckOutput(pair, n))) return kDspFail;
  const float* in = pair->Input()->Data();
  float* out = pair->Output()->Data();
  // Each sample is read before its output slot is written, so input and output may be the same
  // buffer.
  for (uint32_t i = 0; i < n; ++i) out[i] = m_factor * in[i];
  pair->Output()->SetValid(n);
  return kDspOk;
}

DspResult GainStage::GetParam(uint32_t id, float* value) {
  if (id != 1) return kDspUnsupported;
  *value = m_factor;
  return kDspOk;
}

DspResult GainStage::SetParam(uint32_t id, const float* value) {
  if (id != 1) return kDspUnsupported;
  m_factor = *value;
  return kDspOk;
}

}  // namespace voxdsp
