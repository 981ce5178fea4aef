/*
 * Tests how words tagged with a language are turned into dictionary entries. SplitWords cuts a
 * text into words, and ForeignLexicon gives each (language, word) pair an upper-case word from
 * StandInWord and merges its phones into a text dictionary. MnemonicsToPhones maps eSpeak
 * mnemonics to phones through a PhoneTable, and EspeakPronouncer runs that path on real words.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "tools/lipsync-align/EspeakPronouncer.h"
#include "tools/lipsync-align/ForeignWords.h"

namespace align {
namespace {

using Phones = std::vector<std::string>;

TEST(ForeignWords, SplitAtBlanksAndTheEnginesPunctuation) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"Voda!", {"Voda"}},
        {"Zatrrraceny prrroblém, není-liž prrravda?", {"Zatrrraceny", "prrroblém", "není", "liž", "prrravda"}},
        {"Kijk... nu net!", {"Kijk", "nu", "net"}},
        {"  ", {}},
        {"3 - 4", {}},                 // no letter
        {"l'homme", {"l'homme"}},      // an apostrophe stays inside
        {"ř", {"ř"}},                  // a letter of two bytes
    };
    // Words break at blanks, hyphens and the marks ! ? , and "...". A piece with no letter, such
    // as a digit or a dash, is dropped. An apostrophe inside a word stays, and a two-byte UTF-8
    // letter counts as a letter.
    for (const Case& c : cases) EXPECT_EQ(SplitWords(c.text), c.words) << c.text;
}

TEST(ForeignWords, StandInsAreUpperCaseWordsOfTheirOwn) {
    // The index is written in base 26 after the prefix QZ, with A as zero: 25 is Z and 26 is BA.
    EXPECT_EQ(StandInWord(0), "QZA");
    EXPECT_EQ(StandInWord(25), "QZZ");
    EXPECT_EQ(StandInWord(26), "QZBA");
    ForeignLexicon lexicon;
    // Entries are keyed by language and spelling together, so nl voda gets a new word. Adding cs
    // voda again returns its old word and keeps the old phones, which leaves a size of 2.
    EXPECT_EQ(lexicon.Add("cs", "voda", {"v", "ow", "d", "aa"}), "QZA");
    EXPECT_EQ(lexicon.Add("nl", "voda", {"v", "ow", "d", "aa"}), "QZB");  // same letters, another language
    EXPECT_EQ(lexicon.Add("cs", "voda", {"b"}), "QZA");                  // known: the first phones stay
    EXPECT_EQ(lexicon.size(), 2u);
}

TEST(ForeignWords, MergeKeepsTheTextModelInByteOrder) {
    ForeignLexicon lexicon;
    lexicon.Add("cs", "voda", {"v", "ow", "d", "aa"});
    const std::string model =
        "# head comment\n# second\nQUIZ    k w ih z\nREAD    r eh d\nREAD(2)    r iy d\nZOO    z uw\n";
    // QZA goes between QUIZ and READ because U sorts before Z byte by byte. The head comments and
    // the existing lines, spacing included, stay as they were.
    EXPECT_EQ(lexicon.MergeInto(model),
              "# head comment\n# second\nQUIZ    k w ih z\nQZA v ow d aa\nREAD    r eh d\nREAD(2)    r iy d\n"
              "ZOO    z uw\n");
}

TEST(ForeignWords, MnemonicsMapThroughTheLanguagesRows) {
    corpus::PhoneTable table;
    std::string error;
    // Each row is key, tab, phones. A key such as cs:R holds for cs only, and *:a holds for every
    // language.
    ASSERT_TRUE(table.Load("_:\tsil\na\tae\n*:a\taa\ncs:R\tr zh\nR\tr\nt\tt\ne\teh\n*:e\tey\ns\ts\nE\teh\n", &error))
        << error;
    struct Case {
        const char* mnemonics;
        const char* language;
        Phones phones;
    } cases[] = {
        {"t|'e|s|t", "cs", {"t", "ey", "s", "t"}},
        {"t|'a:|R", "cs", {"t", "aa", "r", "zh"}},         // language row, length mark off
        {"t|'a:|R", "fr", {"t", "aa", "r"}},               // rows for every language, then the plain one
        {"_:|(en)t|'E|s|t(da)", "da", {"t", "eh", "s", "t"}},  // language switches and pauses left out
        {"t|'?E|s|t", "da", {"t", "eh", "s", "t"}},        // glottalisation mark off
        {"", "cs", {}},
    };
    // A language row beats a *: row, which beats the plain row: for cs, e maps to ey through *:e,
    // while for da, E has only its plain row. Stress, length and glottal marks, bracketed language
    // switches and pauses give no phone.
    for (const Case& c : cases) EXPECT_EQ(MnemonicsToPhones(c.mnemonics, c.language, table), c.phones) << c.mnemonics;
    // Voice names come out lower case with a hyphen, and nds is sent to the de voice.
    EXPECT_EQ(EspeakVoiceOf("pt_BR"), "pt-br");
    EXPECT_EQ(EspeakVoiceOf("nds"), "de");
    EXPECT_EQ(EspeakVoiceOf("cs"), "cs");
}

TEST(ForeignWords, EspeakPronouncesWordsOfOtherLanguages) {
    const char* source = std::getenv("QV_SOURCE_DIR");
    corpus::PhoneTable table;
    std::string error;
    // The phone table is read from QV_SOURCE_DIR, or from three folders up when that variable is
    // unset.
    ASSERT_TRUE(table.LoadFile(std::string(source ? source : "../../..") + "/data/phones/espeak-to-phone.tsv", &error))
        << error;
    EspeakPronouncer pronouncer(table);
    struct Case {
        const char* language;
        const char* word;
        Phones phones;
    } cases[] = {
        {"cs", "voda", {"v", "ow", "d", "aa"}},
        {"cs", "máma", {"m", "aa", "m", "aa"}},
        {"nl", "kijk", {"k", "ey", "k"}},
    };
    for (const Case& c : cases) {
        Phones phones;
        EXPECT_TRUE(pronouncer.Pronounce(c.language, c.word, phones, &error)) << error;
        EXPECT_EQ(phones, c.phones) << c.language << " " << c.word;
    }
    Phones phones;
    // A language with no voice makes Pronounce return false with an error that says "no voice".
    EXPECT_FALSE(pronouncer.Pronounce("xx-none", "voda", phones, &error));
    EXPECT_NE(error.find("no voice"), std::string::npos) << error;
}

}  // namespace
}  // namespace align
