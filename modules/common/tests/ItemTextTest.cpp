// The card (29 fields) and frame (14 fields) item texts: field counts, defaults for empty
// fields, line breaks, and names that would lead outside their folders.
#include <gtest/gtest.h>

#include <vector>

#include "common/JoinedRecord.h"
#include "modules/common/CardItemText.h"
#include "modules/common/FrameItemText.h"
#include "modules/common/PlainName.h"

using namespace modules;

namespace {

// Builds the 29 fields of a good card. By position: 0 item path, 1 name, 2 layout, 3 image type, 4
// page template, then three blocks of six font fields (face, size, bold, italic, underline,
// colour), each followed by its text. The receiver uses 5–10 and 11, the message 12–17 and 18, and
// the sender 19–24 and 25. After that come 26 music, 27 effect and 28 folder. The message font
// fields are left empty so the parser's defaults can be checked.
std::vector<std::string> CardFields() {
    return {"C:\\cards\\birthday\\cake.jpg", "Birthday cake", "cake.cnt", ".png", "cake.htm",
            "Times", "14", "1", "0", "1", "#ff0000", "Dear Anna",
            "", "", "", "", "", "", "Happy%r%nbirthday%r%n",
            "Courier", "10", "0", "1", "0", "255", "Tom",
            "tune.mid", "snow.js", "/cards/birthday/"};
}

// Joins the fields with common::JoinFields, so every parser here gets the same joined form a real
// item text has.
std::string Joined(const std::vector<std::string>& fields) { return common::JoinFields(fields); }

TEST(CardItemText, TheFieldsOfAWellFormedCard) {
    std::string error;
    auto card = ParseCardItemText(Joined(CardFields()), &error);
    ASSERT_TRUE(card) << error;
    EXPECT_EQ(card->item, "C:\\cards\\birthday\\cake.jpg");
    EXPECT_EQ(card->layout, "cake.cnt");
    EXPECT_EQ(card->imageType, ".png");
    EXPECT_EQ(card->pageTemplate, "cake.htm");
    // The fonts and texts arrays are indexed by the same kReceiver, kMessage and kSender
    // constants.
    const CardFontFields& to = card->fonts[CardItemText::kReceiver];
    EXPECT_EQ(to.face, "Times");
    EXPECT_EQ(to.size, "14");
    EXPECT_EQ(to.bold, "1");
    EXPECT_EQ(to.underline, "1");
    EXPECT_EQ(to.colour, "#ff0000");
    const CardFontFields& body = card->fonts[CardItemText::kMessage];  // all empty: the defaults
    EXPECT_EQ(body.face, "Arial");
    EXPECT_EQ(body.size, "12");
    // Concatenating the four flags shows each empty field became "0" on its own. Any other default
    // would change the four-character result.
    EXPECT_EQ(body.bold + body.italic + body.underline + body.colour, "0000");
    EXPECT_EQ(card->fonts[CardItemText::kSender].face, "Courier");
    EXPECT_EQ(card->texts[CardItemText::kReceiver], "Dear Anna");
    // Each "%r%n" mark in field 18 arrives in the text as CR LF.
    EXPECT_EQ(card->texts[CardItemText::kMessage], "Happy\r\nbirthday\r\n");
    EXPECT_EQ(card->texts[CardItemText::kSender], "Tom");
    EXPECT_EQ(card->music, "tune.mid");
    EXPECT_EQ(card->effect, "snow.js");
    EXPECT_EQ(card->folder, "/cards/birthday/");
}

TEST(CardItemText, RefusedAndRepairedFields) {
    // Each case rewrites one field of the good card. When the card is accepted, the music, effect
    // and image type it must hold are listed. For refused cases those three strings are never
    // read.
    struct Case {
        size_t field;
        const char* value;
        bool accepted;
        const char* music;
        const char* effect;
        const char* imageType;
    };
    // Fields 2 (layout) and 4 (page template) must be plain names, or the card is refused. Field 3
    // may be empty, which gives ".jpg". Otherwise it must start with a dot, stay short and hold no
    // spaces or path parts. Field 1 is not checked. A bad or empty music (26) or effect (27) only
    // empties that value. An empty folder (28) refuses the card.
    const Case cases[] = {
        {3, "", true, "tune.mid", "snow.js", ".jpg"},  // no image type: ".jpg"
        {3, ".JPEG", true, "tune.mid", "snow.js", ".JPEG"},
        {3, "/../x", false, "", "", ""},
        {3, "jpg", false, "", "", ""},
        {3, ".toolongext", false, "", "", ""},
        {3, ".j p", false, "", "", ""},
        {2, "..\\x.cnt", false, "", "", ""},
        {2, "a/b.cnt", false, "", "", ""},
        {2, "", false, "", "", ""},
        {2, "..", false, "", "", ""},
        {1, "", true, "tune.mid", "snow.js", ".png"},  // the name is not used
        {1, "a/../b", true, "tune.mid", "snow.js", ".png"},
        {4, "../../index.htm", false, "", "", ""},
        {4, "C:\\page.htm", false, "", "", ""},
        {26, "../../x.mid", true, "", "snow.js", ".png"},  // music and effect fall back to None
        {26, "", true, "", "snow.js", ".png"},
        {27, "a/b.js", true, "tune.mid", "", ".png"},
        {27, "..\\b.js", true, "tune.mid", "", ".png"},
        {28, "", false, "", "", ""},
    };
    for (const Case& c : cases) {
        auto fields = CardFields();
        // Each case starts from a fresh copy, so only one field differs from the good card.
        fields[c.field] = c.value;
        std::string error;
        auto card = ParseCardItemText(Joined(fields), &error);
        SCOPED_TRACE(testing::Message() << "field " << c.field << " = \"" << c.value << "\"");
        // ASSERT stops this case before the card is read when acceptance differs.
        ASSERT_EQ(bool(card), c.accepted) << error;
        if (!card) {
            // A refusal must always explain itself in the error text.
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(card->music, c.music);
        EXPECT_EQ(card->effect, c.effect);
        EXPECT_EQ(card->imageType, c.imageType);
    }
}

// One field short or one too many both refuse. The error must name the count it found: 28 after
// pop_back and 30 after push_back.
TEST(CardItemText, OnlyTwentyNineFieldsAreACard) {
    auto fields = CardFields();
    for (int delta : {-1, +1}) {
        auto f = fields;
        if (delta < 0) f.pop_back();
        else f.push_back("extra");
        std::string error;
        EXPECT_FALSE(ParseCardItemText(Joined(f), &error)) << f.size();
        EXPECT_NE(error.find(std::to_string(f.size())), std::string::npos) << error;
    }
    // The error pointer can be left out. An empty text and a single path with no separators are
    // both refused.
    EXPECT_FALSE(ParseCardItemText(""));
    EXPECT_FALSE(ParseCardItemText("/cards/cake.jpg"));  // a plain path is no card
}

TEST(CardItemText, LineBreakMarks) {
    // Only the exact four-character mark "%r%n" becomes CR LF. Reversed, cut short or lone marks,
    // such as "%r%" or "100%r", pass through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"a%r%nb", "a\r\nb"}, {"%r%n%r%n", "\r\n\r\n"}, {"%r%", "%r%"}, {"%n%r", "%n%r"}, {"100%r", "100%r"}, {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ExpandLineBreaks(in), out) << in;
}

// The 14 frame fields. Positions 2–5 are layout, region, mask and image type. Then come 6 font
// face, 7 size, 8 style, 9 background, 10 foreground and 11 transparent. Field 12 is a web address
// and 13 is the folder.
std::vector<std::string> FrameFields() {
    return {"/frames/gold/gold.jpg", "Gold", "gold.cnt", "gold.rgn", "gold_mask.bmp", ".bmp",
            "Verdana", "16", "3", "255", "16777215", "0", "http://x.example/", "/frames/gold/"};
}

TEST(FrameItemText, TheFieldsAndTheirDefaults) {
    auto frame = ParseFrameItemText(Joined(FrameFields()));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->name, "Gold");
    EXPECT_EQ(frame->layout, "gold.cnt");
    EXPECT_EQ(frame->region, "gold.rgn");
    EXPECT_EQ(frame->mask, "gold_mask.bmp");
    EXPECT_EQ(frame->imageType, ".bmp");
    EXPECT_EQ(frame->fontFace, "Verdana");
    EXPECT_EQ(frame->fontSize, 16);
    EXPECT_EQ(frame->fontStyle, 3);
    EXPECT_EQ(frame->background, 255);
    EXPECT_EQ(frame->foreground, 16777215);
    EXPECT_EQ(frame->transparent, 0);
    EXPECT_EQ(frame->folder, "/frames/gold/");

    auto fields = FrameFields();
    // Clearing fields 5 through 12 shows the defaults: ".jpg", "Arial", size 12, style 0,
    // background 0, foreground 65536 and transparent 1. Field 12 is cleared too but nothing is
    // asserted about it.
    for (size_t i = 5; i <= 12; ++i) fields[i].clear();
    frame = ParseFrameItemText(Joined(fields));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->imageType, ".jpg");
    EXPECT_EQ(frame->fontFace, "Arial");
    EXPECT_EQ(frame->fontSize, 12);
    EXPECT_EQ(frame->fontStyle, 0);
    EXPECT_EQ(frame->background, 0);
    EXPECT_EQ(frame->foreground, 65536);
    EXPECT_EQ(frame->transparent, 1);
}

