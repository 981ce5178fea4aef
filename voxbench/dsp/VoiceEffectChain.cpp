/*
 * Drives one voice edit. Setup builds the same stage list and chain for every channel. Process
 * converts the selection block by block to float, runs each channel's chain, and appends the
 * interleaved PCM output after dropping the chain's latency; it then optionally flushes an echo
 * tail with silence. GetResult, MatchPeak and MixBack then fit the result to the selection's
 * length, level its peak and write it back with fades, using the helpers below for 8- and 16-bit
 * byte access.
 */
#include "voxbench/dsp/VoiceEffectChain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "voxbench/dsp/EchoStage.h"
#include "voxbench/dsp/EqualiserStage.h"
#include "voxbench/dsp/GainStage.h"
#include "voxbench/dsp/HannCombStage.h"
#include "voxbench/dsp/IntonationStage.h"
#include "voxbench/dsp/PitchShiftStage.h"
#include "voxbench/dsp/ResampleSpliceStage.h"
#include "voxbench/dsp/StretchToLength.h"
#include "voxbench/dsp/TempoStage.h"

namespace voxdsp {
namespace {

// Stages switched off while the echo's tail is flushed.
constexpr uint32_t kStagesOffForFlush = kStageIntonation | kStagePitch | kStageResample | kStageTempo | kStageComb;

// 8-bit samples are unsigned around 128, and 16-bit ones are little-endian signed. Example: the
// bytes 0x00 0x80 read as -32768.
template <uint32_t Bits>
int32_t ReadSample(const uint8_t* p) {
  if constexpr (Bits == 8) return static_cast<int32_t>(p[0]) - 128;
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

template <uint32_t Bits>
void WriteSample(uint8_t* p, int64_t value) {
  if constexpr (Bits == 8) {
    p[0] = static_cast<uint8_t>(std::clamp<int64_t>(value, -128, 127) + 128);
  } else {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767)));
    p[0] = static_cast<uint8_t>(v & 0xff);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
}

template <uint32_t Bits>
int32_t PeakOf(const uint8_t* data, uint32_t length) {
  int32_t peak = 0;
  // A trailing partial sample is ignored; -32768 gives a peak of 32768.
  for (uint32_t p = 0; p + Bits / 8 <= length; p += Bits / 8) peak = std::max(peak, std::abs(ReadSample<Bits>(data + p)));
  return peak;
}

// Every sample times num / den, truncated as integer division would (the quotient of two
// integers below 2^31 by one of at most 32768 lies far enough from the next whole number
// for the rounded double quotient to truncate the same way).
template <uint32_t Bits>
void Scale(uint8_t* data, uint32_t length, int32_t num, int32_t den) {
  for (uint32_t p = 0; p + Bits / 8 <= length; p += Bits / 8) {
    const double q = static_cast<double>(ReadSample<Bits>(data + p)) * num / den;
    WriteSample<Bits>(data + p, static_cast<int64_t>(q));
  }
}

// The result over [startByte, endByte) with linear fades of fadeBytes in and out; the part
// between the fades is the result as it is.
template <uint32_t Bits>
void Mix(uint8_t* samples, const uint8_t* result, uint32_t startByte, uint32_t endByte, uint32_t resultLength,
         uint64_t fadeBytes) {
  constexpr uint32_t step = Bits / 8;
  const auto fade = static_cast<double>(fadeBytes);
  // The written range stops before endByte: at endByte the fade-out weight is 0 anyway.
  const uint64_t stop = std::min<uint64_t>(endByte, uint64_t(startByte) + resultLength);
  for (uint64_t p = startByte; p + step <= stop; p += step) {
    // Inside the unfaded middle, one memcpy copies the whole run up to the fade-out or the
    // result's end, and the loop jumps past it.
    if (p >= startByte + fadeBytes && p + fadeBytes <= endByte) {
      const uint64_t last = std::min<uint64_t>(endByte - fadeBytes, stop - step);
      const uint64_t n = (last - p) / step + 1;
      std::memcpy(samples + p, result + (p - startByte), n * step);
      p += (n - 1) * step;
      continue;
    }
    // A sample the effects left as it was stays exactly that in the fades too.
    if (ReadSample<Bits>(result + (p - startByte)) == ReadSample<Bits>(samples + p)) continue;
    // The weight rises from 0 at startByte and falls to 0 at endByte. Halfway into the fade-in t
    // is 0.5, so the result and the original count equally.
    const double t = std::min({static_cast<double>(p - startByte) / fade, static_cast<double>(endByte - p) / fade, 1.0});
    const double mixed = ReadSample<Bits>(result + (p - startByte)) * t + ReadSample<Bits>(samples + p) * (1.0 - t);
    WriteSample<Bits>(samples + p, static_cast<int64_t>(mixed));
  }
}

}  // namespace

