/*
 * Checks name and id lookups, vowel flags and INI keys of the phoneme table, including ids 41 and
 * 42, which have keys but no core names.
 */
#include <gtest/gtest.h>

#include "lipsync/PhonemeTable.h"

using namespace lipsync;

TEST(PhonemeTable, Lookups) {
    EXPECT_EQ(PhonemeIdOf("sil"), 40);
    // Lookup is case-sensitive.
    EXPECT_EQ(PhonemeIdOf("SIL"), -1);
    EXPECT_EQ(PhonemeIdOf("iy"), 0);
    EXPECT_EQ(PhonemeIdOf("ch"), 39);
    EXPECT_EQ(PhonemeIdOf(""), -1);  // ShortSil and Flap have no core name
    EXPECT_EQ(PhonemeIsVowel(15), 1);
    EXPECT_EQ(PhonemeIsVowel(16), 0);
    EXPECT_EQ(PhonemeIsVowel(41), 0);
    EXPECT_EQ(PhonemeIsVowel(-1), 0);
    EXPECT_STREQ(PhonemeIniKey(41), "SHORTSIL");
    EXPECT_STREQ(PhonemeIniKey(42), "FLAP");
    EXPECT_STREQ(PhonemeIniKey(43), "");
    int vowels = 0;
    // Every aligned id maps to a name that maps back to the same id.
    for (int32_t id = 0; id < kAlignedPhonemeCount; ++id) {
        EXPECT_EQ(PhonemeIdOf(PhonemeName(id)), id);
        vowels += PhonemeIsVowel(id);
    }
    EXPECT_EQ(vowels, 16);
}
