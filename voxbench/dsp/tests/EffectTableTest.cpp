// Every effect at 0, 50 and 100 % over every supported shape of voice and selection: no access
// outside any buffer (the sanitizers watch), and no byte outside the selection changes.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "voxbench/dsp/ApplyVoiceEffects.h"
#include "voxbench/dsp/VoiceEffectPercents.h"

namespace voxdsp {
namespace {

struct Shape {
  uint32_t rate;
  uint32_t bits;
  uint32_t channels;
};

// Selections in milliseconds; -1 is one frame, 0 nothing.
const int kSelections[] = {0, -1, 199, 200, 201, 5000};

class EffectTable : public testing::TestWithParam<Shape> {};

TEST_P(EffectTable, EveryEffectStaysInsideItsBuffersAndTheSelection) {
  const Shape shape = GetParam();
  const uint32_t frameBytes = shape.bits / 8 * shape.channels;
  const size_t margin = static_cast<size_t>(shape.rate / 4) * frameBytes;  // 250 ms each side
  std::mt19937 random(shape.rate + shape.bits + shape.channels);
  for (int ms : kSelections) {
    const size_t frames = ms < 0 ? 1 : static_cast<size_t>(shape.rate) * ms / 1000;
    const size_t selection = frames * frameBytes;
    const size_t size = margin + selection + margin;
    // A buffer of exactly the voice's size: a byte read or written past it shows at once.
    std::unique_ptr<uint8_t[]> samples(new uint8_t[size]);
    std::vector<uint8_t> original(size);
    for (size_t i = 0; i < size; ++i) original[i] = static_cast<uint8_t>(random() >> 24);
    for (uint32_t effect = 0; effect < 4; ++effect) {
      for (int32_t percent : {0, 50, 100}) {
        SCOPED_TRACE(testing::Message() << ms << " ms, effect " << effect << " at " << percent << " %");
        std::copy(original.begin(), original.end(), samples.get());
        int32_t percents[4] = {0, 0, 0, 0};
        percents[effect] = percent;
        uint32_t count = 0;
        const VOICEEFFECTPARAMS params = VoiceEffectParamsFromPercents(1u << effect, percents, &count);
        std::string error;
        VoiceSampleBuffer buffer{samples.get(), size, shape.rate, shape.bits, shape.channels};
        ASSERT_TRUE(ApplyVoiceEffects(buffer, margin, margin + selection, params, count, &error)) << error;
        ASSERT_TRUE(std::equal(samples.get(), samples.get() + margin, original.begin()));
        ASSERT_TRUE(std::equal(samples.get() + margin + selection, samples.get() + size, original.begin() + margin + selection));
      }
    }
  }
}

std::vector<Shape> AllShapes() {
  std::vector<Shape> shapes;
  for (uint32_t rate : {8000u, 11025u, 16000u, 22050u, 44100u, 48000u})
    for (uint32_t bits : {8u, 16u})
      for (uint32_t channels : {1u, 2u}) shapes.push_back({rate, bits, channels});
  return shapes;
}

INSTANTIATE_TEST_SUITE_P(Shapes, EffectTable, testing::ValuesIn(AllShapes()),
                         [](const testing::TestParamInfo<Shape>& info) {
                           return std::to_string(info.param.rate) + "Hz_" + std::to_string(info.param.bits) + "bit_" +
                                  std::to_string(info.param.channels) + "ch";
                         });

}  // namespace
}  // namespace voxdsp