// The outcome of setup is kept for SetupResult and Ready rather than thrown.
CVoiceEffectChain::CVoiceEffectChain(uint32_t sampleRate, uint32_t bitsPerSample, uint32_t channels,
                                     uint32_t stageCount, const VOICEEFFECTPARAMS* params) {
  Setup(sampleRate, bitsPerSample, channels, stageCount, params);
}

CVoiceEffectChain::~CVoiceEffectChain() { Release(); }

DspResult CVoiceEffectChain::Setup(uint32_t sampleRate, uint32_t bitsPerSample, uint32_t channels,
                                   uint32_t stageCount, const VOICEEFFECTPARAMS* params) {
  // Setup can be repeated: anything from an earlier setup is released first.
  Release();
  m_ready = false;
  // Every step runs inside this lambda so that each early return, from any step, lands in the
  // single failure path below, which releases what was built.
  m_setupResult = [&]() -> DspResult {
    if (!params || channels == 0 || channels > 64 || sampleRate < 1000 || sampleRate > 384000) return kDspFail;
    m_sampleRate = sampleRate;
    m_bitsPerSample = bitsPerSample;
    m_channels = channels;
    m_stages = params->dwStages;
    DspResult r = ChooseConverters(bitsPerSample, &m_toFloat, &m_toPcm);
    if (DspFailed(r)) return r;
    // One block is 200 ms: 44100 Hz, 16-bit stereo gives 8820 frames, or 35280 bytes.
    m_blockBytes = (sampleRate * 2 / 10) * (bitsPerSample / 8) * channels;
    try {
      m_lists.assign(channels, nullptr);
      m_pairs.assign(channels, nullptr);
      m_scratch.assign(channels, nullptr);
      m_chains.assign(channels, nullptr);
    } catch (const std::bad_alloc&) {
      return kDspNoMemory;
    }
    for (uint32_t c = 0; c < channels; ++c) {
      r = DspStageList::Create(stageCount, &m_lists[c]);
      if (DspFailed(r)) return r;
      m_lists[c]->AddRef();
      r = BuildStages(c, *params);
      if (DspFailed(r)) return r;
    }
    for (uint32_t c = 0; c < channels; ++c) {
      r = ChainStage::Create(m_lists[c], &m_chains[c]);
      if (DspFailed(r)) return r;
      m_chains[c]->AddRef();
    }
    // The first channel's size query sets the buffer capacity for all channels, since every
    // channel gets the same stages.
    r = m_chains[0]->QuerySize(m_blockBytes, &m_capacity);
    if (DspFailed(r)) return r;
    for (uint32_t c = 0; c < channels; ++c) {
      r = DspBuffer::Create(m_capacity, &m_scratch[c]);
      if (DspFailed(r)) return r;
      m_scratch[c]->AddRef();
      m_chains[c]->AttachScratch(m_scratch[c]);
      r = DspBufferPair::Create(m_capacity, &m_pairs[c]);
      if (DspFailed(r)) return r;
      m_pairs[c]->AddRef();
    }
    return kDspOk;
  }();
  // On failure everything partial is freed and m_ready stays false, so Process returns 0.
  if (DspFailed(m_setupResult)) {
    Release();
    return m_setupResult;
  }
  m_ready = true;
  return m_setupResult;
}

