#pragma once
#include <cstdint>
#include <string>

#include "platform/wave/WavFile.h"

namespace lipsync {

// The sound files an analysis takes: 8 or 16 bits per sample, 8000 to 48000 Hz, and from
// 64 ms to five minutes long (ceil(samples x 1000 / rate) milliseconds).
inline constexpr int64_t kShortestSoundMs = platform::wave::kShortestWaveMs;
inline constexpr int64_t kLongestSoundMs = 300000;

// Why an analysis refuses a sound of this format, as a phrase that follows "it" ("is 63 ms
// long (...)"); empty when it takes it.
std::string SoundFormatRefusal(int32_t bits, uint64_t sampleCount, uint32_t rate);

// The same decided from the file's header alone, before any sample is read: empty when the
// analysis would go on to load the file, else what is wrong ("not a WAV, AIFF or NIST
// SPHERE file", "not PCM", or the format refusal).
std::string SoundFileRefusal(const char* path);

// The text of an analysis of `soundFile` that failed with `code`: the engine's text for the
// code (`engineText`), and for a sound it could not load what is wrong with the sound
// ("Murmex library could not load the sound file. It is 1 ms long (...).").
std::string AnalysisFailureText(const std::string& engineText, int32_t code, const char* soundFile);

}  // namespace lipsync
