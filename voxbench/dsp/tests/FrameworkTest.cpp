/*
 * Exercises the framework's building blocks: reference counts on buffers and stage lists, buffer
 * pairs and their swap, the ring buffer's wrap and view, the PCM/float converters, and the chain
 * and parallel stages. Objects come from static Create functions with a count of zero, and DspRef
 * or test::Hold releases them when a test ends. RecordingStage is a probe stage. It logs which
 * buffers each Process call received and counts its Destroy calls in a static counter, which a
 * test must reset before it relies on that counter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "voxbench/dsp/ChainStage.h"
#include "voxbench/dsp/DspRing.h"
#include "voxbench/dsp/GainStage.h"
#include "voxbench/dsp/ParallelStage.h"
#include "voxbench/dsp/PcmConverters.h"
#include "voxbench/dsp/tests/StageTestUtil.h"

namespace voxdsp {
namespace {

// Notes which buffers it was handed and adds 1 to every sample.
class RecordingStage : public DspStage {
 public:
  // Shared by every instance and every test, so a test that checks it sets it to zero first.
  static int s_destroyed;
  // One (input, output) pointer pair per Process call; the chain test reads these to see which
  // buffer each stage read from and wrote to.
  std::vector<std::pair<const DspBuffer*, const DspBuffer*>> calls;
  DspResult Process(DspBufferPair* pair) override {
    calls.emplace_back(pair->Input(), pair->Output());
    // Only the input's valid samples are processed, and the output's valid count is set to match,
    // so the next stage sees the same length.
    const uint32_t n = pair->Input()->Valid();
    for (uint32_t i = 0; i < n; ++i) pair->Output()->Data()[i] = pair->Input()->Data()[i] + 1.0f;
    pair->Output()->SetValid(n);
    return kDspOk;
  }

 protected:
  // Counted so that a test can see how many stages a release reached.
  void Destroy() override { ++s_destroyed; }
};
int RecordingStage::s_destroyed = 0;

// Create gives a count of 0, and two AddRefs give 2. Releasing through the copy drops the count to
// 1 and nulls only that copy, so the object is still reachable through the first pointer until the
// last release nulls it too.
TEST(DspCounts, StartAtZeroAndReleaseClearsThePointer) {
  DspBuffer* buffer = nullptr;
  ASSERT_EQ(DspBuffer::Create(8, &buffer), kDspOk);
  EXPECT_EQ(buffer->RefCount(), 0);
  buffer->AddRef();
  buffer->AddRef();
  DspBuffer* second = buffer;
  DspRelease(second);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(buffer->RefCount(), 1);
  DspRelease(buffer);
  EXPECT_EQ(buffer, nullptr);
}

TEST(DspCounts, ListReleasesEveryEntryAndAllowsEmptyOnes) {
  RecordingStage::s_destroyed = 0;
  DspStageList* list = nullptr;
  ASSERT_EQ(DspStageList::Create(3, &list), kDspOk);
  // Raises the fresh list's count from 0 to 1, so the DspRelease below takes it to 0.
  list->AddRef();
  EXPECT_EQ(list->Set(0, new RecordingStage()), kDspOk);
  EXPECT_EQ(list->Set(2, new RecordingStage()), kDspOk);
  EXPECT_EQ(list->At(1), nullptr);
  auto* extra = new RecordingStage();
  // Index 3 equals the list's size of 3, so Set fails. The list never takes the stage, and the
  // DspRef below releases it instead.
  EXPECT_EQ(list->Set(3, extra), kDspFail);
  DspRef<RecordingStage> holdExtra(extra);
  DspRelease(list);
  // Only the two occupied entries count; the empty entry 1 is skipped. The extra stage is released
  // only when holdExtra goes out of scope, after this check, so it is not counted here.
  EXPECT_EQ(RecordingStage::s_destroyed, 2);
}

// Clear zeroes the whole capacity and sets the valid count to the capacity (4 here), not to 0, so
// a cleared buffer reads as a full block of silence.
TEST(DspBuffers, ClearZeroesAllAndPairSwaps) {
  DspBufferPair* raw = nullptr;
  ASSERT_EQ(DspBufferPair::Create(4, &raw), kDspOk);
  DspRef<DspBufferPair> pair(raw);
  DspBuffer* in = pair->Input();
  in->Data()[3] = 5.0f;
  in->SetValid(1);
  in->Clear();
  EXPECT_EQ(in->Valid(), 4u);
  EXPECT_EQ(in->Data()[3], 0.0f);
  DspBuffer* out = pair->Output();
  pair->Swap();
  EXPECT_EQ(pair->Input(), out);
  EXPECT_EQ(pair->Output(), in);
}

// Ring of 4 samples. Writing 1 2 3 and then 4 5 leaves 2 3 4 5. Because the stored data wraps,
// View returns two runs that together go from oldest to newest. Back(1) is the newest sample and
// Back(4) the oldest.
TEST(DspRings, WriteWrapsAndViewRunsOldestToNewest) {
  DspRing* raw = nullptr;
  ASSERT_EQ(DspRing::Create(4, &raw), kDspOk);
  DspRef<DspRing> ring(raw);
  const float first[] = {1, 2, 3};
  const float second[] = {4, 5, 6, 7, 8, 9};
  ring->Write(first, 3);
  ring->Write(second, 2);  // 2 3 4 5 remain, write position 1
  const float *a, *b;
  uint32_t na, nb;
  ring->View(&a, &na, &b, &nb);
  std::vector<float> all(a, a + na);
  all.insert(all.end(), b, b + nb);
  EXPECT_EQ(all, (std::vector<float>{2, 3, 4, 5}));
  EXPECT_EQ(ring->Back(1), 5.0f);
  EXPECT_EQ(ring->Back(4), 2.0f);
  // Of the six samples written, only the last four fit, so the earlier contents are gone and the
  // ring holds 6 7 8 9.
  ring->Write(second, 6);  // more than fits: the last four
  ring->View(&a, &na, &b, &nb);
  all.assign(a, a + na);
  all.insert(all.end(), b, b + nb);
  EXPECT_EQ(all, (std::vector<float>{6, 7, 8, 9}));
}

TEST(PcmConverters, FloatToPcmTruncatesThenClamps) {
  struct Case {
    float value;
    uint8_t pcm8;
    int16_t pcm16;
  };
  const Case cases[] = {
      {200.0f, 255, 200},       {-40000.0f, 0, -32768}, {40000.0f, 255, 32767}, {127.9f, 255, 127},
      {128.0f, 255, 128},       {-128.0f, 0, -128},     {-128.9f, 0, -128},     {-129.0f, 0, -129},
      {-0.9f, 128, 0},          {1.7f, 129, 1},         {-1.5f, 127, -1},       {32767.9f, 255, 32767},
      {-32768.5f, 0, -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    uint8_t out8 = 0;
    // Arguments are output, input, frame count, channels per frame and the channel to use.
    FloatToPcm8(&out8, &c.value, 1, 1, 0);
    EXPECT_EQ(out8, c.pcm8);
    uint8_t out16[2] = {};
    FloatToPcm16(out16, &c.value, 1, 1, 0);
    // Rebuilds the little-endian 16-bit sample from its two bytes.
    EXPECT_EQ(static_cast<int16_t>(out16[0] | (out16[1] << 8)), c.pcm16);
  }
}

// Channel 1 of the frames {0,255}, {128,1} and {200,127} is 255, 1 and 127; minus 128 these are
// 127, -127 and -1. Writing them back changes only the channel-1 bytes and leaves the 9s in
// channel 0.
TEST(PcmConverters, OneChannelOfInterleavedFramesBothWays) {
  const uint8_t eight[] = {0, 255, 128, 1, 200, 127};  // three stereo frames
  float samples[3];
  Pcm8ToFloat(eight, samples, 3, 2, 1);
  EXPECT_EQ(std::vector<float>(samples, samples + 3), (std::vector<float>{127, -127, -1}));
  uint8_t back[6] = {9, 9, 9, 9, 9, 9};
  FloatToPcm8(back, samples, 3, 2, 1);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 6), (std::vector<uint8_t>{9, 255, 9, 1, 9, 127}));

  const int16_t sixteen[] = {-32768, 7, 32767, -2};
  uint8_t bytes[8];
  std::memcpy(bytes, sixteen, sizeof bytes);
  // Channel 0 of two stereo frames reads -32768 and 32767 and skips the interleaved 7 and -2.
  Pcm16ToFloat(bytes, samples, 2, 2, 0);
  EXPECT_EQ(samples[0], -32768.0f);
  EXPECT_EQ(samples[1], 32767.0f);

  PcmToFloat toFloat;
  FloatToPcm toPcm;
  EXPECT_EQ(ChooseConverters(8, &toFloat, &toPcm), kDspOk);
  EXPECT_EQ(toFloat, &Pcm8ToFloat);
  EXPECT_EQ(ChooseConverters(16, &toFloat, &toPcm), kDspOk);
  EXPECT_EQ(toPcm, &FloatToPcm16);
  // An unsupported depth returns kDspUnsupported and also nulls the out-pointer.
  EXPECT_EQ(ChooseConverters(24, &toFloat, &toPcm), kDspUnsupported);
  EXPECT_EQ(toFloat, nullptr);
}

// A chain of n stages alternates its buffers so that the last stage writes the pair's output.
TEST(ChainStages, LastStageWritesThePairsOutput) {
  struct Case {
    int stages;
    const char* expected;  // per stage: source and target, I = pair input, O = pair output, S = scratch
  };
  // For three stages: the first writes the pair's output, the second goes from output to scratch,
  // and the third from scratch back to output. The last stage's target is O in every case.
  const Case cases[] = {{1, "IO"}, {2, "IS SO"}, {3, "IO OS SO"}, {4, "IS SO OS SO"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stages);
    DspStageList* list = nullptr;
    // Entry 0 stays empty. The expected patterns count only the stages that are set, so the chain
    // must skip the empty entry.
    ASSERT_EQ(DspStageList::Create(c.stages + 1, &list), kDspOk);  // one place stays empty
    std::vector<RecordingStage*> stages;
    for (int i = 0; i < c.stages; ++i) {
      stages.push_back(new RecordingStage());
      list->Set(i + 1, stages.back());
    }
    ChainStage* rawChain = nullptr;
    ASSERT_EQ(ChainStage::Create(list, &rawChain), kDspOk);
    auto chain = test::Hold(rawChain);
    DspBuffer* scratch = nullptr;
    ASSERT_EQ(DspBuffer::Create(8, &scratch), kDspOk);
    chain->AttachScratch(scratch);

    DspBufferPair* rawPair = nullptr;
    ASSERT_EQ(DspBufferPair::Create(8, &rawPair), kDspOk);
    auto pair = test::Hold(rawPair);
    pair->Input()->Data()[0] = 10.0f;
    pair->Input()->SetValid(1);
    ASSERT_EQ(chain->Process(pair.Get()), kDspOk);
    // Each stage adds 1, so 10 + n shows that all n stages ran once, in series.
    EXPECT_EQ(pair->Output()->Data()[0], 10.0f + c.stages);

    std::string seen;
    // '?' marks a buffer that is none of the three, which would make the pattern fail.
    auto name = [&](const DspBuffer* b) { return b == pair->Input() ? 'I' : b == pair->Output() ? 'O' : b == scratch ? 'S' : '?'; };
    for (RecordingStage* s : stages) {
      ASSERT_EQ(s->calls.size(), 1u);
      if (!seen.empty()) seen += ' ';
      seen += name(s->calls[0].first);
      seen += name(s->calls[0].second);
    }
    EXPECT_EQ(seen, c.expected);
  }
}

// A list with only empty entries still makes a chain. Its size query hands 77 back unchanged and
// its Process copies the input to the output.
TEST(ChainStages, SizeQueryPassesThroughEveryStageAndEmptyChainCopies) {
  DspStageList* list = nullptr;
  ASSERT_EQ(DspStageList::Create(2, &list), kDspOk);
  ChainStage* rawChain = nullptr;
  ASSERT_EQ(ChainStage::Create(list, &rawChain), kDspOk);
  auto chain = test::Hold(rawChain);
  uint32_t size = 0;
  EXPECT_EQ(chain->QuerySize(77, &size), kDspOk);
  EXPECT_EQ(size, 77u);
  EXPECT_EQ(test::RunBlock(chain.Get(), {1, 2, 3}), (std::vector<float>{1, 2, 3}));
}

// The two gains add up to 1.5: the sample 2 gives 4 + (-1) = 3. Entry 1 is empty, and the sum
// buffer holds the running total.
TEST(ParallelStages, OutputsOfAllStagesAreAdded) {
  DspStageList* list = nullptr;
  ASSERT_EQ(DspStageList::Create(3, &list), kDspOk);
  GainStage *a = nullptr, *b = nullptr;
  GainStage::Create(2.0f, &a);
  GainStage::Create(-0.5f, &b);
  list->Set(0, a);
  list->Set(2, b);
  DspBuffer* sum = nullptr;
  ASSERT_EQ(DspBuffer::Create(8, &sum), kDspOk);
  ParallelStage* raw = nullptr;
  ASSERT_EQ(ParallelStage::Create(list, sum, &raw), kDspOk);
  auto parallel = test::Hold(raw);
  EXPECT_EQ(test::RunBlock(parallel.Get(), {2, -4, 6}, 8), (std::vector<float>{3, -6, 9}));
}

}  // namespace
}  // namespace voxdsp