DspResult CVoiceEffectChain::BuildStages(uint32_t channel, const VOICEEFFECTPARAMS& params) {
  const uint32_t ms = m_sampleRate / 1000;
  DspStageList* list = m_lists[channel];
  uint32_t place = 0;
  uint32_t running = m_blockBytes;  // the size query of the stages so far
  // Only channel 0 records place flags; the other channels use the same params and so get the same
  // layout.
  if (channel == 0) m_placeFlags.assign(list->Count(), 0);
  // Stages are placed in flag bit order, from 1 up to kStageGain, and places are filled from 0
  // without gaps.
  for (uint32_t flag = 1; flag <= kStageGain; flag <<= 1) {
    if (!(m_stages & flag)) continue;
    if (place >= list->Count()) return kDspFail;  // more stages than places
    DspStage* stage = nullptr;
    DspResult r = kDspFail;
    switch (flag) {
      case kStageIntonation: {
        IntonationStage* s = nullptr;
        r = IntonationStage::Create(params.fIntoneStrength, params.fIntoneReference, m_bitsPerSample, m_sampleRate, &s);
        stage = s;
        break;
      }
      case kStagePitch: {
        PitchShiftStage* s = nullptr;
        r = PitchShiftStage::Create(m_blockBytes, params.fPitch, 4, m_sampleRate, &s);
        // At factor 1 there is nothing to shift: the stage starts switched off and passes the
        // samples through as they are, without the shifter's delay.
        if (s && params.fPitch == 1.0f) {
          const float off = 0.0f;
          s->SetParam(0, &off);
        }
        stage = s;
        break;
      }
      case kStageResample: {
        ResampleSpliceStage* s = nullptr;
        r = ResampleSpliceStage::Create(m_blockBytes, 3 * ms, 50 * ms, params.fResample, &s);
        stage = s;
        break;
      }
      case kStageTempo: {
        TempoStage* s = nullptr;
        r = TempoStage::Create(3 * ms, 10 * ms, 25 * ms, params.fTempo, &s);
        stage = s;
        break;
      }
      case kStageComb: {
        HannCombStage* s = nullptr;
        // A negative comb index fails setup; otherwise the stage gets the odd length 2 * index +
        // 1.
        r = params.nCombIndex < 0 ? kDspFail : HannCombStage::Create(10 * ms, 2 * params.nCombIndex + 1, &s);
        stage = s;
        break;
      }
      case kStageEcho: {
        EchoStage* s = nullptr;
        // With a negative echo amount, r stays kDspFail and setup fails.
        if (params.nEchoAmount >= 0) {
          // The delay grows by one hundredth of the block's samples (all channels counted) per
          // unit of echo amount.
          m_echoDelay = m_blockBytes / (m_bitsPerSample / 8) / 100 * static_cast<uint32_t>(params.nEchoAmount);
          r = EchoStage::Create(m_echoDelay, 5, 0.5f, &s);
        }
        stage = s;
        break;
      }
      case kStageEqualiser: {
        EqualiserStage* s = nullptr;
        // The equaliser gets the size that the stages before it report, tracked in running.
        r = EqualiserStage::Create(kVoiceBands, 5, running, &s);
        if (r == kDspNotConverged && s) r = kDspOk;  // the last designed filter is used
        for (uint32_t b = 0; s && b < 5; ++b) {
          // Band gains arrive as whole hundredths: 150 becomes 1.5, written to parameters 100 to
          // 104.
          const float gain = static_cast<float>(params.nBandGain[b]) * 0.01f;
          s->SetParam(100 + b, &gain);
        }
        stage = s;
        break;
      }
      case kStageGain: {
        GainStage* s = nullptr;
        r = GainStage::Create(params.fGain, &s);
        stage = s;
        break;
      }
    }
    DspRef<DspStage> hold(stage);
    // A set bit with no case above leaves r at kDspFail, so setup fails rather than skipping that
    // bit.
    if (DspFailed(r) || !stage) return DspFailed(r) ? r : kDspFail;
    list->Set(place, stage);
    if (channel == 0) m_placeFlags[place] = flag;
    // running is chained through each stage's size query, so the next stage sees what its
    // predecessor may output.
    r = stage->QuerySize(running, &running);
    if (DspFailed(r)) return r;
    ++place;
  }
  return kDspOk;
}

DspStage* CVoiceEffectChain::StageAt(uint32_t channel, uint32_t index) const {
  return channel < m_lists.size() && m_lists[channel] ? m_lists[channel]->At(index) : nullptr;
}

uint32_t CVoiceEffectChain::LatencyFrames() const { return m_chains.empty() || !m_chains[0] ? 0 : m_chains[0]->Latency(); }