TEST(FrameItemText, RefusalsInTheirOrder) {
    struct Case {
        // Each case lists field changes by index and the field count shift: -1 drops the last
        // field, +1 appends "x".
        std::vector<std::pair<size_t, const char*>> changes;
        int extraFields;
        FrameItemProblem problem;
    };
    const Case cases[] = {
        {{}, -1, FrameItemProblem::FieldCount},
        {{}, +1, FrameItemProblem::FieldCount},
        {{{13, ""}}, 0, FrameItemProblem::NoFolder},
        {{{13, ""}, {2, ""}}, 0, FrameItemProblem::NoFolder},  // the folder is checked first
        {{{2, ""}}, 0, FrameItemProblem::NoLayout},
        {{{2, "../gold.cnt"}}, 0, FrameItemProblem::NoLayout},
        {{{3, ""}, {4, ""}}, 0, FrameItemProblem::NoRegion},
        {{{4, "sub\\m.bmp"}}, 0, FrameItemProblem::NoMask},
        {{{5, "/../x"}}, 0, FrameItemProblem::BadImageType},
    };
    for (const Case& c : cases) {
        auto fields = FrameFields();
        for (const auto& [i, v] : c.changes) fields[i] = v;
        // pop_back removes the folder field, but the count check still reports FieldCount, not
        // NoFolder.
        if (c.extraFields < 0) fields.pop_back();
        if (c.extraFields > 0) fields.push_back("x");
        FrameItemProblem problem = FrameItemProblem::None;
        std::string error;
        EXPECT_FALSE(ParseFrameItemText(Joined(fields), &problem, &error));
        EXPECT_EQ(problem, c.problem) << error;
        EXPECT_FALSE(error.empty());
    }
    FrameItemProblem problem = FrameItemProblem::None;
    // A text with no separator at all reports NoSeparator rather than a field count.
    EXPECT_FALSE(ParseFrameItemText("/frames/gold/gold.jpg", &problem));
    EXPECT_EQ(problem, FrameItemProblem::NoSeparator);
}

TEST(PlainName, NamesThatStayInTheirFolder) {
    // Plain names stay inside their folder. A leading dot or a space is allowed. Empty names, "."
    // and any name holding "..", a slash or backslash, a drive prefix or a tab are refused.
    const std::pair<const char*, bool> names[] = {
        {"tune.mid", true}, {"a b.js", true}, {".hidden", true}, {"x..y", false}, {"..", false}, {".", false},
        {"", false},        {"a/b", false},   {"a\\b", false},   {"/abs", false}, {"C:\\x", false}, {"tab\there", false},
    };
    for (const auto& [name, plain] : names) EXPECT_EQ(IsPlainName(name), plain) << name;
}

}  // namespace
