/*
 * Keeps a fixed-size history of samples written in a circle. m_write is the next slot to
 * overwrite, and once the ring has wrapped it is also the oldest slot, so View and Back are
 * measured from it.
 */
#include "voxbench/dsp/DspRing.h"

#include <algorithm>
#include <new>

namespace voxdsp {

DspResult DspRing::Create(uint32_t capacity, DspRing** out) {
  *out = nullptr;
  auto* ring = new (std::nothrow) DspRing();
  if (!ring) return kDspNoMemory;
  // The () zeroes the storage; at least one float is allocated, so capacity 0 still has storage.
  ring->m_storage.reset(new (std::nothrow) float[capacity == 0 ? 1 : capacity]());
  if (!ring->m_storage) {
    delete ring;
    return kDspNoMemory;
  }
  ring->m_capacity = capacity;
  *out = ring;
  return kDspOk;
}

void DspRing::Clear() {
  std::fill_n(m_storage.get(), m_capacity, 0.0f);
  m_write = 0;
}

void DspRing::Write(const float* samples, uint32_t count) {
  // A ring of capacity 0 keeps nothing.
  if (m_capacity == 0) return;
  if (count > m_capacity) {
    // Only the last capacity samples can remain, so the earlier ones are skipped.
    samples += count - m_capacity;
    count = m_capacity;
  }
  while (count > 0) {
    const uint32_t run = std::min(count, m_capacity - m_write);
    std::copy_n(samples, run, m_storage.get() + m_write);
    samples += run;
    count -= run;
    // With capacity 8, write 6 and count 5, two samples go to slots 6-7 and three to slots 0-2,
    // and write becomes 3.
    m_write = (m_write + run) % m_capacity;
  }
}

void DspRing::View(const float** first, uint32_t* firstCount, const float** second,
                   uint32_t* secondCount) const {
  *first = m_storage.get() + m_write;
  *firstCount = m_capacity - m_write;
  *second = m_storage.get();
  *secondCount = m_write;
}

}  // namespace voxdsp
