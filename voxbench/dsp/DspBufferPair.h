#pragma once
#include <cstdint>

#include "voxbench/dsp/DspBuffer.h"

namespace voxdsp {

// An input and an output buffer handed to a stage together. The pair holds both.
class DspBufferPair : public DspCounted {
 public:
  // Two new buffers of one capacity.
  static DspResult Create(uint32_t capacity, DspBufferPair** out);
  // A pair over two existing buffers (used on the stack by the chain stages; no allocation).
  DspBufferPair(DspBuffer* input, DspBuffer* output);
  ~DspBufferPair() override;

  DspBuffer* Input() const { return m_input; }
  DspBuffer* Output() const { return m_output; }
  void Swap();

 private:
  DspBuffer* m_input = nullptr;
  DspBuffer* m_output = nullptr;
};

}  // namespace voxdsp
