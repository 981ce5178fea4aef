/*
 * Computes a feed-forward echo: each output adds gain-weighted copies of the input at multiples of
 * the delay. Samples older than the current block come from a ring, which is filled with the
 * block's inputs after the outputs are computed.
 */
#include "voxbench/dsp/EchoStage.h"

#include <new>

namespace voxdsp {

DspResult EchoStage::Create(uint32_t delay, uint32_t taps, float gain, EchoStage** out) {
  *out = nullptr;
  // Rejects zero taps, and any ring size (taps - 1) * delay that would overflow 32 bits.
  if (taps == 0 || (delay > 0 && taps - 1 > 0xffffffffu / delay)) return kDspFail;
  auto* stage = new (std::nothrow) EchoStage();
  if (!stage) return kDspNoMemory;
  // With one tap or zero delay the ring has capacity 0; every read then falls inside the block,
  // and Write ignores the ring.
  const DspResult r = DspRing::Create((taps - 1) * delay, &stage->m_ring);
  if (DspFailed(r)) {
    delete stage;
    return r;
  }
  stage->m_ring->AddRef();
  stage->m_delay = delay;
  stage->m_taps = taps;
  stage->m_gain = gain;
  *out = stage;
  return kDspOk;
}

void EchoStage::Destroy() { DspRelease(m_ring); }

DspResult EchoStage::Process(DspBufferPair* pair) {
  if (!m_enabled) return CopyThrough(pair);
  const uint32_t n = pair->Input()->Valid();
  if (DspFailed(CheckOutput(pair, n))) return kDspFail;
  const float* in = pair->Input()->Data();
  float* out = pair->Output()->Data();
  for (uint32_t i = 0; i < n; ++i) {
    float sum = in[i];
    float weight = 1.0f;
    for (uint32_t k = 1; k < m_taps; ++k) {
      weight *= m_gain;
      const uint64_t back = static_cast<uint64_t>(k) * m_delay;
      // back is 64-bit so that k * delay cannot wrap. With delay 100, taps 3 and i 30, k 1 reads
      // ring Back(70) and k 2 reads Back(170), both within capacity 200.
      const float x = back <= i ? in[i - back] : m_ring->Back(static_cast<uint32_t>(back - i));
      sum += weight * x;
    }
    out[i] = sum;
  }
  // The ring keeps the last min(n, capacity) inputs.
  m_ring->Write(in, n);
  pair->Output()->SetValid(n);
  return kDspOk;
}

DspResult EchoStage::SetParam(uint32_t id, const float* value) {
  switch (id) {
    case 0:
      // Any nonzero value enables the stage.
      m_enabled = *value != 0.0f ? 1 : 0;
      return kDspOk;
    case 1: {
      // The ring keeps its size: a longer delay than the one it was made for does not fit.
      if (!(*value >= 0.0f) || (m_taps > 1 && static_cast<double>(*value) * (m_taps - 1) > m_ring->Capacity()))
        return kDspFail;
      // The fraction is truncated. A stage created with delay 100 and taps 3 has ring capacity
      // 200, which admits delays up to 100.
      m_delay = static_cast<uint32_t>(*value);
      return kDspOk;
    }
    case 2:
      // The gain is not range-checked.
      m_gain = *value;
      return kDspOk;
    default:
      return kDspUnsupported;
  }
}

}  // namespace voxdsp
