#pragma once
#include <string>
#include <vector>

#include "tools/lipsync-corpus/PhoneMap.h"

namespace align {

// The espeak-ng voice that reads a language of the real-speech list: "pt_BR" -> "pt-br",
// Low German (nds) through the German voice, Walloon (wa) through the French one; else the code.
std::string EspeakVoiceOf(const std::string& language);

// The engine phones of the mnemonics espeak-ng gives for a word ("|" between phonemes,
// blanks between words, "(xx)" language switches): each through the phone table's rows for the
// language, pauses left out.
std::vector<std::string> MnemonicsToPhones(const std::string& mnemonics, const std::string& language,
                                           const corpus::PhoneTable& table);

// Words of other languages pronounced by espeak-ng (libespeak-ng, started once per process).
class EspeakPronouncer {
public:
    explicit EspeakPronouncer(const corpus::PhoneTable& table);
    // False with a reason when espeak-ng has no voice for the language or no phones for the word.
    bool Pronounce(const std::string& language, const std::string& word, std::vector<std::string>& phones,
                   std::string* error);

private:
    const corpus::PhoneTable& table_;
    std::string voice_;  // the voice set last
};

}  // namespace align
