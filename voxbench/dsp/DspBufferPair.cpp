/*
 * Pairs two buffers for a stage; each pointer carries one reference, taken in the constructor and
 * dropped in the destructor.
 */
#include "voxbench/dsp/DspBufferPair.h"

#include <new>
#include <utility>

namespace voxdsp {

DspBufferPair::DspBufferPair(DspBuffer* input, DspBuffer* output) : m_input(input), m_output(output) {
  if (m_input) m_input->AddRef();
  if (m_output) m_output->AddRef();
}

DspBufferPair::~DspBufferPair() {
  DspRelease(m_input);
  DspRelease(m_output);
}

DspResult DspBufferPair::Create(uint32_t capacity, DspBufferPair** out) {
  *out = nullptr;
  DspBuffer* input = nullptr;
  DspBuffer* output = nullptr;
  DspResult r = DspBuffer::Create(capacity, &input);
  if (!DspFailed(r)) r = DspBuffer::Create(capacity, &output);
  // These holds free both buffers on any failure; on success the pair's own references keep the
  // buffers alive when the holds drop at return.
  DspRef<DspBuffer> holdIn(input), holdOut(output);
  if (DspFailed(r)) return r;
  auto* pair = new (std::nothrow) DspBufferPair(input, output);
  if (!pair) return kDspNoMemory;
  *out = pair;
  return kDspOk;
}

// Exchanges the two roles without changing the counts, after which the former output is read as
// input.
void DspBufferPair::Swap() { std::swap(m_input, m_output); }

}  // namespace voxdsp
