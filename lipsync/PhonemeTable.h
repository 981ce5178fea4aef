#pragma once
#include <cstdint>
#include <string_view>

namespace lipsync {

// Phoneme ids: 0..15 vowels, 16..39 consonants, 40 silence; 41 and 42 exist only in the
// speech-target builder's working records.
inline constexpr int32_t kPhonemeCount = 43;
inline constexpr int32_t kAlignedPhonemeCount = 41;
inline constexpr int32_t kPhonemeHh = 31;
inline constexpr int32_t kPhonemeD = 33;
inline constexpr int32_t kPhonemeT = 37;
inline constexpr int32_t kPhonemeSil = 40;
inline constexpr int32_t kPhonemeShortSil = 41;
inline constexpr int32_t kPhonemeFlap = 42;

// Id of a lower-case core name (exact, case-sensitive); -1 when none matches.
int32_t PhonemeIdOf(std::string_view name);
// Vowel flag of an id; 0 for an id outside 0..40.
int32_t PhonemeIsVowel(int32_t id);
// Lower-case core name of an id 0..40; "" otherwise.
const char* PhonemeName(int32_t id);
// Key of the mapping ini file for an id 0..42; "" otherwise.
const char* PhonemeIniKey(int32_t id);

}  // namespace lipsync
