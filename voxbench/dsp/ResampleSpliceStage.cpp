#include "voxbench/dsp/ResampleSpliceStage.h"

#include <cmath>
#include <new>

#include "voxbench/dsp/LinearResampler.h"

namespace voxdsp {

DspResult ResampleSpliceStage::Create(uint32_t capacity, uint32_t crossfade, uint32_t piece, float r,
                                      ResampleSpliceStage** out) {
  *out = nullptr;
  if (!(r > -1.0f && r <= 1.0f) || capacity == 0 || capacity > (1u << 28) || crossfade == 0 || piece <= crossfade)
    return kDspFail;
  std::unique_ptr<ResampleSpliceStage> stage(new (std::nothrow) ResampleSpliceStage());
  if (!stage) return kDspNoMemory;
  stage->m_overlap.reset(new (std::nothrow) float[crossfade]());
  stage->m_work.reset(new (std::nothrow) float[2 * static_cast<size_t>(capacity)]());
  if (!stage->m_overlap || !stage->m_work) return kDspNoMemory;
  stage->m_r = r;
  stage->m_capacity = capacity;
  stage->m_shape.piece = piece;
  stage->m_shape.crossfade = crossfade;
  stage->m_shape.searchRange = kSearchRange;
  stage->m_shape.factor = 1.0f + r;
  *out = stage.release();
  return kDspOk;
}

DspResult ResampleSpliceStage::QuerySize(uint32_t inCount, uint32_t* outCount) {
  const double pieceIn = m_shape.piece * m_shape.factor;
  *outCount = static_cast<uint32_t>(std::ceil(inCount / pieceIn) * pieceIn);
  return kDspOk;
}

DspResult ResampleSpliceStage::Process(DspBufferPair* pair) {
  if (!m_enabled) return CopyThrough(pair);
  const uint32_t n = pair->Input()->Valid();
  if (n > m_capacity) return kDspFail;
  const auto m = static_cast<uint32_t>(static_cast<double>(n) * m_shape.factor);
  LinearResample(pair->Input()->Data(), n, m_work.get(), m);
  m_workCount = m;
  DspBuffer* output = pair->Output();
  const uint32_t count = SpliceAtBestOffsets(m_work.get(), m, m_shape, m_overlap.get(), output->Data(),
                                             output->Capacity(), &m_pieces);
  output->SetValid(count);
  return kDspOk;
}

DspResult ResampleSpliceStage::GetParam(uint32_t id, float* value) {
  if (id != 0) return kDspUnsupported;
  *value = static_cast<float>(m_enabled);
  return kDspOk;
}

DspResult ResampleSpliceStage::SetParam(uint32_t id, const float* value) {
  if (id != 0) return kDspUnsupported;
  m_enabled = *value != 0.0f ? 1 : 0;
  return kDspOk;
}

}  // namespace voxdsp
