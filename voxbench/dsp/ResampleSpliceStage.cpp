/*
 * Builds and runs a stage that hands each block to a WsolaShifter, whose window rate and factor
 * Create derives from the piece length and r. Output length equals input length. Parameter 0
 * switches between shifting and copying through, which also changes the latency the header
 * reports.
 */
#include "voxbench/dsp/ResampleSpliceStage.h"

#include <new>

namespace voxdsp {

DspResult ResampleSpliceStage::Create(uint32_t capacity, uint32_t crossfade, uint32_t piece, float r,
                                      ResampleSpliceStage** out) {
  *out = nullptr;
  if (!(r > -1.0f && r <= 1.0f) || capacity == 0 || capacity > (1u << 28) || crossfade == 0 || piece <= crossfade)
    return kDspFail;
  std::unique_ptr<ResampleSpliceStage> stage(new (std::nothrow) ResampleSpliceStage());
  if (!stage) return kDspNoMemory;
  // The shifter sizes its windows from a sample rate; the piece is 50 ms of it.
  const uint32_t windowRate = piece * 20u;
  // The shift factor is 1 / (1 + r): r = 0.25 gives 0.8, and r = 0 gives 1.
  stage->m_shifter.reset(new (std::nothrow) WsolaShifter(windowRate, 1.0f / (1.0f + r)));
  if (!stage->m_shifter) return kDspNoMemory;
  stage->m_capacity = capacity;
  *out = stage.release();
  return kDspOk;
}

DspResult ResampleSpliceStage::QuerySize(uint32_t inCount, uint32_t* outCount) {
  *outCount = inCount;
  return kDspOk;
}

DspResult ResampleSpliceStage::Process(DspBufferPair* pair) {
  if (!m_enabled) return CopyThrough(pair);
  const uint32_t n = pair->Input()->Valid();
  // A block larger than the capacity given to Create is refused rather than shifted.
  if (n > m_capacity || DspFailed(CheckOutput(pair, n))) return kDspFail;
  m_shifter->Shift(pair->Input()->Data(), pair->Output()->Data(), n);
  pair->Output()->SetValid(n);
  return kDspOk;
}

DspResult ResampleSpliceStage::GetParam(uint32_t id, float* value) {
  if (id != 0) return kDspUnsupported;
  *value = static_cast<float>(m_enabled);
  return kDspOk;
}

DspResult ResampleSpliceStage::SetParam(uint32_t id, const float* value) {
  if (id != 0) return kDspUnsupported;
  // Any nonzero value enables, so 0.5 reads back as 1.
  m_enabled = *value != 0.0f ? 1 : 0;
  return kDspOk;
}

}  // namespace voxdsp
