/*
 * Runs each stage of a shared list on the same input and sums their outputs. The first present
 * stage writes the real output; each later one writes the held sum buffer, which is then added in.
 * The stage holds references on the list and the sum from Create until Destroy.
 */
#include "voxbench/dsp/ParallelStage.h"

#include <algorithm>
#include <new>

namespace voxdsp {

DspResult ParallelStage::Create(DspStageList* list, DspBuffer* sum, ParallelStage** out) {
  *out = nullptr;
  if (!list || !sum) return kDspFail;
  auto* stage = new (std::nothrow) ParallelStage();
  if (!stage) return kDspNoMemory;
  list->AddRef();
  sum->AddRef();
  stage->m_list = list;
  stage->m_sum = sum;
  *out = stage;
  return kDspOk;
}

void ParallelStage::Destroy() {
  DspRelease(m_list);
  DspRelease(m_sum);
}

DspResult ParallelStage::QuerySize(uint32_t inCount, uint32_t* outCount) {
  uint32_t largest = inCount;
  for (uint32_t i = 0; i < m_list->Count(); ++i) {
    DspStage* stage = m_list->At(i);
    if (!stage) continue;
    uint32_t count = 0;
    const DspResult r = stage->QuerySize(inCount, &count);
    if (DspFailed(r)) return r;
    largest = std::max(largest, count);
  }
  *outCount = largest;
  return kDspOk;
}

DspResult ParallelStage::Process(DspBufferPair* pair) {
  bool first = true;
  for (uint32_t i = 0; i < m_list->Count(); ++i) {
    DspStage* stage = m_list->At(i);
    if (!stage) continue;
    if (first) {
      const DspResult r = stage->Process(pair);
      if (DspFailed(r)) return r;
      first = false;
      continue;
    }
    DspBufferPair step(pair->Input(), m_sum);
    const DspResult r = stage->Process(&step);
    if (DspFailed(r)) return r;
    DspBuffer* out = pair->Output();
    // Only the samples both outputs hold are added, and the output keeps the first stage's valid
    // count.
    const uint32_t n = std::min(out->Valid(), m_sum->Valid());
    float* o = out->Data();
    const float* s = m_sum->Data();
    for (uint32_t k = 0; k < n; ++k) o[k] += s[k];
  }
  // When the list holds no present stage, the input is passed through.
  return first ? CopyThrough(pair) : kDspOk;
}

}  // namespace voxdsp
