#pragma once
#include <string>

#include "tools/lipsync-corpus/PhoneMap.h"
#include "tools/lipsync-corpus/Utterance.h"

namespace corpus {

// espeak-ng through libespeak-ng with phoneme events. A phone lasts from its event to the
// next phoneme event (or the end of the audio); mnemonics go through the phone map, a
// mnemonic that maps to several phones shares its time evenly. Words come from the word
// events: a word spans the phones between its event and the next word event, pauses
// excluded. One per process (espeak-ng keeps global state).
class EspeakSynth {
public:
    explicit EspeakSynth(const PhoneTable& map);
    bool ok() const { return rate_ > 0; }

    // voice: an espeak-ng voice name, optionally "+variant". wordsPerMinute 80..450,
    // pitch and range 0..100.
    bool Speak(const std::string& voice, const std::string& text, int wordsPerMinute, int pitch, int range,
               Utterance& out, std::string* error);

private:
    const PhoneTable& map_;
    int rate_ = 0;
};

}  // namespace corpus