void CVoiceEffectChain::Append(const uint8_t* bytes, uint32_t count) {
  // Skipping spans calls: m_skipBytes counts down across blocks until the latency's bytes are
  // gone. Example: 100 frames of 16-bit stereo drop the first 400 bytes.
  const uint32_t skipped = std::min(count, m_skipBytes);
  m_skipBytes -= skipped;
  bytes += skipped;
  count -= skipped;
  // The result never grows past its room: a longer echo tail is cut there.
  const size_t room = m_resultRoom - m_resultLength;
  const size_t n = std::min<size_t>(count, room);
  if (n > 0) std::memcpy(m_result.get() + m_resultLength, bytes, n);
  m_resultLength += static_cast<uint32_t>(n);
}

bool CVoiceEffectChain::RunBlock(uint32_t frames, bool silence) {
  const uint32_t frameBytes = (m_bitsPerSample / 8) * m_channels;
  const uint32_t blockFrames = m_blockBytes / frameBytes;
  // outCount ends as the shortest output among the channels, so every channel contributes the same
  // number of frames.
  uint32_t outCount = UINT32_MAX;
  for (uint32_t c = 0; c < m_channels; ++c) {
    DspBuffer* in = m_pairs[c]->Input();
    if (silence)
      std::fill_n(in->Data(), blockFrames, 0.0f);
    else
      m_toFloat(m_block.data(), in->Data(), frames, m_channels, c);
    // A short last block is padded with silence to a whole block.
    std::fill(in->Data() + (silence ? blockFrames : frames), in->Data() + blockFrames, 0.0f);
    // Each chain always sees a full block, even when the block is short or silent.
    in->SetValid(blockFrames);
    if (DspFailed(m_chains[c]->Process(m_pairs[c]))) return false;
    outCount = std::min(outCount, m_pairs[c]->Output()->Valid());
  }
  // Of a padded block only the real part's share of the output is kept.
  const auto keep = static_cast<uint32_t>((static_cast<uint64_t>(outCount) * frames + blockFrames / 2) / blockFrames);
  for (uint32_t c = 0; c < m_channels; ++c) m_toPcm(m_block.data(), m_pairs[c]->Output()->Data(), keep, m_channels, c);
  Append(m_block.data(), keep * frameBytes);
  return true;
}

int CVoiceEffectChain::Process(const uint8_t* samples, uint32_t startByte, uint32_t endByte, uint32_t availableEnd) {
  m_result.reset();
  m_resultRoom = 0;
  m_resultLength = 0;
  m_skipBytes = 0;
  // The previous result is dropped on every call, so a refused or failed call leaves GetResult
  // with length 0.
  if (!m_ready || !samples || endByte <= startByte) return 0;
  const uint32_t frameBytes = (m_bitsPerSample / 8) * m_channels;
  const uint32_t blockFrames = m_blockBytes / frameBytes;
  try {
    // Three times the selection plus 3 bytes bounds the result; Append cuts whatever would run
    // past it.
    const size_t room = 3 * static_cast<size_t>(endByte - startByte) + 3;
    m_result.reset(new uint8_t[room]);
    m_resultRoom = room;
    // The block holds the larger of the chain's output capacity and one input block, in
    // interleaved PCM.
    m_block.assign(static_cast<size_t>(std::max(m_capacity, blockFrames)) * frameBytes, 0);
  } catch (const std::bad_alloc&) {
    m_result.reset();
    m_resultRoom = 0;
    return 0;
  }
  // The selection, then the latency's frames: what follows the selection where there is
  // some, silence after it. The output's first latency frames are dropped.
  const uint32_t latency = LatencyFrames();
  m_skipBytes = latency * frameBytes;
  // With availableEnd 0, the min yields 0 and the max yields endByte, so every latency frame is
  // silence.
  const uint32_t real = std::max(endByte, std::min(availableEnd, endByte + latency * frameBytes)) - startByte;
  bool ok = true;
  // The loop feeds the selection's frames plus the latency frames; Append drops the first latency
  // frames of the output.
  uint64_t frames = (endByte - startByte) / frameBytes + uint64_t(latency);
  for (uint32_t at = startByte; ok && frames > 0;) {
    const auto take = static_cast<uint32_t>(std::min<uint64_t>(frames, blockFrames));
    const uint32_t bytes = take * frameBytes;
    // have counts the bytes still read from samples; it becomes 0 once at passes the real extent.
    const uint32_t have = at - startByte < real ? std::min(bytes, real - (at - startByte)) : 0;
    if (have) std::memcpy(m_block.data(), samples + at, have);
    // The rest of the block is PCM silence: 128 for unsigned 8-bit samples and 0 for 16-bit
    // samples.
    std::fill(m_block.begin() + have, m_block.begin() + bytes, m_bitsPerSample == 8 ? uint8_t(128) : uint8_t(0));
    ok = RunBlock(take, false);
    at += bytes;
    frames -= take;
  }
  // The flush switches off every stage in kStagesOffForFlush, so only the echo's tail, fed by
  // silence, is added. Those stages stay off after this call.
  if (ok && (m_stages & kStageEcho)) {
    const float off = 0.0f;
    for (uint32_t c = 0; c < m_channels; ++c)
      for (uint32_t place = 0; place < m_placeFlags.size(); ++place)
        if (m_placeFlags[place] & kStagesOffForFlush) {
          if (DspStage* stage = m_lists[c]->At(place)) stage->SetParam(0, &off);
        }
    // About four echo delays of silence, rounded to whole blocks plus one; the flush stops early
    // once the result is full.
    const uint64_t blocks = (4ull * m_echoDelay) / m_blockBytes + 1;
    for (uint64_t b = 0; ok && b < blocks && m_resultLength < m_resultRoom; ++b) ok = RunBlock(blockFrames, true);
  }
  if (!ok) {
    // A failure midway discards everything appended so far.
    m_resultLength = 0;  // a stage failed: nothing is written back
    return 0;
  }
  return 1;
}

