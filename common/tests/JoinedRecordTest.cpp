/*
 * Tests that records of named fields joined with "||" split back to the same values, that values
 * or texts that would not are refused with an error, and the field lists of the album card and
 * frame formats.
 */
#include <gtest/gtest.h>

#include "common/JoinedRecord.h"

using common::JoinedRecordFormat;

TEST(JoinedRecord, JoinsAndSplitsBackEveryShape) {
    const JoinedRecordFormat format({"a", "b", "c"});
    // Leading bars, a bar ending the last field, and empty fields all survive the round trip.
    const std::vector<std::vector<std::string>> records = {
        {"x", "y", "z"}, {"", "", ""}, {"", "|b", "c|"}, {"a", "|b", "|"},
        {"C:\\cards\\c1.jpg", "Card name", "/home/u/Album/User0/"}};
    for (const auto& values : records) {
        std::string error;
        const auto joined = format.Join(values, &error);
        ASSERT_TRUE(joined.has_value()) << error;
        const auto back = format.Split(*joined, &error);
        ASSERT_TRUE(back.has_value()) << error << " in " << *joined;
        EXPECT_EQ(*back, values) << *joined;
    }
    EXPECT_EQ(*format.Join({"x", "y", "z"}), "x||y||z");
    EXPECT_EQ(format.IndexOf("c"), 2);
    EXPECT_EQ(format.IndexOf("d"), -1);
}

// Values that would not split back the same way are refused, and texts with another
// field count are not records of the format.
TEST(JoinedRecord, RefusesWhatCannotRoundTrip) {
    const JoinedRecordFormat format({"first", "second"});
    struct Case {
        std::vector<std::string> values;
        const char* field;  // named in the error; null: a count error
    };
    // A bar ending a field that is not the last runs into the separator: "a|" then "c" would join
    // to "a|||c", which does not split back to the same two values.
    const Case cases[] = {
        {{"a||b", "c"}, "first"}, {{"a|", "c"}, "first"}, {{"a", "b||"}, "second"}, {{"a"}, nullptr},
        {{"a", "b", "c"}, nullptr},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(format.Join(c.values, &error).has_value());
        if (c.field) {
            EXPECT_NE(error.find(c.field), std::string::npos) << error;
        }
    }
    // One field, three fields and the empty text (a single empty field) are all the wrong count
    // for this two-field format.
    for (const char* text : {"only", "a||b||c", ""}) {
        std::string error;
        EXPECT_FALSE(format.Split(text, &error).has_value()) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(JoinedRecord, AlbumCardAndFrameFormats) {
    EXPECT_EQ(common::AlbumCardRecordFormat().FieldCount(), 14u);
    EXPECT_EQ(common::AlbumFrameRecordFormat().FieldCount(), 9u);
    EXPECT_EQ(common::AlbumCardRecordFormat().FieldNames().back(), "Category");
    EXPECT_EQ(common::AlbumFrameRecordFormat().IndexOf("Link"), 7);
    // An empty text is one empty field, and four bars in a row are two separators around an empty
    // field.
    EXPECT_EQ(common::SplitFields("").size(), 1u);
    EXPECT_EQ(common::SplitFields("a||||b"), (std::vector<std::string>{"a", "", "b"}));
}
