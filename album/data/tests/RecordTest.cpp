// Item records, their ini files, the joined records and the column texts.
#include <gtest/gtest.h>

#include "album/data/AlbumCardItem.h"
#include "album/data/AlbumFileItem.h"
#include "album/data/AlbumFrameItem.h"
#include "album/data/ColumnTexts.h"
#include "album/data/DisplayType.h"
#include "album/data/IniSectionReader.h"
#include "common/JoinedRecord.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

using namespace album;

namespace {

// Writes the text's bytes unchanged through the atomic file write, taking the byte count from
// size() rather than stopping at the first zero byte.
void WriteText(const std::string& path, const std::string& text) {
    ASSERT_TRUE(platform::io::WriteFileAtomically(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
}

}  // namespace

// Each card field is cut to its own limit: with the input lengths used here the name keeps 259 of
// 300 bytes, the content 39 of 50, the body default text 511 of 600 and the to-default text 127 of
// 200. The category is stored exactly as passed in.
TEST(AlbumItems, CardFieldsAreCutToTheirOwnSizes) {
    platform::io::PrivateTempDir temp;
    ASSERT_TRUE(temp.Create("album-records-"));
    // Every length here is longer than its field's limit, so each expectation below shows where
    // that field's cut falls.
    const std::string body(600, 'b'), longName(300, 'n'), longContent(50, 'c');
    WriteText(temp.file("c1.ini"), "[CardInfo]\nThumbnail=c1.jpg\nName=" + longName + "\nContent=" + longContent +
                                       "\nBodyDefaultText=" + body + "\nToDefaultText=" + std::string(200, 't') +
                                       "\nMusic=m.wav\nDescription=Birthday\n");
    const ALBUMCARDITEM c = ReadCardItem(temp.file("c1.ini"), "/album/User0/");
    EXPECT_EQ(c.thumbnail, "c1.jpg");
    // 300 'n's in, the first 259 out.
    EXPECT_EQ(c.name, longName.substr(0, 259));
    EXPECT_EQ(c.content, longContent.substr(0, 39));
    EXPECT_EQ(c.bodyDefaultText, body.substr(0, 511));
    EXPECT_EQ(c.toDefaultText.size(), 127u);
    EXPECT_EQ(c.music, "m.wav");
    EXPECT_EQ(c.description, "Birthday");
    EXPECT_EQ(c.category, "/album/User0/");
    // A category folder deep below the user's home keeps its whole path, in both records.
    const std::string deep = "/home/" + std::string(300, 'd') + "/Cards/";
    // The category is not cut like the other fields: a folder of more than 300 characters comes
    // back whole.
    EXPECT_EQ(ReadCardItem(temp.file("c1.ini"), deep).category, deep);
    // The joined record keeps the long category whole as well, as its last field.
    EXPECT_EQ(common::SplitFields(ReadCardItem(temp.file("c1.ini"), deep).Joined()).back(), deep);
    EXPECT_EQ(ReadFrameItem(temp.file("c1.ini"), deep).category, deep);

    const std::string joined = c.Joined();
    // The ini sets no fonts, so the record stays at 14 fields; the body default text is field 8
    // and the category is last.
    const auto fields = common::AlbumCardRecordFormat().Split(joined);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->size(), 14u);
    EXPECT_EQ((*fields)[8], c.bodyDefaultText);
    EXPECT_EQ(fields->back(), "/album/User0/");

    // A missing ini is not an error: the item comes back with empty fields.
    const ALBUMCARDITEM none = ReadCardItem(temp.file("missing.ini"), "/x/");
    EXPECT_TRUE(none.name.empty() && none.thumbnail.empty());
}

// Each font that is set puts its six values into the joined record in place of one empty field.
// With no fonts there are 14 fields, with two there are 14 + 2 × 5 = 24, and with three there are
// 14 + 3 × 5 = 29.
TEST(AlbumItems, CardFontsGiveTheirSixValuesToTheJoinedRecord) {
    ALBUMCARDITEM c;
    c.thumbnail = "c1_s.jpg";
    c.name = "Sunny";
    c.content = "c1.cnt";
    c.category = "/album/Seasons/";
    // A whole font is six values joined by the "||" separator.
    const std::string font = "DejaVu Sans||12||1||0||0||0xc02060";
    const struct {
        const char* what;
        std::string to, body, name;
        // When fields is 0, Joined() must return the empty string.
        size_t fields;  // 0: refused
    } cases[] = {
        {"three font infos", font, font, "Sunny", 29},
        {"fonts left empty", "", "", "Sunny", 14},
        {"two fonts", font, "", "Sunny", 24},
        {"a font of two values", "Arial||12", font, "Sunny", 0},
        {"a separator in the name", font, font, "Sun||ny", 0},
        {"a name ending in a bar", font, font, "Sunny|", 0},
    };
    for (const auto& k : cases) {
        c.toDefaultFont = k.to;
        c.bodyDefaultFont = k.body;
        // The from font follows the to font, so the "two fonts" case sets the to and from fonts
        // and leaves only the body font empty.
        c.fromDefaultFont = k.to;
        c.name = k.name;
        const std::string joined = c.Joined();
        // A refused record is the empty string. The refused cases are a font of fewer than six
        // values, a name containing "||", and a name ending in '|'.
        if (k.fields == 0) {
            EXPECT_EQ(joined, "") << k.what;
            continue;
        }
        const std::vector<std::string> fields = common::SplitFields(joined);
        EXPECT_EQ(fields.size(), k.fields) << k.what;
        EXPECT_EQ(fields.front(), "c1_s.jpg") << k.what;
        EXPECT_EQ(fields.back(), "/album/Seasons/") << k.what;
    }
    // With all three fonts set, the first font's six values take indices 5 to 10, from the family
    // name to its last value.
    c.toDefaultFont = c.bodyDefaultFont = c.fromDefaultFont = font;
    c.name = "Sunny";
    const std::vector<std::string> fields = common::SplitFields(c.Joined());
    ASSERT_EQ(fields.size(), 29u);
    EXPECT_EQ(fields[5], "DejaVu Sans");
    EXPECT_EQ(fields[10], "0xc02060");
}

// A frame's nine fields become 14 in the joined record because its one font field opens into six
// values (9 − 1 + 6 = 14). This shows as 13 separators, with the category after the last one.
TEST(AlbumItems, FrameRecordJoinsNineFieldsCategoryLast) {
    platform::io::PrivateTempDir temp;
    ASSERT_TRUE(temp.Create("album-records-"));
    WriteText(temp.file("f1.ini"), "[FrameInfo]\nThumbnail=f1.jpg\nName=" + std::string(300, 'n') +
                                       "\nContent=f1.cnt\nRgn=f1.rgn\nMask=f1_m.jpg\nImage=f1.jpg\nDefaultFont=Arial\n"
                                       "Link=http://example.org/\nDescription=Gold\n");
    // This ini has no [FrameInfo] section, so reading it gives a frame with an empty name.
    WriteText(temp.file("f2.ini"), "[Other]\nName=x\n");
    const ALBUMFRAMEITEM f = ReadFrameItem(temp.file("f1.ini"), "/album/Frames/");
    EXPECT_EQ(f.name.size(), 259u);
    EXPECT_EQ(f.region, "f1.rgn");
    const std::string joined = f.Joined();
    size_t separators = 0;
    // Counts "||" without overlap: each search starts two bytes past the last match.
    for (size_t at = joined.find("||"); at != std::string::npos; at = joined.find("||", at + 2)) ++separators;
    EXPECT_EQ(separators, 13u);  // the font "Arial" completed to its six values
    EXPECT_EQ(joined.substr(joined.rfind("||") + 2), "/album/Frames/");
    // The frame name is also cut to 259 bytes, as a card's is.
    EXPECT_EQ(ReadFrameItem(temp.file("f2.ini"), "/c/").name, "");

    // The default font always gives the messenger its 14 fields: values the ini leaves out
    // come from the default font; more than six values, or a separator elsewhere, give no
    // record.
    const struct {
        const char* font;
        const char* name;
        const char* joinedFont;  // nullptr: refused
    } cases[] = {
        {"DejaVu Sans||140||1||16777215||3355443||1", "Gold", "DejaVu Sans||140||1||16777215||3355443||1"},
        {"Arial", "Gold", "Arial||180||0||0||65536||1"},
        {"Arial||12", "Gold", "Arial||12||0||0||65536||1"},
        {"", "Gold", "Arial||180||0||0||65536||1"},
        {"a||1||2||3||4||5||6", "Gold", nullptr},
        {"DejaVu Sans||140||1||16777215||3355443||1", "Go||ld", nullptr},
    };
    for (const auto& c : cases) {
        // Each case starts from a copy of the frame read above, so only the font and the name
        // differ between cases.
        ALBUMFRAMEITEM g = f;
        g.defaultFont = c.font;
        g.name = c.name;
        const std::string text = g.Joined();
        if (!c.joinedFont) {
            EXPECT_TRUE(text.empty()) << c.font << " " << c.name;
            continue;
        }
        const std::vector<std::string> fields = common::SplitFields(text);
        ASSERT_EQ(fields.size(), 14u) << c.font;
        // The font's six values are fields 6 to 11. Missing values are filled from
        // "Arial||180||0||0||65536||1": "Arial||12" keeps its first two values and takes the last
        // four from it, and an empty font takes all six.
        std::vector<std::string> font(fields.begin() + 6, fields.begin() + 12);
        EXPECT_EQ(common::JoinFields(font), c.joinedFont);
    }
}

TEST(AlbumItems, FileItemAndFieldCuts) {
    // The display name drops only the last extension: "Anna.Smile.tjm" becomes "Anna.Smile". The
    // folder gains a trailing slash, and Path() joins the folder and the file name.
    const ALBUMFILEITEM a = MakeFileItem("/album/User0", "Anna.Smile.tjm");
    EXPECT_EQ(a.displayName, "Anna.Smile");
    EXPECT_EQ(a.folder, "/album/User0/");
    EXPECT_EQ(a.Path(), "/album/User0/Anna.Smile.tjm");
    EXPECT_EQ(MakeFileItem("/a/", "noext").displayName, "noext");
    // A cut keeps UTF-8 sequences whole.
    EXPECT_EQ(CutToField("ab\xC3\xA9", 3), "ab");
    EXPECT_EQ(CutToField("ab\xC3\xA9", 4), "ab\xC3\xA9");
    EXPECT_EQ(CutToField("abc", 0), "");
}

// The names are matched against each kind's pattern ignoring case. The pattern must cover the
// whole name: ".tjm" has no stem, "f1.ini.bak" has an extra extension, and "x.ini" and "f1.ini"
// fail the cards pattern.
TEST(DisplayTypes, PatternsIgnoreCase) {
    struct Case {
        const char* name;
        DisplayType type;
        bool match;
    };
    const Case cases[] = {
        {"a.tjm", DisplayType::Models, true},   {"A.TJM", DisplayType::Models, true},
        {"b.txt", DisplayType::Models, false},  {".tjm", DisplayType::Models, false},
        {"s.Tps", DisplayType::Scripts, true},  {"s.tjm", DisplayType::Scripts, false},
        {"c1.ini", DisplayType::Cards, true},   {"C1.INI", DisplayType::Cards, true},
        {"x.ini", DisplayType::Cards, false},   {"f1.ini", DisplayType::Cards, false},
        {"f1.ini", DisplayType::Frames, true},  {"_info_.ini", DisplayType::Frames, false},
        {"f.ini", DisplayType::Frames, true},   {"f1.ini.bak", DisplayType::Frames, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsItemFileName(c.name, c.type), c.match) << c.name;
    EXPECT_STREQ(ItemPattern(DisplayType::Cards), "c*.ini");
    // 3 maps to Frames; a value outside the known kinds, such as 9, falls back to Models.
    EXPECT_EQ(DisplayTypeFromInt(3), DisplayType::Frames);
    EXPECT_EQ(DisplayTypeFromInt(9), DisplayType::Models);
}

TEST(ColumnTexts, SizeFormatDateAndLength) {
    struct SizeCase {
        uint64_t bytes;
        const char* text;
    };
    // The size in KB is bytes / 1024 + 1. So 0 and 1023 both give 1 KB and 1024 gives 2 KB, while
    // 5 << 30 = 5368709120 bytes gives 5242880 + 1 = 5242881 KB.
    for (const SizeCase& c : {SizeCase{0, "1 KB"}, SizeCase{1023, "1 KB"}, SizeCase{1024, "2 KB"},
                              SizeCase{uint64_t(5) << 30, "5242881 KB"}})
        EXPECT_EQ(SizeColumnText(c.bytes), c.text) << c.bytes;

    EXPECT_EQ(FormatColumnText(true), "JPEG");
    EXPECT_EQ(FormatColumnText(false), "BITMAP");

    std::tm t{};
    t.tm_year = 2026 - 1900, t.tm_mon = 0, t.tm_mday = 5, t.tm_hour = 7, t.tm_min = 3, t.tm_sec = 9;
    // The month is stored from 0, so tm_mon 0 prints as 1. Month and day have no leading zeros,
    // but hours, minutes and seconds are always two digits.
    EXPECT_EQ(DateColumnText(t), "2026/1/5 07:03:09");

    struct LengthCase {
        int64_t ms;
        const char* text;
    };
    // Milliseconds are shown as seconds with two decimals and at least two digits before the
    // point: 1234 gives "01.23" and 125990 gives "125.99". A negative length such as -1 gives
    // "--:--" instead.
    for (const LengthCase& c : {LengthCase{40, "00.04 sec"}, LengthCase{1234, "01.23 sec"}, LengthCase{0, "00.00 sec"},
                                LengthCase{-1, "--:--"}, LengthCase{125990, "125.99 sec"}})
        EXPECT_EQ(LengthColumnText(c.ms, "sec"), c.text) << c.ms;
}
