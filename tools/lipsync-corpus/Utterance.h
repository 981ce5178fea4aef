#pragma once
#include <cstdint>
#include <vector>

#include "tools/lipsync-corpus/CorpusFormat.h"

namespace corpus {

// Synthesised speech with its phone and word labels (seconds from the first sample).
struct Utterance {
    uint32_t rate = 0;
    std::vector<float> samples;  // full scale is 1.0
    std::vector<TimedLabel> phones;
    std::vector<TimedLabel> words;

    double Seconds() const { return rate ? double(samples.size()) / rate : 0.0; }
};

// Appends `next` after `item` (same rate), shifting its labels by item's length.
void AppendUtterance(Utterance& item, const Utterance& next);
// Appends `seconds` of digital silence labelled "sil".
void AppendSilence(Utterance& item, double seconds);

}  // namespace corpus
