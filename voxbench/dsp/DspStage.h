#pragma once
#include <cstdint>

#include "voxbench/dsp/DspBufferPair.h"

namespace voxdsp {

// A processing stage. Its operations, in this order: QuerySize, Process, GetParam, SetParam and
// Destroy (inherited). Parameter 0, where a stage has it, is the enabled flag (1 after creation);
// a disabled stage copies its input to its output.
class DspStage : public DspCounted {
 public:
  // Output samples the stage can produce for inCount input samples.
  virtual DspResult QuerySize(uint32_t inCount, uint32_t* outCount) {
    *outCount = inCount;
    return kDspOk;
  }
  // Reads the pair's input buffer, writes its output buffer and sets the output's valid count.
  virtual DspResult Process(DspBufferPair* pair) = 0;
  // Samples by which the output lags the input (0 for a stage without delay).
  virtual uint32_t Latency() const { return 0; }
  virtual DspResult GetParam(uint32_t id, float* value) {
    (void)id;
    (void)value;
    return kDspUnsupported;
  }
  virtual DspResult SetParam(uint32_t id, const float* value) {
    (void)id;
    (void)value;
    return kDspUnsupported;
  }

 protected:
  // Copies the input to the output (what a disabled stage does); kDspFail when it does not fit.
  static DspResult CopyThrough(DspBufferPair* pair);
  // kDspFail unless the output can hold count samples.
  static DspResult CheckOutput(DspBufferPair* pair, uint32_t count);
};

}  // namespace voxdsp
