#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "voxbench/dsp/DspBufferPair.h"
#include "voxbench/dsp/DspStage.h"

namespace voxdsp::test {

// Runs one block through a stage: a pair of the given capacity with the input copied in.
inline std::vector<float> RunBlock(DspStage* stage, const std::vector<float>& input, uint32_t capacity = 0) {
  if (capacity == 0) capacity = static_cast<uint32_t>(input.size()) + 1;
  DspBufferPair* raw = nullptr;
  EXPECT_EQ(DspBufferPair::Create(capacity, &raw), kDspOk);
  DspRef<DspBufferPair> pair(raw);
  std::copy(input.begin(), input.end(), pair->Input()->Data());
  pair->Input()->SetValid(static_cast<uint32_t>(input.size()));
  EXPECT_EQ(stage->Process(pair.Get()), kDspOk);
  const float* out = pair->Output()->Data();
  return std::vector<float>(out, out + pair->Output()->Valid());
}

// Holds a freshly created object (count 0 -> 1) for a test.
template <class T>
DspRef<T> Hold(T* object) {
  return DspRef<T>(object);
}

}  // namespace voxdsp::test
