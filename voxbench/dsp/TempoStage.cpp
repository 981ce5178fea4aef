/*
 * Creates and runs a tempo stage that keeps one SpliceShape and a crossfade-length overlap buffer
 * across blocks, so each Process call continues the splice from the previous block's tail.
 * Disabled, it copies blocks through.
 */
#include "voxbench/dsp/TempoStage.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace voxdsp {

DspResult TempoStage::Create(uint32_t crossfade, uint32_t searchRange, uint32_t piece, float r, TempoStage** out) {
  *out = nullptr;
  // The input must move forward: piece * (1 + r) beyond the crossfade.
  if (!(r > -1.0f && r <= 16.0f) || crossfade == 0 || searchRange == 0 || piece <= crossfade ||
      piece > (1u << 24) || static_cast<double>(piece) * (1.0 + r) <= crossfade + 1.0)
    return kDspFail;
  std::unique_ptr<TempoStage> stage(new (std::nothrow) TempoStage());
  if (!stage) return kDspNoMemory;
  // The overlap starts as crossfade zeros, so the first block fades in from silence.
  stage->m_overlap.reset(new (std::nothrow) float[crossfade]());
  if (!stage->m_overlap) return kDspNoMemory;
  stage->m_shape.piece = piece;
  stage->m_shape.crossfade = crossfade;
  stage->m_shape.searchRange = searchRange;
  stage->m_shape.factor = 1.0f + r;
  stage->m_shape.centredSearch = true;
  *out = stage.release();
  return kDspOk;
}

DspResult TempoStage::QuerySize(uint32_t inCount, uint32_t* outCount) {
  // Worked size: piece 1100, factor 1.5 and crossfade 132 give an advance of 1518. 8820 input
  // samples need ceil(5.81) = 6 pieces, which is 6600 samples, so the larger input count of 8820
  // is returned.
  const double advance = m_shape.piece * m_shape.factor - m_shape.crossfade;
  const double size = std::ceil(inCount / advance) * m_shape.piece;
  *outCount = std::max(inCount, static_cast<uint32_t>(size));
  return kDspOk;
}

DspResult TempoStage::Process(DspBufferPair* pair) {
  if (!m_enabled) return CopyThrough(pair);
  DspBuffer* output = pair->Output();
  // The splice is bounded by the output buffer's capacity, so no output past it is produced.
  const uint32_t count = SpliceAtBestOffsets(pair->Input()->Data(), pair->Input()->Valid(), m_shape,
                                             m_overlap.get(), output->Data(), output->Capacity());
  output->SetValid(count);
  return kDspOk;
}

DspResult TempoStage::GetParam(uint32_t id, float* value) {
  if (id != 0) return kDspUnsupported;
  *value = static_cast<float>(m_enabled);
  return kDspOk;
}

DspResult TempoStage::SetParam(uint32_t id, const float* value) {
  if (id != 0) return kDspUnsupported;
  m_enabled = *value != 0.0f ? 1 : 0;
  return kDspOk;
}

}  // namespace voxdsp
