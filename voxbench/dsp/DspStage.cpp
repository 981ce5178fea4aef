/*
 * Gives stages an output-capacity check and the plain copy that a disabled stage performs.
 */
#include "voxbench/dsp/DspStage.h"

#include <algorithm>

namespace voxdsp {

DspResult DspStage::CheckOutput(DspBufferPair* pair, uint32_t count) {
  // The check uses the output's capacity, not its current valid count.
  return pair->Output()->Capacity() < count ? kDspFail : kDspOk;
}

DspResult DspStage::CopyThrough(DspBufferPair* pair) {
  const uint32_t n = pair->Input()->Valid();
  if (DspFailed(CheckOutput(pair, n))) return kDspFail;
  std::copy_n(pair->Input()->Data(), n, pair->Output()->Data());
  // The output takes exactly the input's valid count.
  pair->Output()->SetValid(n);
  return kDspOk;
}

}  // namespace voxdsp
