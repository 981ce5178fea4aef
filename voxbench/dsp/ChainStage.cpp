/*
 * Runs the stages of a list in sequence, holding the list and an optional scratch buffer by
 * reference. Process alternates between the scratch buffer and the pair's output so that the final
 * stage lands in the output. QuerySize and Latency walk the same list and skip empty places.
 */
#include "voxbench/dsp/ChainStage.h"

#include <new>

namespace voxdsp {

DspResult ChainStage::Create(DspStageList* list, ChainStage** out) {
  *out = nullptr;
  // A null list is refused before anything is allocated, so *out stays null.
  if (!list) return kDspFail;
  auto* chain = new (std::nothrow) ChainStage();
  if (!chain) return kDspNoMemory;
  list->AddRef();
  chain->m_list = list;
  *out = chain;
  return kDspOk;
}

// Takes the new reference before dropping the old one, so attaching the buffer already held cannot
// free it.
void ChainStage::AttachScratch(DspBuffer* scratch) {
  if (scratch) scratch->AddRef();
  DspRelease(m_scratch);
  m_scratch = scratch;
}

void ChainStage::Destroy() {
  DspRelease(m_list);
  DspRelease(m_scratch);
}

DspResult ChainStage::QuerySize(uint32_t inCount, uint32_t* outCount) {
  uint32_t count = inCount;
  for (uint32_t i = 0; i < m_list->Count(); ++i) {
    DspStage* stage = m_list->At(i);
    if (!stage) continue;
    // Each stage's output count becomes the next stage's input count.
    const DspResult r = stage->QuerySize(count, &count);
    if (DspFailed(r)) return r;
  }
  *outCount = count;
  return kDspOk;
}

uint32_t ChainStage::Latency() const {
  uint32_t total = 0;
  for (uint32_t i = 0; i < m_list->Count(); ++i)
    if (const DspStage* stage = m_list->At(i)) total += stage->Latency();
  return total;
}

DspResult ChainStage::Process(DspBufferPair* pair) {
  uint32_t stages = 0;
  for (uint32_t i = 0; i < m_list->Count(); ++i) stages += m_list->At(i) ? 1 : 0;
  if (stages == 0) return CopyThrough(pair);
  // Intermediate results need a second buffer; a single stage writes straight from input to output
  // and needs none.
  if (stages > 1 && !m_scratch) return kDspFail;

  DspBuffer* source = pair->Input();
  // The first target is picked by parity so that the last stage writes the output; three stages
  // write output, scratch, output, and two write scratch, output.
  DspBuffer* target = (stages % 2 == 1) ? pair->Output() : m_scratch;
  bool first = true;
  for (uint32_t i = 0; i < m_list->Count(); ++i) {
    DspStage* stage = m_list->At(i);
    if (!stage) continue;
    if (!first) {
      source = target;
      target = (target == m_scratch) ? pair->Output() : m_scratch;
    }
    first = false;
    // The temporary pair adds a reference to each buffer and drops it on leaving scope; the
    // buffers are already held, so none is freed.
    DspBufferPair step(source, target);
    const DspResult r = stage->Process(&step);
    // A failing stage ends the chain at once with its own code, and later stages do not run.
    if (DspFailed(r)) return r;
  }
  return kDspOk;
}

}  // namespace voxdsp
