/*
 * Tests four things through tables of inputs and expected results: the locale-to-code-page rules,
 * the font charset of a code page, the UTF-8-or-Windows-1252 reading of legacy text, and the
 * braced GUID text form.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/text/CodePage.h"
#include "platform/text/GuidText.h"
#include "platform/text/LegacyText.h"

using namespace platform::text;

namespace {

TEST(CodePage, FromLocaleNames) {
    struct Case {
        const char* locale;
        unsigned codePage;
    };
    // By these expectations, matching ignores case and accepts '-' for '_'. It ignores any codeset
    // or modifier suffix and falls back from a region to its language. Anything unknown or empty
    // gets 1252.
    for (const Case& c : {Case{"ja_JP.UTF-8", 932}, Case{"ja", 932}, Case{"zh_CN.GB2312", 936}, Case{"zh", 936},
                          Case{"zh_SG", 936}, Case{"ko_KR.UTF-8", 949}, Case{"zh_TW.Big5", 950}, Case{"zh_HK.UTF-8", 950},
                          Case{"ru_RU.KOI8-R", 1251}, Case{"ru_UA@euro", 1251}, Case{"de_DE.UTF-8", 1252},
                          Case{"en_US", 1252}, Case{"C", 1252}, Case{"POSIX", 1252}, Case{"", 1252},
                          Case{"JA_jp", 932}, Case{"zh-tw", 950}})
        EXPECT_EQ(CodePageForLocale(c.locale), c.codePage) << c.locale;
}

TEST(CodePage, LocaleOrderAndTheTestSetting) {
    // The three variables are saved here and restored at the end; a failed EXPECT does not return
    // early, so the restoring still runs.
    std::optional<std::string> saved[3];
    const char* names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(names[i])) saved[i] = v;
    setenv("LANG", "ru_RU.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    // With only LANG set, LANG decides; each variable set after it takes over, which gives the
    // order LC_ALL, then LC_CTYPE, then LANG.
    EXPECT_EQ(AnsiCodePage(), 1251u);
    setenv("LC_CTYPE", "ko_KR.UTF-8", 1);
    EXPECT_EQ(AnsiCodePage(), 949u);
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(AnsiCodePage(), 932u);
    // A nonzero SetAnsiCodePage overrides the environment, and 0 clears the override.
    SetAnsiCodePage(950);
    EXPECT_EQ(AnsiCodePage(), 950u);
    SetAnsiCodePage(0);
    EXPECT_EQ(AnsiCodePage(), 932u);
    for (int i = 0; i < 3; ++i) {
        if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
        else unsetenv(names[i]);
    }
}

TEST(CodePage, FontCharsets) {
    struct Case {
        unsigned codePage;
        unsigned charset;
    };
    // 437 is expected to get charset 0, as 1252 does.
    for (const Case& c : {Case{932, 128}, Case{936, 134}, Case{949, 129}, Case{950, 136}, Case{1250, 238},
                          Case{1251, 204}, Case{1252, 0}, Case{1253, 161}, Case{1254, 162}, Case{1255, 177},
                          Case{1256, 178}, Case{1257, 186}, Case{437, 0}})
        EXPECT_EQ(CharsetForCodePage(c.codePage), c.charset) << c.codePage;
}

TEST(LegacyText, Utf8KeptElseWindows1252) {
    struct Case {
        std::string in, out;
        bool utf8;
    };
    // Each case gives the IsValidUtf8 verdict and the LegacyToUtf8 result; in the invalid cases
    // every byte, valid runs included, is read again as Windows-1252.
    for (const Case& c : {
             Case{"plain.tjm", "plain.tjm", true},
             Case{"Gr\xC3\xBC\xC3\x9F" "e.tps", "Gr\xC3\xBC\xC3\x9F" "e.tps", true},       // UTF-8 kept
             Case{"Gr\xFC\xDF" "e.tps", "Gr\xC3\xBC\xC3\x9F" "e.tps", false},              // 1252 decoded
             Case{"\x80 \x9F \x81", "\xE2\x82\xAC \xC5\xB8 \xC2\x81", false},             // euro, Y diaeresis, gap
             Case{"caf\xC3", "caf\xC3\x83", false},                                         // cut-off sequence
             Case{"\xC0\xAF", "\xC3\x80\xC2\xAF", false},                                   // overlong slash
             Case{"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", false},                   // surrogate
             Case{"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC", false},   // past U+10FFFF
             Case{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},                            // four bytes
         }) {
        EXPECT_EQ(IsValidUtf8(c.in), c.utf8) << c.in;
        EXPECT_EQ(LegacyToUtf8(c.in), c.out) << c.in;
    }
}

}  // namespace

namespace {

TEST(GuidText, ReadsTheBracedFormOnly) {
    struct Case {
        const char* text;
        bool ok;
    };
    for (const Case& c : {Case{"{00112233-4455-6677-8899-aabbccddeeff}", true},
                          Case{"{00112233-4455-6677-8899-AABBCCDDEEFF}", true},
                          Case{"{00112233-4455-6677-8899-AABBCCDDEEF}", false},
                          Case{"{001122334-455-6677-8899-AABBCCDDEEFF}", false},
                          Case{"(00112233-4455-6677-8899-AABBCCDDEEFF)", false},
                          Case{"{00112233-4455-6677-8899-AABBCCDDEEFG}", false}, Case{"", false}}) {
        GuidDigits d{};
        // ASSERT ends the test on a wrong verdict, so digits are never compared after one.
        ASSERT_EQ(ReadGuidText(c.text, d), c.ok) << c.text;
        if (!c.ok) continue;
        // The digit pairs of the test text run 00, 11, 22 up to FF, so byte i is i × 0x11.
        for (size_t i = 0; i < 16; ++i) EXPECT_EQ(d[i], uint8_t(i * 0x11)) << c.text;
        // Lowercase input comes back in uppercase.
        EXPECT_EQ(GuidTextOf(d), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
    }
}

}  // namespace
