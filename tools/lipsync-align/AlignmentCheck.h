#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lipsync-corpus/CorpusFormat.h"

namespace align {

// What makes an alignment of a recording to its text look wrong.
struct AlignmentLimits {
    double longestPhone = 0.4;       // seconds; silence may be longer
    double speechFloorDb = 35.0;     // frames this far below the loudest frame are not speech
    double wordSpeechShare = 0.5;    // at least this share of a word's frames must be speech
    double minPosterior = 0.1;       // the networks' mean belief in the aligned speech phones
};

enum class Verdict { Kept, NoWords, WordCount, PhoneTooLong, WordOutsideFile, WordOutsideSpeech, LowPosterior };

// A short name for counts and lists: "kept", "no-words", "word-count", "phone-too-long", ...
const char* VerdictName(Verdict verdict);

// Energy in dB of consecutive frames of `frameSeconds` (the last partial frame dropped).
std::vector<double> FrameEnergyDb(const std::vector<float>& samples, uint32_t rate, double frameSeconds);

// Judges the phones and words an alignment gave for a recording of `seconds` whose text has
// `expectedWords` words; `frameDb` is the recording's FrameEnergyDb with `frameSeconds`.
Verdict CheckAlignment(const std::vector<corpus::TimedLabel>& phones, const std::vector<corpus::TimedLabel>& words,
                       size_t expectedWords, double seconds, const std::vector<double>& frameDb,
                       double frameSeconds, const AlignmentLimits& limits = {});

// The mean over frames labelled with a phone other than silence (label index `silence`) of
// the probability the two networks together give that phone: forward x backward, normalised
// over the outputs. `forward` and `backward` hold frames x outputs values, time order. 0 when
// no frame is speech.
double MeanPosterior(const std::vector<float>& forward, const std::vector<float>& backward,
                     const std::vector<int8_t>& labels, int32_t outputs, int32_t silence);

// Words of a text as the transcript road counts them: runs of characters separated by
// spaces that hold at least one letter or digit.
size_t CountWords(const std::string& text);

}  // namespace align
