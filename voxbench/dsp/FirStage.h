#pragma once
#include <memory>
#include <vector>

#include "voxbench/dsp/DspStage.h"

namespace voxdsp {

// Convolution with order + 1 coefficients, continued over the last order inputs of the previous
// block. Parameter 1 reads the order, 2 the coefficient count.
class FirStage : public DspStage {
 public:
  // coefficients holds order + 1 values.
  static DspResult Create(uint32_t order, const double* coefficients, FirStage** out);

  DspResult Process(DspBufferPair* pair) override;
  DspResult GetParam(uint32_t id, float* value) override;
  const std::vector<float>& Coefficients() const { return m_coefficients; }

 private:
  FirStage() = default;
  uint32_t m_order = 0;
  std::vector<float> m_coefficients;
  std::vector<float> m_tail;  // the last m_order inputs, oldest first
};

}  // namespace voxdsp
