/*
 * Allocates a single-channel float buffer and zeroes its samples.
 */
#include "voxbench/dsp/DspBuffer.h"

#include <algorithm>
#include <new>

namespace voxdsp {

DspResult DspBuffer::Create(uint32_t capacity, DspBuffer** out) {
  *out = nullptr;
  auto* buffer = new (std::nothrow) DspBuffer();
  if (!buffer) return kDspNoMemory;
  // The () zeroes the samples; for capacity 0 one float is allocated, so a buffer that was made
  // always has storage.
  buffer->m_samples.reset(new (std::nothrow) float[capacity == 0 ? 1 : capacity]());
  if (!buffer->m_samples) {
    delete buffer;
    return kDspNoMemory;
  }
  buffer->m_capacity = capacity;
  *out = buffer;
  return kDspOk;
}

void DspBuffer::Clear() {
  std::fill_n(m_samples.get(), m_capacity, 0.0f);
  // After a clear, every sample of the capacity counts as valid.
  m_valid = m_capacity;
}

}  // namespace voxdsp