uint32_t CVoiceEffectChain::GetResult(uint8_t** out, uint32_t selectionLength) {
  *out = m_result.get();
  // Nothing is stretched when the result is empty or not shorter than the selection, or when the
  // selection exceeds the buffer, since the stretch works in place.
  if (m_resultLength == 0 || m_resultLength >= selectionLength || selectionLength > m_resultRoom) return m_resultLength;
  m_resultLength = StretchToLength(m_result.get(), m_resultLength, selectionLength, (m_bitsPerSample / 8) * m_channels);
  return m_resultLength;
}

void CVoiceEffectChain::MatchPeak(const uint8_t* samples, uint8_t* result, uint32_t startByte, uint32_t endByte,
                                  uint32_t resultLength) const {
  if (!samples || !result || endByte <= startByte || (m_bitsPerSample != 8 && m_bitsPerSample != 16)) return;
  const uint32_t length = endByte - startByte;
  // The result's peak is taken over at most the selection's length, but the scaling applies to the
  // whole result, tail included.
  const uint32_t compared = std::min(length, resultLength);
  const bool eight = m_bitsPerSample == 8;
  const int32_t peak = eight ? PeakOf<8>(samples + startByte, length) : PeakOf<16>(samples + startByte, length);
  const int32_t resultPeak = eight ? PeakOf<8>(result, compared) : PeakOf<16>(result, compared);
  // A silent selection or a silent result is left unscaled, which also keeps the division from
  // having a zero divisor.
  if (peak == 0 || resultPeak == 0) return;
  if (eight)
    Scale<8>(result, resultLength, peak, resultPeak);
  else
    Scale<16>(result, resultLength, peak, resultPeak);
}

void CVoiceEffectChain::MixBack(uint8_t* samples, const uint8_t* result, uint32_t startByte, uint32_t endByte,
                                uint32_t resultLength) const {
  if (!samples || !result || endByte <= startByte || (m_bitsPerSample != 8 && m_bitsPerSample != 16)) return;
  const uint32_t step = m_bitsPerSample / 8;
  // The fade is 125 ms: sampleRate / 8 frames, converted to bytes.
  const uint64_t fadeBytes = uint64_t(m_sampleRate / 8) * step * m_channels;
  if (step == 1)
    Mix<8>(samples, result, startByte, endByte, resultLength, fadeBytes);
  else
    Mix<16>(samples, result, startByte, endByte, resultLength, fadeBytes);
}

void CVoiceEffectChain::Release() {
  // Buffers and scratch are released before the chains and the lists; the result and block memory
  // are freed too, leaving the chain not ready.
  for (auto& p : m_pairs) DspRelease(p);
  for (auto& s : m_scratch) DspRelease(s);
  for (auto& c : m_chains) DspRelease(c);
  for (auto& l : m_lists) DspRelease(l);
  m_pairs.clear();
  m_scratch.clear();
  m_chains.clear();
  m_lists.clear();
  m_result.reset();
  m_resultRoom = 0;
  m_block.clear();
  m_block.shrink_to_fit();
  m_resultLength = 0;
  m_ready = false;
}

}  // namespace voxdsp
