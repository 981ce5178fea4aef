/*
 * Keeps one constant table indexed by phoneme id and answers name, vowel and ini-key lookups from
 * it. Name lookup, name and vowel flag cover ids 0..40 only; the ini key also covers 41 and 42.
 */
#include "lipsync/PhonemeTable.h"

namespace lipsync {
namespace {
struct Row {
    const char* name;
    const char* key;
    int32_t vowel;
};
// Row order is id order, so kRows[id] is the row of that id; for example row 31 is hh and row 40
// is sil.
constexpr Row kRows[kPhonemeCount] = {
    {"iy", "IY", 1}, {"ih", "IH", 1}, {"eh", "EH", 1}, {"ey", "EY", 1}, {"ae", "AE", 1},
    {"aa", "AA", 1}, {"aw", "AW", 1}, {"ay", "AY", 1}, {"ah", "AH", 1}, {"ao", "AO", 1},
    {"oy", "OY", 1}, {"ow", "OW", 1}, {"uh", "UH", 1}, {"uw", "UW", 1}, {"er", "ER", 1},
    {"ax", "AX", 1}, {"s", "S", 0},   {"sh", "SH", 0}, {"z", "Z", 0},   {"zh", "ZH", 0},
    {"f", "F", 0},   {"th", "TH", 0}, {"v", "V", 0},   {"dh", "DH", 0}, {"m", "M", 0},
    {"n", "N", 0},   {"ng", "NG", 0}, {"l", "L", 0},   {"r", "R", 0},   {"w", "W", 0},
    {"y", "Y", 0},   {"hh", "HH", 0}, {"b", "B", 0},   {"d", "D", 0},   {"jh", "JH", 0},
    {"g", "G", 0},   {"p", "P", 0},   {"t", "T", 0},   {"k", "K", 0},   {"ch", "CH", 0},
    {"sil", "SIL", 0}, {"", "SHORTSIL", 0}, {"", "FLAP", 0},
};
}  // namespace

int32_t PhonemeIdOf(std::string_view name) {
    // The search stops before row 41, so an empty name matches nothing and yields -1.
    for (int32_t id = 0; id < kAlignedPhonemeCount; ++id)
        if (name == kRows[id].name) return id;
    return -1;
}

int32_t PhonemeIsVowel(int32_t id) { return id >= 0 && id < kAlignedPhonemeCount ? kRows[id].vowel : 0; }

const char* PhonemeName(int32_t id) { return id >= 0 && id < kAlignedPhonemeCount ? kRows[id].name : ""; }

const char* PhonemeIniKey(int32_t id) { return id >= 0 && id < kPhonemeCount ? kRows[id].key : ""; }

}  // namespace lipsync
