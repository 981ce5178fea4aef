/*
 * Judges whether a forced alignment of a recording to its text is plausible, using the aligned
 * phones and words, a per-frame energy track and two networks' frame probabilities. FrameEnergyDb
 * turns samples into the dB track that CheckAlignment compares word spans against. MeanPosterior
 * averages, over non-silence frames, the normalised forward-times-backward value at the labelled
 * phone. CheckAlignment returns the first rule that fails as a Verdict, and VerdictName gives its
 * short text for counts and lists.
 */
#include "tools/lipsync-align/AlignmentCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace align {

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Kept: return "kept";
        case Verdict::NoWords: return "no-words";
        case Verdict::WordCount: return "word-count";
        case Verdict::PhoneTooLong: return "phone-too-long";
        case Verdict::WordOutsideFile: return "word-outside-file";
        case Verdict::WordOutsideSpeech: return "word-outside-speech";
        case Verdict::LowPosterior: return "low-posterior";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return "?";
}

std::vector<double> FrameEnergyDb(const std::vector<float>& samples, uint32_t rate, double frameSeconds) {
    std::vector<double> db;
    // Samples per frame, rounded and at least one: 0.01 s at 16000 Hz gives 160.
    const size_t n = std::max<size_t>(1, static_cast<size_t>(frameSeconds * rate + 0.5));
    for (size_t start = 0; start + n <= samples.size(); start += n) {
        double sum = 0.0;
        for (size_t i = start; i < start + n; ++i) sum += double(samples[i]) * samples[i];
        // Mean power in dB; the 1e-12 keeps an all-zero frame at -120 dB instead of minus
        // infinity.
        db.push_back(10.0 * std::log10(sum / double(n) + 1e-12));
    }
    return db;
}

Verdict CheckAlignment(const std::vector<corpus::TimedLabel>& phones, const std::vector<corpus::TimedLabel>& words,
                       size_t expectedWords, double seconds, const std::vector<double>& frameDb,
                       double frameSeconds, const AlignmentLimits& limits) {
    // The checks run in a fixed order, so a recording breaking several rules reports only the
    // first.
    if (words.empty()) return Verdict::NoWords;
    if (words.size() != expectedWords) return Verdict::WordCount;
    for (const corpus::TimedLabel& p : phones)
        if (p.name != "sil" && p.end - p.start > limits.longestPhone + 1e-9) return Verdict::PhoneTooLong;
    // With no frames, last below is 0 for every word, so any word then gives WordOutsideSpeech.
    const double loudest = frameDb.empty() ? 0.0 : *std::max_element(frameDb.begin(), frameDb.end());
    for (const corpus::TimedLabel& w : words) {
        if (w.start < -1e-6 || w.end > seconds + 1e-6 || w.end <= w.start) return Verdict::WordOutsideFile;
        // Frames the word touches, start rounded down and end rounded up: 0.123 to 0.456 s at 0.01
        // s covers frames 12 to 45, 34 frames.
        const size_t first = static_cast<size_t>(std::max(0.0, w.start / frameSeconds));
        const size_t last = std::min(frameDb.size(), static_cast<size_t>(std::ceil(w.end / frameSeconds)));
        size_t speech = 0, total = 0;
        for (size_t f = first; f < last; ++f, ++total)
            if (frameDb[f] >= loudest - limits.speechFloorDb) ++speech;
        // A word on no frame at all, such as one starting past the end of the energy track, counts
        // as outside speech.
        if (total == 0 || double(speech) < limits.wordSpeechShare * double(total)) return Verdict::WordOutsideSpeech;
    }
    return Verdict::Kept;
}

double MeanPosterior(const std::vector<float>& forward, const std::vector<float>& backward,
                     const std::vector<int8_t>& labels, int32_t outputs, int32_t silence) {
    // Only frames present in all three inputs are used, so shorter network output shortens the
    // average instead of being read past.
    const size_t frames = std::min({labels.size(), forward.size() / size_t(outputs), backward.size() / size_t(outputs)});
    double sum = 0.0;
    size_t counted = 0;
    for (size_t t = 0; t < frames; ++t) {
        const int32_t label = labels[t];
        // Silence and labels outside 0..outputs-1 are skipped and not counted.
        if (label == silence || label < 0 || label >= outputs) continue;
        const float* f = &forward[t * size_t(outputs)];
        const float* b = &backward[t * size_t(outputs)];
        double total = 0.0;
        for (int32_t k = 0; k < outputs; ++k) total += double(f[k]) * b[k];
        // A frame whose products sum to zero adds 0 but still counts toward the mean.
        sum += total > 0.0 ? double(f[label]) * b[label] / total : 0.0;
        ++counted;
    }
    return counted ? sum / double(counted) : 0.0;
}

size_t CountWords(const std::string& text) {
    std::istringstream in(text);
    std::string token;
    size_t count = 0;
    // Tokens split on whitespace; one made only of punctuation, such as a lone dash, is not
    // counted, while any byte with the high bit set counts as a letter.
    while (in >> token)
        if (std::any_of(token.begin(), token.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80); }))
            ++count;
    return count;
}

}  // namespace align
