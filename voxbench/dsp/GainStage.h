#pragma once
#include "voxbench/dsp/DspStage.h"

namespace voxdsp {

// out[i] = factor * in[i]. Parameter 1 is the factor (read and write).
class GainStage : public DspStage {
 public:
  static DspResult Create(float factor, GainStage** out);

  DspResult Process(DspBufferPair* pair) override;
  DspResult GetParam(uint32_t id, float* value) override;
  DspResult SetParam(uint32_t id, const float* value) override;

 private:
  GainStage() = default;
  float m_factor = 1.0f;
};

}  // namespace voxdsp
