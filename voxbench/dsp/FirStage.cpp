/*
 * Implements a direct-form FIR filter that keeps the last order inputs between blocks, so that
 * successive Process calls act as one continuous convolution. The coefficients are stored as
 * floats.
 */
#include "voxbench/dsp/FirStage.h"

#include <algorithm>
#include <new>

namespace voxdsp {

DspResult FirStage::Create(uint32_t order, const double* coefficients, FirStage** out) {
  *out = nullptr;
  if (!coefficients || order > (1u << 20)) return kDspFail;
  try {
    // Plain new and vector growth throw bad_alloc, which is caught and returned as kDspNoMemory.
    std::unique_ptr<FirStage> stage(new FirStage());
    stage->m_order = order;
    stage->m_coefficients.assign(coefficients, coefficients + order + 1);
    // The tail starts as zeros, so the first block sees silence before it.
    stage->m_tail.assign(order, 0.0f);
    *out = stage.release();
    return kDspOk;
  } catch (const std::bad_alloc&) {
    return kDspNoMemory;
  }
}

DspResult FirStage::Process(DspBufferPair* pair) {
  const uint32_t n = pair->Input()->Valid();
  if (DspFailed(CheckOutput(pair, n))) return kDspFail;
  const float* in = pair->Input()->Data();
  float* out = pair->Output()->Data();
  const float* h = m_coefficients.data();
  const float* tail = m_tail.data();
  const uint32_t order = m_order;
  for (uint32_t i = 0; i < n; ++i) {
    float sum = 0.0f;
    for (uint32_t k = 0; k <= order; ++k) {
      // Taps that reach before the block read the tail; k - i = 1 gives tail[order - 1], the input
      // just before this block.
      const float x = k <= i ? in[i - k] : tail[order - (k - i)];
      sum += h[k] * x;
    }
    out[i] = sum;
  }
  float* keep = m_tail.data();
  if (n >= order) {
    // A block of at least order samples replaces the whole tail with its last order inputs.
    std::copy_n(in + (n - order), order, keep);
  } else {
    // A short block shifts the tail down; with order 4 and n 1, tail[1..3] move to tail[0..2] and
    // in[0] goes to tail[3].
    std::copy(keep + n, keep + order, keep);
    std::copy_n(in, n, keep + (order - n));
  }
  pair->Output()->SetValid(n);
  return kDspOk;
}

DspResult FirStage::GetParam(uint32_t id, float* value) {
  if (id == 1) {
    *value = static_cast<float>(m_order);
    return kDspOk;
  }
  if (id == 2) {
    *value = static_cast<float>(m_order + 1);
    return kDspOk;
  }
  return kDspUnsupported;
}

}  // namespace voxdsp
