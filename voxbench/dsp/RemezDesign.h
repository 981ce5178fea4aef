#pragma once
#include <cstdint>
#include <vector>

#include "voxbench/dsp/DspResult.h"

namespace voxdsp {

// One band of an equiripple design: edges as fractions of the sample rate (0 to 0.5), the
// wanted response and the weight of its error.
struct RemezBand {
  double low = 0.0;
  double high = 0.0;
  double desired = 0.0;
  double weight = 1.0;
};

struct RemezSettings {
  uint32_t gridDensity = 16;
  uint32_t maxIterations = 40;
  double tolerance = 1e-4;  // (largest - smallest) / largest of the extremal errors
};

// Parks-McClellan (Remez exchange) design of a linear-phase filter with an odd number of
// symmetric taps. kDspNotConverged when the extremal errors did not level out within the
// iterations; the taps are then those of the last iteration. kDspFail for bad bands or lengths.
DspResult DesignEquiripple(uint32_t taps, const std::vector<RemezBand>& bands, const RemezSettings& settings,
                           std::vector<double>* coefficients, uint32_t* iterations = nullptr);

}  // namespace voxdsp
