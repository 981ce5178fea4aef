#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "voxbench/dsp/ChainStage.h"
#include "voxbench/dsp/PcmConverters.h"
#include "voxbench/dsp/VoiceEffectParams.h"

namespace voxdsp {

// Runs a selection of the editor's interleaved PCM samples through one chain of stages per
// channel in blocks of 200 ms, fits the result to the selection, matches its peak to the
// unprocessed samples' and mixes it back with 125 ms fades. Lives for one edit.
class CVoiceEffectChain {
 public:
  // Bits per sample must be 8 or 16. When a stage cannot be made, the chain is not ready:
  // Process then does nothing and the samples stay as they were.
  CVoiceEffectChain(uint32_t sampleRate, uint32_t bitsPerSample, uint32_t channels, uint32_t stageCount,
                    const VOICEEFFECTPARAMS* params);
  virtual ~CVoiceEffectChain();
  CVoiceEffectChain(const CVoiceEffectChain&) = delete;
  CVoiceEffectChain& operator=(const CVoiceEffectChain&) = delete;

  DspResult Setup(uint32_t sampleRate, uint32_t bitsPerSample, uint32_t channels, uint32_t stageCount,
                  const VOICEEFFECTPARAMS* params);
  bool Ready() const { return m_ready; }
  DspResult SetupResult() const { return m_setupResult; }

  // Runs the bytes [startByte, endByte) of samples into the result, in time with them: the
  // stages' latency is fed on past endByte (with the samples up to availableEnd, silence
  // after them) and as much of the output's start is dropped. 0 (and no result) when
  // endByte <= startByte or the chain is not ready, else 1.
  int Process(const uint8_t* samples, uint32_t startByte, uint32_t endByte, uint32_t availableEnd = 0);
  // Frames by which the stages delay their output (the first channel's chain).
  uint32_t LatencyFrames() const;
  // Stretches a shorter, non-empty result to selectionLength (nearest frames) and hands out the
  // result buffer (owned by the chain). Returns its length in bytes.
  uint32_t GetResult(uint8_t** out, uint32_t selectionLength);
  // Scales the result so that its peak equals the unprocessed selection's (when both are not 0).
  void MatchPeak(const uint8_t* samples, uint8_t* result, uint32_t startByte, uint32_t endByte,
                 uint32_t resultLength) const;
  // Writes the result over the selection with 125 ms fades in and out.
  void MixBack(uint8_t* samples, const uint8_t* result, uint32_t startByte, uint32_t endByte,
               uint32_t resultLength) const;
  // Frees every per-channel object and the result.
  void Release();

  uint32_t BlockBytes() const { return m_blockBytes; }
  uint32_t Capacity() const { return m_capacity; }
  uint32_t EchoDelay() const { return m_echoDelay; }
  uint32_t ResultLength() const { return m_resultLength; }
  // The stage in place `index` of a channel's list (for inspection).
  DspStage* StageAt(uint32_t channel, uint32_t index) const;

 private:
  DspResult BuildStages(uint32_t channel, const VOICEEFFECTPARAMS& params);
  // Runs frames frames of m_block (or silence) through every channel's chain and appends the
  // output, of which only keepShare (frames / blockFrames) is kept for a short last block.
  bool RunBlock(uint32_t frames, bool silence);
  void Append(const uint8_t* bytes, uint32_t count);

  PcmToFloat m_toFloat = nullptr;
  FloatToPcm m_toPcm = nullptr;
  std::vector<DspStageList*> m_lists;
  std::vector<DspBufferPair*> m_pairs;
  std::vector<DspBuffer*> m_scratch;
  std::vector<ChainStage*> m_chains;
  uint32_t m_channels = 0;
  uint32_t m_sampleRate = 0;
  uint32_t m_bitsPerSample = 0;
  uint32_t m_blockBytes = 0;
  uint32_t m_capacity = 0;
  // Room for three times the selection, left uninitialised: only the pages the output
  // reaches are ever touched.
  std::unique_ptr<uint8_t[]> m_result;
  size_t m_resultRoom = 0;
  uint32_t m_resultLength = 0;
  uint32_t m_skipBytes = 0;  // output bytes still to drop: the chain's latency
  uint32_t m_echoDelay = 0;
  uint32_t m_stages = 0;

  std::vector<uint32_t> m_placeFlags;  // the stage flag of every place of the lists
  std::vector<uint8_t> m_block;        // one block of interleaved PCM (room for the chain's output)
  bool m_ready = false;
  DspResult m_setupResult = kDspFail;
};

}  // namespace voxdsp
