/*
 * Covers phoneme segment naming and times, the list's append rules, its copying and out-of-range
 * errors, and word segment text handling.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "lipsync/ErrorType.h"
#include "lipsync/segments/PhonemeSegmentList.h"
#include "lipsync/segments/WordSegment.h"

using namespace lipsync;

TEST(PhonemeSegment, Names) {
    // The upper-case name is not found, so the segment keeps an empty name and id -1.
    PhonemeSegment upper("SIL", 0, 100);
    EXPECT_EQ(upper.GetPhonemeId(), -1);
    EXPECT_EQ(upper.GetName(), "");
    EXPECT_EQ(upper.SetName("sil"), 0);
    EXPECT_EQ(upper.GetPhonemeId(), 40);
    EXPECT_EQ(upper.SetName(nullptr), eetArgumentFailure);
    EXPECT_EQ(upper.SetName("xx"), eetArgumentFailure);
    // Both failed SetName calls left the earlier name in place.
    EXPECT_EQ(upper.GetName(), "sil");
    PhonemeSegment vowel("ax", 5, 40);
    EXPECT_EQ(vowel.IsVowel(), 1);
    EXPECT_EQ(vowel.GetDuration(), 35);
}

TEST(PhonemeSegmentList, Append) {
    PhonemeSegmentList list;
    EXPECT_TRUE(list.IsUnaligned());
    EXPECT_EQ(list.GetLastEnd(), 0);
    // 64..79 lasts 15 ms, below 16; 70 and 60 do not equal the last end of 64. The last end
    // therefore stays 64 and 64..80 is accepted, making four segments ending at 80.
    struct Case {
        int32_t start, end, rc;
    } cases[] = {
        {0, 16, 0}, {16, 48, 0}, {48, 64, 0},
        {64, 79, eetArgumentFailure},   // 15 ms
        {70, 100, eetArgumentFailure},  // gap
        {60, 100, eetArgumentFailure},  // overlap
        {64, 80, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(list.Append(PhonemeSegment("aa", c.start, c.end)), c.rc) << c.start;
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetLastEnd(), 80);
    EXPECT_THROW(list.GetSegment(4), std::out_of_range);
    try {
        list.GetSegment(-1);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    // The copy owns its own vector, so clearing the original leaves it with 4 segments.
    PhonemeSegmentList copy = list;
    list.Clear();
    EXPECT_EQ(copy.GetCount(), 4);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(PhonemeSegmentList, FirstSegmentAnywhereAndBadTimes) {
    PhonemeSegmentList list;
    // An empty list accepts any start, here 32.
    EXPECT_EQ(list.Append(PhonemeSegment("b", 32, 60)), 0);
    // Append checks only the times, so a segment whose name lookup failed is still stored.
    EXPECT_EQ(list.Append(PhonemeSegment("unknown", 60, 90)), 0);  // id -1 is accepted
    EXPECT_EQ(list.GetSegment(1).GetPhonemeId(), -1);
    // Backward times become 0 and 0, a 0 ms segment that Append rejects as too short.
    PhonemeSegment backwards("aa", 100, 50);
    EXPECT_EQ(backwards.GetStart(), 0);
    EXPECT_EQ(backwards.GetEnd(), 0);
    PhonemeSegmentList other;
    EXPECT_EQ(other.Append(backwards), eetArgumentFailure);
}

TEST(WordSegment, Text) {
    // The text is stored as given, upper case included; start > end leaves both times 0.
    WordSegment w("HELLO", 10, 5);
    EXPECT_EQ(w.GetText(), "HELLO");
    EXPECT_EQ(w.GetStart(), 0);
    EXPECT_EQ(w.SetText(nullptr), eetArgumentFailure);
    EXPECT_EQ(w.GetText(), "HELLO");
}
