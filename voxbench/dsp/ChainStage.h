#pragma once
#include "voxbench/dsp/DspStageList.h"

namespace voxdsp {

// Runs the stages of a list one after another. Two buffers alternate so that the last stage
// always writes the pair's output: with an odd number of stages the first writes the pair's
// output, with an even number the scratch buffer. Empty places of the list are passed over.
class ChainStage : public DspStage {
 public:
  // Holds list; the scratch buffer is attached afterwards.
  static DspResult Create(DspStageList* list, ChainStage** out);
  void AttachScratch(DspBuffer* scratch);

  DspResult QuerySize(uint32_t inCount, uint32_t* outCount) override;
  DspResult Process(DspBufferPair* pair) override;
  // The stages' delays added up.
  uint32_t Latency() const override;

 protected:
  void Destroy() override;

 private:
  ChainStage() = default;
  DspStageList* m_list = nullptr;
  DspBuffer* m_scratch = nullptr;
};

}  // namespace voxdsp
