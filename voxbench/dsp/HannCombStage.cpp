/*
 * A feedforward comb filter with normalised Hann weights on taps `spacing` samples apart. Create
 * checks the sizes and builds the weights and a zeroed history. Process convolves each block,
 * reaching into that history for inputs older than the block, and then refreshes it. Latency
 * reports the weights' delay. Blocks must arrive in stream order, since the history carries over
 * between calls.
 */
#include "voxbench/dsp/HannCombStage.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace voxdsp {

DspResult HannCombStage::Create(uint32_t spacing, uint32_t taps, HannCombStage** out) {
  *out = nullptr;
  // Keeps (taps - 1) * spacing at or below 0x0fffffff, so neither the history length nor its + 1
  // can wrap; spacing 0 gives an empty history.
  if (taps == 0 || (spacing > 0 && taps - 1 > 0x0fffffffu / spacing)) return kDspFail;
  std::unique_ptr<HannCombStage> stage(new (std::nothrow) HannCombStage());
  if (!stage) return kDspNoMemory;
  stage->m_taps = taps;
  stage->m_spacing = spacing;
  stage->m_historyLength = (taps - 1) * spacing;
  stage->m_history.reset(new (std::nothrow) float[stage->m_historyLength + 1]());
  stage->m_weights.reset(new (std::nothrow) float[taps]());
  if (!stage->m_history || !stage->m_weights) return kDspNoMemory;
  double sum = 0.0;
  for (uint32_t k = 0; k < taps; ++k) {
    const double w = 0.5 - 0.5 * std::cos(kDspTwoPi * k / taps);
    stage->m_weights[k] = static_cast<float>(w);
    sum += w;
  }
  if (sum > 0.0)
    for (uint32_t k = 0; k < taps; ++k) stage->m_weights[k] = static_cast<float>(stage->m_weights[k] / sum);
  else
    stage->m_weights[taps - 1] = 1.0f;  // one tap: its only weight, cos 0, is 0; pass the input
  *out = stage.release();
  return kDspOk;
}

DspResult HannCombStage::Process(DspBufferPair* pair) {
  if (!m_enabled) return CopyThrough(pair);
  const uint32_t n = pair->Input()->Valid();
  if (DspFailed(CheckOutput(pair, n))) return kDspFail;
  const float* in = pair->Input()->Data();
  float* out = pair->Output()->Data();
  const float* history = m_history.get();
  const uint32_t h = m_historyLength;
  for (uint32_t i = 0; i < n; ++i) {
    float sum = 0.0f;
    for (uint32_t k = 0; k < m_taps; ++k) {
      const float w = m_weights[k];
      if (w == 0.0f) continue;
      // Example: taps 4 and spacing 2 give weights 0, 0.25, 0.5, 0.25 and backs 6, 4, 2, 0, so the
      // newest tap reads in[i] itself.
      const uint32_t back = (m_taps - 1 - k) * m_spacing;
      // x before the block: history[h - 1] is the newest kept input.
      const float x = back <= i ? in[i - back] : history[h - (back - i)];
      sum += w * x;
    }
    out[i] = sum;
  }
  // The last h inputs become the history (older history slides down when the block is short).
  float* keep = m_history.get();
  if (n >= h) {
    std::copy_n(in + (n - h), h, keep);
  } else {
    // Example with h = 6 and n = 2: entries 2..5 move down to 0..3, and the two inputs fill 4..5.
    std::copy(keep + n, keep + h, keep);
    std::copy_n(in, n, keep + (h - n));
  }
  pair->Output()->SetValid(n);
  return kDspOk;
}

uint32_t HannCombStage::Latency() const {
  if (!m_enabled) return 0;
  double delay = 0.0;
  // With the example weights this is 0.25 * 4 + 0.5 * 2 = 2 samples.
  for (uint32_t k = 0; k < m_taps; ++k) delay += static_cast<double>(m_weights[k]) * (m_taps - 1 - k) * m_spacing;
  return static_cast<uint32_t>(std::lround(delay));
}

DspResult HannCombStage::SetParam(uint32_t id, const float* value) {
  if (id != 0) return kDspUnsupported;
  m_enabled = *value != 0.0f ? 1 : 0;
  return kDspOk;
}

}  // namespace voxdsp
