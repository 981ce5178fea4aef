#pragma once
#include <vector>

#include "voxbench/dsp/EqualiserBand.h"
#include "voxbench/dsp/GainStage.h"
#include "voxbench/dsp/ParallelStage.h"
#include "voxbench/dsp/RemezDesign.h"

namespace voxdsp {

// Splits the signal into bands, each an equiripple FIR filter followed by a gain, and adds them.
// Parameter 1 reads the band count; 100 + b reads or writes the gain of band b.
class EqualiserStage : public DspStage {
 public:
  // The filter order from Kaiser's estimate, made even.
  static uint32_t FilterOrder(const EqualiserBand& band);
  // The bands of the design for one equaliser band.
  static std::vector<RemezBand> DesignBands(const EqualiserBand& band);

  // capacity: the largest block. kDspNotConverged (with the stage made) when a design did not
  // converge; its last filter is used.
  static DspResult Create(const EqualiserBand* bands, uint32_t count, uint32_t capacity, EqualiserStage** out);

  DspResult Process(DspBufferPair* pair) override;
  DspResult GetParam(uint32_t id, float* value) override;
  DspResult SetParam(uint32_t id, const float* value) override;
  // The designed coefficients of band b.
  const std::vector<double>& Coefficients(uint32_t band) const { return m_coefficients[band]; }

 protected:
  void Destroy() override;

 private:
  EqualiserStage() = default;
  ParallelStage* m_bands = nullptr;
  std::vector<GainStage*> m_gains;  // held by the band chains
  std::vector<std::vector<double>> m_coefficients;
};

}  // namespace voxdsp
