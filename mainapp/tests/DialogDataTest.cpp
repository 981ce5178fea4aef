// What the About box and the Tip of the day read: picture-text lines (commas in the text,
// style letters, colours, version macros, refusals) and the tips' order (counts, broken
// sequences, skipped tips, the write-back).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "mainapp/PictureTextLine.h"
#include "mainapp/TipsOrder.h"

using namespace mainapp;

namespace {

// Each case parses one source line with the version texts. The text field takes the rest of the
// line, commas included. A hex colour with '#' or a decimal colour are both accepted. Style
// letters combine, and an unknown letter such as 'x' is ignored. Bad hex, a word for a size, too
// few fields and a 1024-character text are all refused. With whole set, the expanded source itself
// becomes the text.
TEST(PictureText, LinesFromTheirStrings) {
    const VersionTexts v{"3.0.1", "3.0.1.77", "Build 77"};
    struct Case {
        std::string source;
        bool whole;
        bool ok;
        int x, style;
        uint32_t colour;
        std::string text;
    };
    const Case cases[] = {
        {"10,20,200,16,Arial,120,bi,#ff,Hello, world, again", false, true, 10, kStyleBold | kStyleItalic, 0xff,
         "Hello, world, again"},
        {"0,0,1,1,Arial,90,,255,Version %ProductVersion (%FileVersion) %ProductBuild", false, true, 0, 0, 255,
         "Version 3.0.1 (3.0.1.77) Build 77"},
        {"5,5,1,1,Arial,90,USx,#00FF00,", false, true, 5, kStyleUnderline | kStyleStrikeOut, 0xff00, ""},
        {"1,2,3,4,Arial,90,b,#zz,text", false, false, 0, 0, 0, ""},
        {"1,2,3,4,Arial,ninety,b,#ff,text", false, false, 0, 0, 0, ""},
        {"1,2,3,4,Arial,90,b", false, false, 0, 0, 0, ""},
        {"1,2,3,4,Arial,90,b,#ff,%ProductBuild", true, true, 0, 0, 0, "1,2,3,4,Arial,90,b,#ff,Build 77"},
        {"1,2,3,4,Arial,90,b,#ff," + std::string(1024, 'a'), false, false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const auto line = ParsePictureTextLine(c.source, c.whole, v);
        // ASSERT here stops the test, so fields are never read from an absent line.
        ASSERT_EQ(line.has_value(), c.ok) << c.source.substr(0, 60);
        if (!line) continue;
        EXPECT_EQ(line->x, c.x);
        EXPECT_EQ(line->style, c.style) << c.source;
        EXPECT_EQ(line->colour, c.colour) << c.source;
        EXPECT_EQ(line->text, c.text);
    }
    // Covers the fields the table leaves unchecked: y, width, height, font and size.
    const auto full = ParsePictureTextLine("7,8,300,40,DejaVu Sans,120,i,#224049,Parlamo", false, v);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->y, 8);
    EXPECT_EQ(full->width, 300);
    EXPECT_EQ(full->height, 40);
    EXPECT_EQ(full->font, "DejaVu Sans");
    EXPECT_EQ(full->size, 120);
}

// Builds an in-memory ini. Config gets the caller's text. Item gets Tips-i and Image-i for shown
// tips and "*" for skipped ones.
platform::io::IniFile Tips(const std::string& config, int count, const std::set<int>& shown) {
    platform::io::IniFile ini;
    std::string text = "[Config]\n" + config + "\n[Item]\n";
    for (int i = 0; i < count; ++i) {
        if (shown.count(i)) text += "Tips-" + std::to_string(i) + "=tip " + std::to_string(i) + "\nImage-" +
                                    std::to_string(i) + "=tips/" + std::to_string(i) + ".png\n";
        else text += "Tips-" + std::to_string(i) + "=*\n";
    }
    ini.Parse(text);
    return ini;
}

// True when the order holds each of 0..n-1 exactly once; for example, {2,0,1} sorts to {0,1,2}. An
// empty order also passes.
bool IsPermutation(const std::vector<int>& order) {
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i] != int(i)) return false;
    return true;
}

