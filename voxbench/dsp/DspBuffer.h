#pragma once
#include <cstdint>
#include <memory>

#include "voxbench/dsp/DspCounted.h"
#include "voxbench/dsp/DspResult.h"

namespace voxdsp {

// Float samples of one channel: capacity samples allocated (zeroed), of which Valid() hold data.
class DspBuffer : public DspCounted {
 public:
  // A new buffer through *out (count 0); kDspNoMemory when it cannot be allocated.
  static DspResult Create(uint32_t capacity, DspBuffer** out);

  float* Data() { return m_samples.get(); }
  const float* Data() const { return m_samples.get(); }
  uint32_t Valid() const { return m_valid; }
  void SetValid(uint32_t count) { m_valid = count < m_capacity ? count : m_capacity; }
  uint32_t Capacity() const { return m_capacity; }
  // Zeroes every allocated sample; all of them become valid.
  void Clear();

 private:
  DspBuffer() = default;
  std::unique_ptr<float[]> m_samples;
  uint32_t m_valid = 0;
  uint32_t m_capacity = 0;
};

}  // namespace voxdsp
