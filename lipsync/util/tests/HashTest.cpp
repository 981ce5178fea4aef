/*
 * Tests SStrHash: hash values, the starting slot of a key, fourfold growth at the 0.7 load, linear
 * probing after a collision, the fatal duplicate report, and the sorted order of Read and Keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "lipsync/util/StrHash.h"
#include "lipsync/util/tests/FatalText.h"

using namespace lipsync;

TEST(StrHash, HashValuesAndSlot) {
    EXPECT_EQ(SstrhashValue("a"), 97u);
    // For "ab": 97 << 7 = 12416, and (97 >> 16) ^ (97 >> 2) ^ 'b' = 0 ^ 24 ^ 98 = 122, giving
    // 12538.
    EXPECT_EQ(SstrhashValue("ab"), 12538u);
    EXPECT_EQ(SstrhashValue("abc"), 1604957u);
    // Only the low 7 bits of each byte count.
    EXPECT_EQ(SstrhashValue("\xE1"), SstrhashValue("a"));
    SStrHash<int> table;
    EXPECT_EQ(table.SlotCount(), 512);
    EXPECT_EQ(table.Mask(), 511);
    table.Add("abc", 1);
    // The starting slot is the hash masked to nine bits: 1604957 & 511 = 349, and the slot is
    // free.
    EXPECT_EQ(table.SlotOf("abc"), 349);
}

TEST(StrHash, GrowsFourfoldWhenThe360thKeyIsAdded) {
    SStrHash<int> table;
    for (int i = 0; i < 359; ++i) table.Add("k" + std::to_string(i), i);
    EXPECT_EQ(table.SlotCount(), 512);
    // 0.7 × 512 = 358.4, so the check count >= 358.4 first holds with 359 keys present, that is,
    // just before this add.
    table.Add("k359", 359);
    EXPECT_EQ(table.SlotCount(), 2048);
    EXPECT_EQ(table.Mask(), 2047);
    EXPECT_EQ(table.Count(), 360);
    for (int i = 0; i < 360; ++i) {
        const int* v = table.Get("k" + std::to_string(i));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(*v, i);
    }
}

TEST(StrHash, CollisionsProbeLinearly) {
    // "a" and "\xE1" share a hash: the second goes to the next slot.
    SStrHash<int> table;
    table.Add("a", 1);
    table.Add("\xE1", 2);
    // "a" hashes to 97, below 512, so it sits at slot 97; "\xE1" starts at 97, finds it taken, and
    // moves to 98.
    EXPECT_EQ(table.SlotOf("a"), 97);
    EXPECT_EQ(table.SlotOf("\xE1"), 98);
    EXPECT_EQ(*table.Get("\xE1"), 2);
    EXPECT_FALSE(table.Has("b"));
    EXPECT_EQ(table.Get("b"), nullptr);
}

TEST(StrHash, SameTextTwiceIsFatal) {
    SStrHash<int> table;
    std::string first = "word";
    std::string second = "word";  // another buffer, same text
    table.Add(first, 1);
    EXPECT_EQ(FatalText([&] { table.Add(second, 2); }), "SstrhashAdd: string already in hash table: word\n");
    // The failed add throws before the table changes, so the first value stays.
    EXPECT_EQ(*table.Get("word"), 1);
}

// std::string compares through char_traits<char>, which compares as unsigned char, so the 0xC3
// byte sorts after "b".
TEST(StrHash, ReadGivesPairsInUnsignedByteOrder) {
    SStrHash<int> table;
    table.Add("b", 2);
    table.Add("\xC3\xA9", 3);  // above every ASCII byte when compared unsigned
    table.Add("a", 1);
    table.Add("ab", 4);
    auto pairs = table.Read();
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].first, "a");
    EXPECT_EQ(pairs[1].first, "ab");
    EXPECT_EQ(pairs[2].first, "b");
    EXPECT_EQ(pairs[3].first, "\xC3\xA9");
    EXPECT_EQ(pairs[3].second, 3);
    EXPECT_EQ(table.Keys(), (std::vector<std::string>{"a", "ab", "b", "\xC3\xA9"}));
}
