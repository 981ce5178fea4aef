/*
 * Table tests for the text helpers of the settings file: splitting on "||", reading numbers and
 * HTML colours, parsing and formatting font descriptions, and keeping line breaks on one line.
 */
#include "modules/card/settings/FontInfo.h"
#include "modules/card/settings/SettingsText.h"

#include <gtest/gtest.h>

using namespace card::settings;

TEST(SettingsText, SplitKeepsEveryPiece) {
    const struct {
        const char* text;
        bool split;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a||b", true, {"a", "b"}},
        {"a||", true, {"a", ""}},
        {"||", true, {"", ""}},
        {"a|b", false, {}},
        {"", false, {}},
        {"x||y||z", true, {"x", "y", "z"}},
    };
    for (const auto& c : cases) {
        // pieces starts with a stale entry, so each case also shows that the output is cleared,
        // even when no "||" is found and false is returned.
        std::vector<std::string> pieces{"stale"};
        EXPECT_EQ(SplitString(c.text, "||", pieces), c.split) << c.text;
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST(SettingsText, NumbersAndColours) {
    const struct {
        const char* text;
        int32_t value;
        size_t end;
    } numbers[] = {
        {"#FF", 0, 1}, {"-12x", -12, 3}, {"#1a2b3c", 0x1a2b3c, 7}, {"12", 12, 2}, {"b", 11, 1}, {"+7 ", 7, 2}, {"", 0, 0},
    };
    for (const auto& n : numbers) {
        // 99 is never a valid end here, so a call that leaves end untouched fails.
        size_t end = 99;
        EXPECT_EQ(ParseNumber(n.text, &end), n.value) << n.text;
        EXPECT_EQ(end, n.end) << n.text;
    }
    // The colour's bytes come back reversed: 1a, 2b and 3c become the low, middle and high bytes.
    EXPECT_EQ(ParseHtmlColor("#1a2b3c"), 0x3c2b1au);
}

TEST(SettingsText, FontInfoFieldsNeedTheirDelimiter) {
    const struct {
        const char* text;
        std::string face;
        int size, bold;
        uint32_t color;
    } cases[] = {
        {"Arial||12||0||0||0||0x1a2b3c", "Arial", 12, 0, 0x3c2b1a},
        {"Arial||14", "Arial", 12, 0, 14u << 16},  // no "||" after the size: the default size
        {"Times||20||1||0||1||0xFF0000", "Times", 20, 1, 0xFF},  // read lower-cased
        {"", "Arial", 12, 0, 0},
        {"||30||1||0||0||0x000001", "Arial", 12, 0, 0},
    };
    for (const auto& c : cases) {
        const FontInfo f = FontInfo::Parse(c.text);
        EXPECT_EQ(f.face, c.face) << c.text;
        EXPECT_EQ(f.size, c.size) << c.text;
        EXPECT_EQ(f.bold, c.bold) << c.text;
        EXPECT_EQ(f.color, c.color) << c.text;
    }
    FontInfo f;
    f.face = "Sans";
    f.size = 16;
    f.italic = 1;
    f.color = 0x3c2b1a;
    // Format writes all six fields, with the italic flag fourth, and writes the colour back in the
    // text's byte order.
    EXPECT_EQ(f.Format(), "Sans||16||0||1||0||0x1a2b3c");
    EXPECT_EQ(FontInfo::Parse(f.Format()).Format(), f.Format());
}

TEST(SettingsText, LineEndsOnOneLine) {
    EXPECT_EQ(EncodeLineEnds("Dear Ann,\r\nsee you"), "Dear Ann,%r%nsee you");
    // A lone LF and a lone CR each become %r%n.
    EXPECT_EQ(EncodeLineEnds("a\nb\rc"), "a%r%nb%r%nc");
    EXPECT_EQ(DecodeLineEnds("Dear Ann,%r%nsee you"), "Dear Ann,\r\nsee you");
    // Decoding cuts the text to kMaxEditText characters, here from 600.
    EXPECT_EQ(DecodeLineEnds(std::string(600, 'x')).size(), kMaxEditText);
}
