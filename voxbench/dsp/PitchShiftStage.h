#pragma once
#include <memory>

#include "voxbench/dsp/DspStage.h"

namespace voxdsp {

// Phase-vocoder pitch shift over frames of 1024 samples, four frames overlapping. The output is
// the input delayed by 768 samples with every frequency multiplied by the factor. Parameters: 0
// enabled, 1 the factor (both read and write).
class PitchShiftStage : public DspStage {
 public:
  static constexpr uint32_t kFrame = 1024;
  static constexpr uint32_t kMinCapacity = kFrame + 2;

  // capacity sizes the work arrays and must be at least kMinCapacity.
  static DspResult Create(uint32_t capacity, float factor, uint32_t oversampling, uint32_t rate,
                          PitchShiftStage** out);

  DspResult Process(DspBufferPair* pair) override;
  DspResult GetParam(uint32_t id, float* value) override;
  DspResult SetParam(uint32_t id, const float* value) override;

  // Runs count samples (in and out may be the same array).
  void Shift(const float* in, float* out, uint32_t count);
  // The synthesis magnitudes of the last frame, bins 0 to 512.
  const float* SynthesisMagnitudes() const { return m_synMagnitude.get(); }
  const float* SynthesisFrequencies() const { return m_synFrequency.get(); }

 private:
  PitchShiftStage() = default;
  void ProcessFrame();

  uint32_t m_enabled = 1;
  bool m_firstCall = true;
  float m_factor = 1.0f;
  uint32_t m_oversampling = 4;
  uint32_t m_rate = 0;
  uint32_t m_position = 0;
  std::unique_ptr<float[]> m_inFifo, m_outFifo, m_work, m_lastPhase, m_phaseSum, m_accumulator;
  std::unique_ptr<float[]> m_anaFrequency, m_anaMagnitude, m_synFrequency, m_synMagnitude;
};

}  // namespace voxdsp
