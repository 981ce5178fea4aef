/*
 * Tests reading and writing the frame settings file. They check the exact bytes of a new file's
 * template, the defaults read from a missing file or section, how odd values are parsed, that bad
 * paths are refused before anything is written, and that fractions round-trip under a
 * comma-decimal locale. Other tests cover GetFrameInfo on a frame's own ini, including the
 * defaultfont line split at "||". Each test works in its own private temporary folder from
 * Scratch, seeds files with Put and reads them back with Get or the reader under test. The last
 * test checks that kFrameSettingPlaces lists its settings keys in the template's order.
 */
#include "FrameFixture.h"

#include "modules/card/settings/tests/CardFixture.h"
#include "modules/messenger/settings/FrameInfo.h"
#include "modules/messenger/settings/FrameSettingMap.h"
#include "modules/messenger/settings/FrameSettingsFile.h"

#include "platform/io/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

using namespace messenger::settings;
using cardtest::Get;
using cardtest::Put;

namespace {

// A fresh private temporary folder for each test, and the path of a settings file inside it that
// nothing has written yet.
struct Scratch {
    platform::io::PrivateTempDir dir;
    std::string file;
    Scratch() {
        // A failed creation is recorded as a test failure but does not stop the test, so the later
        // steps then fail on their own.
        EXPECT_TRUE(dir.Create("framesettings-"));
        file = dir.file("DefaultFrameTemp.ini");
    }
};

// Every path lies below the albums of a program folder at root, so a write can store each one
// relative to its album: with root "/p", layoutPath "/p/frame/classic/f2.cnt" is stored as
// content="classic\f2.cnt".
FrameSettings SomeSettings(const std::string& root) {
    FrameSettings s;
    s.frameName = "f2";
    s.layoutPath = root + "/frame/classic/f2.cnt";
    s.regionPath = root + "/frame/classic/f2.rgn";
    s.maskPath = root + "/frame/classic/f2_m.jpg";
    s.modelPath = root + "/tjm/people/b.tjm";
    s.scriptPath = root + "/tps/hello/b.tps";
    // Font size 160, format 2 and loop 1 differ from the template's 180, 4 and 0, so the written
    // file shows that they replaced the template's values.
    s.fontSize = 160;
    s.format = 2;
    s.loop = 1;
    // The four values go in the order translateX, translateY, rotate, scale, as the FPTransX,
    // FPTransY, FPRotate and FPScale lines of the written file show.
    s.edit = {12.5f, -3.25f, 90.0f, 1.5f};
    return s;
}

// The albums of a program folder at `root` (no user albums).
card::settings::CardFolders Folders(const std::string& root) { return card::settings::CardFolders(root); }

}  // namespace

// Compared byte for byte: CRLF line ends, quoted empty values for some keys and bare ones for
// others, and the key order that later writes keep.
TEST(FrameSettingsFile, TemplateBytes) {
    const std::string t = FrameSettingsTemplate();
    EXPECT_EQ(t,
              "[Main]\r\nFrameName=\r\nTjmFile=\r\nTpsFile=\r\ncontent=\r\nimage=\".jpg\"\r\nrgn=\"\"\r\nmask=\"\"\r\n"
              "QVAutoPlay=0\r\nQVLoop=0\r\nfontname=\"Arial\"\r\nfontsize=180\r\nfontstyle=0\r\nbackground=0\r\n"
              "foreground=65536\r\ntransparent=1\r\nlink=\"\"\r\nFormat=4\r\n");
}

// A file that does not exist and a file without a [Main] section must both give the reader's
// defaults, with "Not found" for the path keys; the loop runs the same checks on both paths.
TEST(FrameSettingsFile, MissingFileAndMissingSectionReadTheDefaults) {
    Scratch s;
    Put(s.dir.file("other.ini"), "[Other]\r\nfontsize=999\r\nFormat=2\r\n");
    for (const std::string& path : {s.file, s.dir.file("other.ini")}) {
        const StoredFrameSettings r = ReadFrameSettings(path);
        EXPECT_EQ(r.frameName, "Not found");
        EXPECT_EQ(r.content, "Not found");
        EXPECT_EQ(r.tjmFile, "Not found");
        EXPECT_EQ(r.image, ".jpg");
        EXPECT_EQ(r.fontName, "Arial");
        EXPECT_EQ(r.fontSize, 160);  // not the template's 180
        EXPECT_EQ(r.background, 0);
        EXPECT_EQ(r.foreground, 65536);
        EXPECT_EQ(r.transparent, 1);
        EXPECT_EQ(r.format, 4);
        EXPECT_EQ(r.edit.scale, 1.0f);
        EXPECT_EQ(r.edit.rotate, 0.0f);
    }
}

