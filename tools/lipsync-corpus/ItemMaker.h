#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lipsync-corpus/Augment.h"
#include "tools/lipsync-corpus/CorpusFormat.h"
#include "tools/lipsync-corpus/EspeakSynth.h"
#include "tools/lipsync-corpus/FestivalSynth.h"
#include "tools/lipsync-corpus/FliteSynth.h"
#include "tools/lipsync-corpus/TextSource.h"

namespace corpus {

// A voice the corpus draws from, with its split and its share of the items.
struct VoiceChoice {
    const char* engine;  // "flite", "espeak-ng" or "festival"
    const char* voice;
    const char* split;
    double weight;
};
const std::vector<VoiceChoice>& Voices();
// The espeak-ng variants ("+m3", ...) mixed onto espeak-ng voices; "" is the plain voice.
const std::vector<std::string>& EspeakVariants();

struct CorpusOptions {
    uint32_t target = 16000;  // 16000 or 8000
    uint64_t seed = 1;
};

// The rates an item may have for the target, and their weights.
void TargetRates(uint32_t target, std::vector<uint32_t>& rates, std::vector<double>& weights);

struct MadeItem {
    ItemRow row;
    std::vector<float> samples;
    std::vector<TimedLabel> phones;  // contiguous over the whole item
    std::vector<TimedLabel> words;
    std::string log;                 // text and augmentation, for the log
};

// Makes one item from the corpus seed and its number: voice, 1-5 sentences with pauses
// (2-30 s), augmentation. Same inputs, same item.
class ItemMaker {
public:
    ItemMaker(const CorpusOptions& options, const TextSource& text, FliteSynth& flite, EspeakSynth& espeak,
              FestivalSynth& festival);
    bool Make(uint64_t index, MadeItem& item, std::string* error);

private:
    bool speak(const VoiceChoice& v, const std::string& voice, const std::string& text, double speed, int pitch,
               int range, Utterance& out, std::string* error);

    CorpusOptions options_;
    const TextSource& text_;
    FliteSynth& flite_;
    EspeakSynth& espeak_;
    FestivalSynth& festival_;
};

// Writes <id>.wav (16-bit PCM mono), <id>.lab and <id>.words into `folder`.
bool WriteItem(const std::string& folder, const MadeItem& item, std::string* error);

}  // namespace corpus
