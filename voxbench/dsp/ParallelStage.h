#pragma once
#include "voxbench/dsp/DspStageList.h"

namespace voxdsp {

// Every stage of the list processes the same input; their outputs are added.
class ParallelStage : public DspStage {
 public:
  // Holds list and sum (the buffer each further stage writes before it is added).
  static DspResult Create(DspStageList* list, DspBuffer* sum, ParallelStage** out);

  DspResult QuerySize(uint32_t inCount, uint32_t* outCount) override;
  DspResult Process(DspBufferPair* pair) override;
  DspStageList* List() const { return m_list; }

 protected:
  void Destroy() override;

 private:
  ParallelStage() = default;
  DspStageList* m_list = nullptr;
  DspBuffer* m_sum = nullptr;
};

}  // namespace voxdsp
