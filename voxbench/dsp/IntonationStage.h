#pragma once
#include <vector>

#include "voxbench/dsp/PitchShiftStage.h"
#include "voxbench/dsp/PitchTracker.h"

namespace voxdsp {

// Exaggerates or flattens the melody of a voice: each 7.5 ms frame's pitch is moved away from or
// toward a reference (the given one, or the mean of the last 50 pitches when that is 0) by the
// strength, the frame is shifted by the phase-vocoder shift toward that target, and its level is
// brought back to the input's. Parameter 0 (read and write) enables.
class IntonationStage : public DspStage {
 public:
  static constexpr size_t kHistory = 50;
  static constexpr float kShiftShare = 0.58823526f;

  // The frequency factor that moves a frame from `detected` toward `target`.
  static float ShiftFactor(double detected, double target);
  // The target for a pitch, by the strength's sign: below the reference factors 0.7 (positive)
  // and 0.4 (negative), above it 0.7 and 1.5.
  static double Target(double pitch, double reference, double strength);

  static DspResult Create(float strength, float reference, uint32_t bitsPerSample, uint32_t rate,
                          IntonationStage** out);

  DspResult Process(DspBufferPair* pair) override;
  uint32_t Latency() const override { return m_enabled && m_shift ? m_shift->Latency() : 0; }
  DspResult GetParam(uint32_t id, float* value) override;
  DspResult SetParam(uint32_t id, const float* value) override;

 protected:
  void Destroy() override;

 private:
  IntonationStage() = default;
  double Reference() const;

  uint32_t m_enabled = 1;
  float m_strength = 0.0f;
  float m_reference = 0.0f;
  PitchTracker m_tracker;
  PitchShiftStage* m_shift = nullptr;
  std::vector<double> m_history;  // the last voiced pitches, oldest first
};

}  // namespace voxdsp
