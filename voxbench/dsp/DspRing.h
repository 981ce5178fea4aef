#pragma once
#include <cstdint>
#include <memory>

#include "voxbench/dsp/DspCounted.h"
#include "voxbench/dsp/DspResult.h"

namespace voxdsp {

// History ring of float samples: writes wrap and overwrite the oldest.
class DspRing : public DspCounted {
 public:
  // A new ring, cleared.
  static DspResult Create(uint32_t capacity, DspRing** out);

  void Clear();
  // Appends count samples; only the last Capacity() of them stay.
  void Write(const float* samples, uint32_t count);
  uint32_t Capacity() const { return m_capacity; }
  // The contents from oldest to newest as two parts (the second empty when the write position is
  // at the start).
  void View(const float** first, uint32_t* firstCount, const float** second, uint32_t* secondCount) const;
  // Sample `back` places before the newest (back 1 is the newest); back must be 1..Capacity().
  float Back(uint32_t back) const {
    uint32_t index = m_write >= back ? m_write - back : m_write + m_capacity - back;
    return m_storage[index];
  }

 private:
  DspRing() = default;
  std::unique_ptr<float[]> m_storage;
  uint32_t m_write = 0;
  uint32_t m_capacity = 0;
};

}  // namespace voxdsp