// The expectations pin the parse rules. Format=0, -2, 7, a word and an overflowing number all give
// the default 4, while 1 and 3 are kept. fontsize=abc reads as 0, but an overflowing fontsize
// gives the default 160, and " 200pt" reads as 200. An FPScale that is empty or a word reads as 0,
// while inf, nan and 1e99 give 1.0. A long number keeps only its leading characters, so
// 123456789012 reads as 123456789.
TEST(FrameSettingsFile, ValuesAsRead) {
    // One line of [Main] and the three values expected from it; the values a line does not set
    // keep their defaults of 4, 160 and 1.0.
    struct Case {
        const char* line;
        int format, fontSize;
        float scale;
    } cases[] = {
        {"Format=7", 4, 160, 1.0f},          {"Format=3", 3, 160, 1.0f},        {"Format=0", 4, 160, 1.0f},
        {"Format=-2", 4, 160, 1.0f},         {"Format=two", 4, 160, 1.0f},      {"Format=1", 1, 160, 1.0f},
        {"Format=99999999999", 4, 160, 1.0f},
        {"fontsize=abc", 4, 0, 1.0f},        {"fontsize=99999999999", 4, 160, 1.0f},
        {"fontsize= 200pt", 4, 200, 1.0f},
        {"FPScale=1.5", 4, 160, 1.5f},       {"FPScale=abc", 4, 160, 0.0f},     {"FPScale=1,5", 4, 160, 1.0f},
        {"FPScale= -2.5", 4, 160, -2.5f},    {"FPScale=+3", 4, 160, 3.0f},      {"FPScale=1.23456789012", 4, 160, 1.2345678f},
        {"FPScale=123456789012", 4, 160, 123456789.0f}, {"FPScale=inf", 4, 160, 1.0f}, {"FPScale=nan", 4, 160, 1.0f},
        {"FPScale=1e99", 4, 160, 1.0f},      {"FPScale=", 4, 160, 0.0f},
    };
    Scratch s;
    for (const Case& c : cases) {
        Put(s.file, std::string("[Main]\r\n") + c.line + "\r\n");
        const StoredFrameSettings r = ReadFrameSettings(s.file);
        EXPECT_EQ(r.format, c.format) << c.line;
        EXPECT_EQ(r.fontSize, c.fontSize) << c.line;
        // Compared within a few units in the last place, so 1.2345678 matches the float read from
        // the longer number without needing every digit.
        EXPECT_FLOAT_EQ(r.edit.scale, c.scale) << c.line;
    }
}

// Values of 300 characters: content and TjmFile read as "Not found" rather than as a cut path,
// while fontname is cut to kMaxFaceLength characters.
TEST(FrameSettingsFile, OverLongValues) {
    Scratch s;
    const std::string longName(300, 'a');
    Put(s.file, "[Main]\r\ncontent=\"classic\\" + longName + "\"\r\nfontname=\"" + longName + "\"\r\nTjmFile=\"people\\" +
                    longName + ".tjm\"\r\n");
    const StoredFrameSettings r = ReadFrameSettings(s.file);
    EXPECT_EQ(r.content, "Not found");
    EXPECT_EQ(r.tjmFile, "Not found");
    EXPECT_EQ(r.fontName, std::string(kMaxFaceLength, 'a'));
}

// A write to a file that does not exist starts from the template, and its keys keep their place.
// Paths are quoted and relative to their album with backslashes. The template's quoted image,
// fontname and link values come out bare. The four edit values, which the template lacks, are
// appended with two decimals.
TEST(FrameSettingsFile, NewFileStartsFromTheTemplateAndKeepsItsOrder) {
    Scratch s;
    ASSERT_EQ(WriteFrameSettings(s.file, SomeSettings("/p"), Folders("/p")), 0);
    EXPECT_EQ(Get(s.file),
              "[Main]\r\nFrameName=\"f2\"\r\nTjmFile=\"people\\b.tjm\"\r\nTpsFile=\"hello\\b.tps\"\r\n"
              "content=\"classic\\f2.cnt\"\r\nimage=.jpg\r\nrgn=\"classic\\f2.rgn\"\r\nmask=\"classic\\f2_m.jpg\"\r\n"
              "QVAutoPlay=0\r\nQVLoop=1\r\nfontname=Arial\r\nfontsize=160\r\nfontstyle=0\r\nbackground=0\r\n"
              "foreground=65536\r\ntransparent=1\r\nlink=\r\nFormat=2\r\nFPTransX=12.50\r\nFPTransY=-3.25\r\n"
              "FPRotate=90.00\r\nFPScale=1.50\r\n");
    // A second write replaces the values in place.
    FrameSettings again = SomeSettings("/p");
    // Only the scale changes. FPScale=2.00 must follow FPRotate directly and 1.50 must be gone, so
    // the key was rewritten where it stood, not added a second time.
    again.edit.scale = 2.0f;
    ASSERT_EQ(WriteFrameSettings(s.file, again, Folders("/p")), 0);
    EXPECT_NE(Get(s.file).find("FPRotate=90.00\r\nFPScale=2.00\r\n"), std::string::npos);
    EXPECT_EQ(Get(s.file).find("1.50"), std::string::npos);
}