// Every case has three shown tips. A short sequence is padded with 0, and an out-of-range Current
// falls back to 0. A sequence holding 3 (the count) or -1 is replaced by a new order. A count of
// 0, 1000 or none does not open.
TEST(TipsOfTheDay, CountsAndSequences) {
    struct Case {
        std::string config;
        bool opens;
        std::vector<int> order;  // empty: a new random order
        int current;
    };
    const Case cases[] = {
        {"Count=3\nSequence=2,0,1\nCurrent=1", true, {2, 0, 1}, 1},
        {"Count=3\nSequence=2,0\nCurrent=7", true, {2, 0, 0}, 0},  // short: fills with 0; position out of range
        {"Count=3\nSequence=2,3,1", true, {}, 0},                   // holds the count: a new order
        {"Count=3\nSequence=2,-1,1", true, {}, 0},
        {"Count=3", true, {}, 0},
        {"Count=1000", false, {}, 0},
        {"Count=0", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const Case& c : cases) {
        TipsOrder t;
        ASSERT_EQ(t.Load(Tips(c.config, 3, {0, 1, 2}), 42), c.opens) << c.config;
        if (!c.opens) continue;
        if (c.order.empty()) EXPECT_TRUE(IsPermutation(t.order())) << c.config;
        else EXPECT_EQ(t.order(), c.order) << c.config;
        EXPECT_EQ(t.current(), c.current) << c.config;
    }
}

TEST(TipsOfTheDay, SkippedTipsAndTheWriteBack) {
    // All but one skipped: "Next" always shows that one, across used-up orders.
    const platform::io::IniFile ini = Tips("Count=5", 5, {3});
    TipsOrder t;
    ASSERT_TRUE(t.Load(ini, 7));
    // Twelve calls run past the five-long order twice, so Next has to cross into new orders.
    for (int i = 0; i < 12; ++i) {
        std::string text, image;
        ASSERT_TRUE(t.Next(ini, &text, &image)) << i;
        EXPECT_EQ(text, "tip 3");
        EXPECT_EQ(image, "tips/3.png");
    }
    // All skipped: nothing to show.
    const platform::io::IniFile none = Tips("Count=4", 4, {});
    TipsOrder empty;
    ASSERT_TRUE(empty.Load(none, 7));
    // With every tip skipped, Next returns false and accepts null out-parameters.
    EXPECT_FALSE(empty.Next(none, nullptr, nullptr));
    // Every tip once per order, then a new order.
    const platform::io::IniFile all = Tips("Count=4\nSequence=3,1,0,2", 4, {0, 1, 2, 3});
    TipsOrder walk;
    ASSERT_TRUE(walk.Load(all, 7));
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        std::string text;
        ASSERT_TRUE(walk.Next(all, &text, nullptr));
        seen.push_back(text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"tip 3", "tip 1", "tip 0", "tip 2"}));
    // After four calls over four tips the position wraps to 0, and the order is still a full
    // permutation.
    EXPECT_EQ(walk.current(), 0);
    EXPECT_TRUE(IsPermutation(walk.order()));
    platform::io::IniFile out;
    // Passing true writes StartUp as "1".
    walk.Store(&out, true);
    EXPECT_EQ(out.GetString("Config", "StartUp"), "1");
    EXPECT_EQ(out.GetString("Config", "Current"), "0");
    TipsOrder again;
    // Round trip: the stored Sequence, loaded again, reproduces the same order.
    ASSERT_TRUE(again.Load(Tips("Count=4\nSequence=" + out.GetString("Config", "Sequence"), 4, {0, 1, 2, 3}), 9));
    EXPECT_EQ(again.order(), walk.order());
}

}  // namespace
