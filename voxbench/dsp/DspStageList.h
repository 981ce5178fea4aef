#pragma once
#include <cstdint>
#include <memory>

#include "voxbench/dsp/DspStage.h"

namespace voxdsp {

// A fixed number of entries, each an empty place or a stage held by the list.
class DspStageList : public DspCounted {
 public:
  static DspResult Create(uint32_t entries, DspStageList** out);

  uint32_t Count() const { return m_count; }
  DspStage* At(uint32_t index) const { return index < m_count ? m_entries[index] : nullptr; }
  // Holds stage in place index (releasing what was there); kDspFail past the end.
  DspResult Set(uint32_t index, DspStage* stage);

 protected:
  void Destroy() override;

 private:
  DspStageList() = default;
  std::unique_ptr<DspStage*[]> m_entries;
  uint32_t m_count = 0;
};

}  // namespace voxdsp
