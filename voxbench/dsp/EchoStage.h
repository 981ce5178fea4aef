#pragma once
#include "voxbench/dsp/DspRing.h"
#include "voxbench/dsp/DspStage.h"

namespace voxdsp {

// out[i] = in[i] + sum over k = 1..taps-1 of gain^k * x[i - k * delay], where samples before the
// block come from a ring of the (taps - 1) * delay latest inputs. Parameters (write only): 0
// enabled, 1 delay (at most the one given at creation), 2 gain.
class EchoStage : public DspStage {
 public:
  static DspResult Create(uint32_t delay, uint32_t taps, float gain, EchoStage** out);

  DspResult Process(DspBufferPair* pair) override;
  DspResult SetParam(uint32_t id, const float* value) override;

 protected:
  void Destroy() override;

 private:
  EchoStage() = default;
  uint32_t m_enabled = 1;
  uint32_t m_delay = 0;
  uint32_t m_taps = 0;
  float m_gain = 0.0f;
  DspRing* m_ring = nullptr;
};

}  // namespace voxdsp
