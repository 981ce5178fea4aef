#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lipsync/training/LabelFiles.h"

namespace lipsync::training {

// One utterance ready for training: the engine's normalised features (frames x 13, row by
// row) and the phone index at each frame centre.
struct Utterance {
    std::string id, voice, split;
    int32_t frames = 0;
    std::vector<float> features;
    std::vector<int8_t> labels;
};

// The features the engine computes for a sound file: read as the engine reads it, brought to
// 16000 or 8000 Hz by the engine's resampler as the engine does for that rate, the front end
// and the normaliser. rate gets the rate the networks see. False with a message on failure.
// With lowRate set, audio of 16000 Hz and above is taken to 8000 Hz instead (by the same
// resampler with the engine's settings, through a 16-bit file at 8000 Hz, as a caller with an
// 8000 Hz recording of it would give it to the engine).
// A rateFactor other than 1 reads the samples as if recorded at rate x factor (speech faster
// and higher, or slower and lower: a training copy of another speaker); label times then
// shrink by the factor.
// With noiseSnrDb given, white noise of that level below the speech's RMS (seeded by
// noiseSeed) is added after the resampling: training copies that never hold digital silence.
bool ExtractFeatures(const std::string& soundPath, std::vector<float>& features, int32_t& frames, uint32_t& rate,
                     std::string* error, const double* noiseSnrDb = nullptr, uint64_t noiseSeed = 0,
                     bool lowRate = false, double rateFactor = 1.0);

// The sound file at 8000 Hz (the engine's resampler and settings) as a 16-bit WAV file.
bool WriteEightKilohertzCopy(const std::string& soundPath, const std::string& outPath, std::string* error);

// The phone at the centre of every frame (frame t: 16 t + 8 ms); "sil" where no label covers
// the centre. False for a phone outside the 41.
bool LabelFrames(const std::vector<TimedLabel>& phones, int32_t frames, std::vector<int8_t>& labels,
                 std::string* error);

// The feature cache: every utterance of a corpus in one file.
bool WriteUtterances(const std::string& path, const std::vector<Utterance>& utterances, std::string* error);
bool ReadUtterances(const std::string& path, std::vector<Utterance>& utterances, std::string* error);

}  // namespace lipsync::training
