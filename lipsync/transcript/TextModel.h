#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lipsync/frontend/PhoneSet.h"
#include "lipsync/util/Dictionary.h"

namespace lipsync {

class Transcript;

// Gives the words of the lexicon all pronunciations the text model lists for them, in one
// pass over both (both in byte order). 0 when every word was found, 5 when one was not.
int32_t ReadTextModel(const std::string& path, Transcript& transcript);

// The pronunciation table of the grammar compile: for every word of the sorted, distinct
// word list, its pronunciations in lexicon order (a pronunciation's probability comes from
// its word's suffix; a word entry carries none, so 1.0).
std::vector<std::vector<PronunciationRecord>> SreadDct(const Transcript& transcript, const std::vector<std::string>& words,
                                                       const std::vector<PhoneRecord>& phones);

}  // namespace lipsync
