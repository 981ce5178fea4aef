#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lipsync/util/Strings.h"

namespace lipsync {

// One pronunciation of a dictionary word: its probability and its phones as indices
// into the caller's phone table.
struct PronunciationRecord {
    float probability = 1.0f;
    std::vector<uint16_t> phones;
};

// Position of a field's alternative suffix such as "(2)" or "()", or npos. The field must
// end in ")"; going back over digits and "." must reach a "(" that is not the first character.
size_t SsuffixOf(std::string_view field);

// Compares a dictionary line's first field, without its suffix, with the word, byte by
// byte as unsigned values: -1, 0 or 1. A null line gives 1.
int32_t SdctCompare(const char* line, std::string_view word);

// The word of a dictionary line (its first field without suffix) and the probability its
// suffix gives (1.0 without one).
struct DictionaryWord {
    std::string word;
    float probability = 1.0f;
};
DictionaryWord SdctWord(std::string_view field);

// Parses "WORD(p) ph ph ...": the suffix number is the probability (1.0 without a suffix);
// every further field is a phone name looked up with SphiIndex (fatal when unknown).
template <class Phone>
PronunciationRecord SdctParse(std::string_view text, std::span<const Phone> phones) {
    std::vector<std::string> fields = Ssplit(text);
    PronunciationRecord record;
    if (fields.empty()) return record;
    record.probability = SdctWord(fields[0]).probability;
    for (size_t i = 1; i < fields.size(); ++i) record.phones.push_back(static_cast<uint16_t>(SphiIndex(fields[i], phones)));
    return record;
}

}  // namespace lipsync