// A path without a folder, or one whose name holds a line break or another control character
// (which would add keys of its own to the file), is refused before anything is written.
TEST(FrameSettingsFile, PathWithoutFolderOrWithControlCharactersRefusesBeforeAnyWrite) {
    // Each case puts one bad value into one path field through a member pointer and expects the
    // error code for that kind of field; a region path shares the layout's code.
    struct Case {
        std::string FrameSettings::*path;
        std::string value;
        int message;
    } cases[] = {
        {&FrameSettings::layoutPath, "loose.file", kLayoutNameError},
        {&FrameSettings::modelPath, "loose.file", kModelNameError},
        {&FrameSettings::scriptPath, "loose.file", kScriptNameError},
        {&FrameSettings::modelPath, "/p/tjm/a\r\nQVLoop=1\r\nx.tjm", kModelNameError},
        {&FrameSettings::scriptPath, "/p/tps/tab\there.tps", kScriptNameError},
        {&FrameSettings::regionPath, "/p/frame/a\nb.rgn", kLayoutNameError},
        {&FrameSettings::layoutPath, "/p/frame/a\x7f.cnt", kLayoutNameError},
    };
    for (const Case& c : cases) {
        Scratch s;
        const std::string before = "[Main]\r\nFrameName=\"old\"\r\nQVLoop=0\r\n";
        Put(s.file, before);
        FrameSettings bad = SomeSettings("/p");
        bad.*c.path = c.value;
        EXPECT_EQ(WriteFrameSettings(s.file, bad, Folders("/p")), c.message);
        // The file must be unchanged byte for byte, which shows the check runs before any key is
        // written.
        EXPECT_EQ(Get(s.file), before) << c.message;
    }
    // The first path without a folder is the one named.
    Scratch s;
    // Both modelPath and scriptPath lack a folder, and the model's error is the one returned; the
    // target file is never created.
    FrameSettings bad = SomeSettings("/p");
    bad.scriptPath = bad.modelPath = "x";
    EXPECT_EQ(WriteFrameSettings(s.file, bad, Folders("/p")), kModelNameError);
    EXPECT_FALSE(cardtest::Exists(s.file));
}

// A target inside folders that do not exist makes the write answer kWriteError and fill the
// optional reason string.
TEST(FrameSettingsFile, UnwritableFolderAnswersTheWriteError) {
    Scratch s;
    std::string why;
    EXPECT_EQ(WriteFrameSettings(s.dir.file("no/such/DefaultFrameTemp.ini"), SomeSettings("/p"), Folders("/p"), &why), kWriteError);
    EXPECT_FALSE(why.empty());
}

// Under a locale whose decimal mark is a comma, the file must still hold points and read back the
// same values; the test is skipped where no such locale can be set.
TEST(FrameSettingsFile, FractionsRoundTripUnderACommaLocale) {
    Scratch s;
    if (!frametest::UseCommaLocale(s.dir.path())) GTEST_SKIP() << "no comma-decimal locale on this system";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 1.5);
    EXPECT_STREQ(probe, "1,50");  // the locale is in force
    ASSERT_EQ(WriteFrameSettings(s.file, SomeSettings("/p"), Folders("/p")), 0);
    const std::string text = Get(s.file);
    const StoredFrameSettings r = ReadFrameSettings(s.file);
    // The C locale is restored before the checks, so a failed expectation cannot leave the comma
    // locale in force for later tests; text and r were both taken while it was still set.
    std::setlocale(LC_ALL, "C");
    EXPECT_NE(text.find("FPScale=1.50\r\n"), std::string::npos);
    EXPECT_NE(text.find("FPTransY=-3.25\r\n"), std::string::npos);
    EXPECT_FLOAT_EQ(r.edit.scale, 1.5f);
    EXPECT_FLOAT_EQ(r.edit.translateX, 12.5f);
    EXPECT_FLOAT_EQ(r.edit.translateY, -3.25f);
    EXPECT_FLOAT_EQ(r.edit.rotate, 90.0f);
}

