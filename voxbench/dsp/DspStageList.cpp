/*
 * Holds a fixed-length array of stage pointers; each filled entry carries one reference, which Set
 * replaces and Destroy drops.
 */
#include "voxbench/dsp/DspStageList.h"

#include <new>

namespace voxdsp {

DspResult DspStageList::Create(uint32_t entries, DspStageList** out) {
  *out = nullptr;
  auto* list = new (std::nothrow) DspStageList();
  if (!list) return kDspNoMemory;
  // The () makes every place start empty; at least one slot is allocated.
  list->m_entries.reset(new (std::nothrow) DspStage*[entries == 0 ? 1 : entries]());
  if (!list->m_entries) {
    delete list;
    return kDspNoMemory;
  }
  list->m_count = entries;
  *out = list;
  return kDspOk;
}

DspResult DspStageList::Set(uint32_t index, DspStage* stage) {
  if (index >= m_count) return kDspFail;
  // The new reference is taken first, so setting the stage already in place does not free it; a
  // null stage empties the place.
  if (stage) stage->AddRef();
  DspRelease(m_entries[index]);
  m_entries[index] = stage;
  return kDspOk;
}

void DspStageList::Destroy() {
  for (uint32_t i = 0; i < m_count; ++i) DspRelease(m_entries[i]);
}

}  // namespace voxdsp
