#pragma once
#include <memory>

#include "voxbench/dsp/DspStage.h"

namespace voxdsp {

// out[i] = sum over k of w[k] * x[i - (taps - 1 - k) * spacing] with Hann weights
// w[k] = 0.5 - 0.5 cos(2 pi k / taps) divided by their sum; zero weights are skipped. The last
// (taps - 1) * spacing inputs are kept for the next block. Parameter 0 (write) enables.
class HannCombStage : public DspStage {
 public:
  static DspResult Create(uint32_t spacing, uint32_t taps, HannCombStage** out);

  DspResult Process(DspBufferPair* pair) override;
  DspResult SetParam(uint32_t id, const float* value) override;
  // The weights' centre of gravity (their group delay), to the nearest sample.
  uint32_t Latency() const override;
  const float* Weights() const { return m_weights.get(); }
  uint32_t Taps() const { return m_taps; }

 private:
  HannCombStage() = default;
  uint32_t m_enabled = 1;
  uint32_t m_taps = 0;
  uint32_t m_spacing = 0;
  uint32_t m_historyLength = 0;
  std::unique_ptr<float[]> m_history;
  std::unique_ptr<float[]> m_weights;
};

}  // namespace voxdsp