// Fields of defaultfont are split at "||" in the order face, size, style, background, foreground,
// transparent. Missing fields keep 180, 0, 0, 65536 and 1, and with no line at all the face is
// "Arial". Unparsable or overflowing numbers read as 0, as "big", "x" and 99999999999 show. A
// seventh field is ignored.
TEST(FrameInfoFile, DefaultFontFields) {
    struct Case {
        const char* line;  // the defaultfont line, or none
        const char* face;
        int size, style, background, foreground, transparent;
    } cases[] = {
        {"defaultfont=\"Courier||240||1||255||0||0\"", "Courier", 240, 1, 255, 0, 0},
        {"defaultfont=\"Times||200||2\"", "Times", 200, 2, 0, 65536, 1},
        {"defaultfont=\"Times\"", "Times", 180, 0, 0, 65536, 1},
        {"", "Arial", 180, 0, 0, 65536, 1},
        {"defaultfont=\"Times||big||x||1||2||3\"", "Times", 0, 0, 1, 2, 3},
        {"defaultfont=\"Times||99999999999||0||0||0||0\"", "Times", 0, 0, 0, 0, 0},
        {"defaultfont=\"A||1||2||3||4||5||6\"", "A", 1, 2, 3, 4, 5},
    };
    Scratch s;
    const std::string ini = s.dir.file("f1.ini");
    for (const Case& c : cases) {
        Put(ini, std::string("[FrameInfo]\r\nName=\"f1\"\r\n") + c.line + "\r\n");
        FrameInfo f;
        // A [FrameInfo] file reads successfully even when it has no defaultfont line.
        ASSERT_TRUE(GetFrameInfo(ini, f)) << c.line;
        EXPECT_EQ(f.face, c.face) << c.line;
        EXPECT_EQ(f.size, c.size) << c.line;
        EXPECT_EQ(f.style, c.style) << c.line;
        EXPECT_EQ(f.background, c.background) << c.line;
        EXPECT_EQ(f.foreground, c.foreground) << c.line;
        EXPECT_EQ(f.transparent, c.transparent) << c.line;
    }
}

// A missing file, an empty path and a folder all give false and leave the FrameInfo as it was, so
// name stays "kept". Section and key names match in any case, and values may be quoted or bare.
// Missing keys take defaults: "Not found" for the thumbnail, ".jpg" for the image, and empty for
// mask and link.
TEST(FrameInfoFile, KeysDefaultsAndMissingFile) {
    Scratch s;
    const std::string ini = s.dir.file("f1.ini");
    FrameInfo f;
    f.name = "kept";
    EXPECT_FALSE(GetFrameInfo(ini, f));
    EXPECT_FALSE(GetFrameInfo("", f));
    EXPECT_FALSE(GetFrameInfo(s.dir.path(), f));  // a folder is no ini
    EXPECT_EQ(f.name, "kept");
    Put(ini, "[frameinfo]\r\nNAME=\"Gold\"\r\nCONTENT=\"f1.cnt\"\r\nRGN=f1.rgn\r\nFace=\"" + std::string(40, 'z') + "\"\r\n");
    ASSERT_TRUE(GetFrameInfo(ini, f));
    EXPECT_EQ(f.name, "Gold");
    EXPECT_EQ(f.content, "f1.cnt");
    EXPECT_EQ(f.region, "f1.rgn");
    EXPECT_EQ(f.thumbnail, "Not found");
    EXPECT_EQ(f.image, ".jpg");
    EXPECT_EQ(f.mask, "");
    EXPECT_EQ(f.link, "");
    // A face longer than kMaxFaceLength is cut to that length.
    Put(ini, "[FrameInfo]\r\ndefaultfont=\"" + std::string(40, 'z') + "||12\"\r\n");
    ASSERT_TRUE(GetFrameInfo(ini, f));
    EXPECT_EQ(f.face, std::string(kMaxFaceLength, 'z'));
}

// Every settings key of the map stands in a new file's template, in the map's order (the
// edit values, which the template lacks, come last).
TEST(FrameSettingsFile, MapKeysFollowTheTemplate) {
    // Walks the map in order and remembers where the previous key was found. Each key not starting
    // with "FP" must appear in the template after that position, and each key starting with "FP"
    // must be absent. Entries without a settingsKey are skipped.
    const std::string t = FrameSettingsTemplate();
    size_t at = 0;
    for (const FrameSettingPlace& p : kFrameSettingPlaces) {
        if (!p.settingsKey) continue;
        // The leading CRLF and trailing "=" match only a whole key at the start of a line, never a
        // key inside another key or a value.
        const std::string line = "\r\n" + std::string(p.settingsKey) + "=";
        const size_t found = t.find(line);
        if (std::string_view(p.settingsKey).starts_with("FP")) {
            EXPECT_EQ(found, std::string::npos) << p.settingsKey;
            continue;
        }
        ASSERT_NE(found, std::string::npos) << p.settingsKey;
        // at starts at 0, and no key can be found there because each one follows "[Main]".
        EXPECT_GT(found, at) << p.settingsKey;
        at = found;
    }
}
