/*
 * Checks a sample buffer's format and a byte range within it, then runs a chain of voice-effect
 * stages over the range and writes the processed sound back into the buffer. The checks run in a
 * fixed order: sample format, buffer presence, range bounds, frame alignment and the 32-bit limit.
 * Each failure returns false with a message when the caller asked for one. An empty range or zero
 * stages returns true before any chain is made. Otherwise the chain processes the range, hands
 * over its result, matches the peak and mixes the result back, and is released on every path after
 * it is built.
 */
#include "voxbench/dsp/ApplyVoiceEffects.h"

#include <algorithm>
#include <cstdint>

#include "voxbench/dsp/VoiceEffectChain.h"

namespace voxdsp {
namespace {

// Writes the message only when an error string was given and always returns false, so each check
// can return its result directly.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

bool ApplyVoiceEffects(const VoiceSampleBuffer& buffer, size_t startByte, size_t endByte,
                       const VOICEEFFECTPARAMS& params, uint32_t stageCount, std::string* error) {
  if (buffer.bitsPerSample != 8 && buffer.bitsPerSample != 16)
    return Fail(error, "voice effects: " + std::to_string(buffer.bitsPerSample) + "-bit samples are not supported (8 or 16)");
  if (buffer.channels < 1 || buffer.channels > 8)
    return Fail(error, "voice effects: " + std::to_string(buffer.channels) + " channels are not supported (1 to 8)");
  if (buffer.sampleRate < 8000 || buffer.sampleRate > 48000)
    return Fail(error, "voice effects: sample rate " + std::to_string(buffer.sampleRate) + " Hz is not supported (8000 to 48000)");
  if (!buffer.data && buffer.size > 0) return Fail(error, "voice effects: no sample buffer");
  if (startByte > endByte || endByte > buffer.size)
    return Fail(error, "voice effects: byte range " + std::to_string(startByte) + "-" + std::to_string(endByte) +
                           " lies outside the " + std::to_string(buffer.size) + "-byte sample buffer");
  // Alignment is checked per frame: 16-bit stereo gives 4-byte frames, so a range of 0–6 is
  // refused.
  const size_t frameBytes = static_cast<size_t>(buffer.bitsPerSample / 8) * buffer.channels;
  if (startByte % frameBytes != 0 || endByte % frameBytes != 0)
    return Fail(error, "voice effects: byte range " + std::to_string(startByte) + "-" + std::to_string(endByte) +
                           " is not on " + std::to_string(frameBytes) + "-byte frame boundaries");
  // The chain works with 32-bit offsets and a result of three times the selection.
  if (endByte > (UINT32_MAX - 3) / 3)
    return Fail(error, "voice effects: byte range ends at " + std::to_string(endByte) + ", past the largest buffer they take");
  // Success with the samples left as they are, before any chain is built.
  if (endByte == startByte || params.dwStages == 0) return true;

  CVoiceEffectChain chain(buffer.sampleRate, buffer.bitsPerSample, buffer.channels, stageCount, &params);
  if (!chain.Ready())
    return Fail(error, "voice effects: the effect stages could not be made; the samples are unchanged");
  const auto start = static_cast<uint32_t>(startByte);
  const auto end = static_cast<uint32_t>(endByte);
  // The buffer size handed to the chain is capped at UINT32_MAX to fit its 32-bit argument.
  if (chain.Process(buffer.data, start, end, static_cast<uint32_t>(std::min<size_t>(buffer.size, UINT32_MAX)))) {
    uint8_t* result = nullptr;
    // The selection's length, end − start, is passed as the length the result is expected to have.
    const uint32_t length = chain.GetResult(&result, end - start);
    if (length > 0 && result) {
      // The peak is matched before the result is mixed back into the buffer.
      chain.MatchPeak(buffer.data, result, start, end, length);
      chain.MixBack(buffer.data, result, start, end, length);
    }
  }
  // Reached whether or not Process succeeded, so the chain's stages are released on every path
  // after they are built.
  chain.Release();
  return true;
}

}  // namespace voxdsp
