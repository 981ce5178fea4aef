/*
 * Unit tests for the transcript layer: cleaning input text into upper-case words, the sorted
 * lexicon with its cursor walks, reading and writing scrambled lines, the text-model lookup, the
 * pronunciation table and the word-grammar builder. Tests that need files build them with
 * ScrambledFolder, and fatal paths are checked by comparing FatalText's captured message with the
 * exact expected report.
 */
#include <gtest/gtest.h>

#include "lipsync/decoder/Grammar.h"
#include "lipsync/frontend/PhoneSet.h"
#include "lipsync/transcript/TextModel.h"
#include "lipsync/transcript/tests/TranscriptFixture.h"
#include "lipsync/util/tests/FatalText.h"

using namespace lipsync;

namespace {

struct CleaningCase {
    const char* text;
    const char* wordText;
    std::vector<std::string> lexicon;
};

TEST(Transcript, Cleaning) {
    // The cases show the cleaning rules. Letters are upper-cased and an apostrophe inside a word
    // stays. Digits, non-ASCII bytes, '#', '@' and '\r' vanish, while ',', ';', '.', '!', a lone
    // apostrophe and whitespace each become one blank. For example, "12, 34; ..." keeps only its
    // seven punctuation and space characters, each as a blank, and so has no words. The lexicon is
    // sorted, holds each word once, and is unsettled ("0 -").
    const CleaningCase cases[] = {
        {"hello, world!", "HELLO  WORLD ", {"HELLO 0 -", "WORLD 0 -"}},
        {"zoo apple", "ZOO APPLE", {"APPLE 0 -", "ZOO 0 -"}},
        {"don't 42 go ' now", "DON'T  GO   NOW", {"DON'T 0 -", "GO 0 -", "NOW 0 -"}},
        {"one\ttwo\nthree\r\nfour", "ONE TWO THREE FOUR", {"FOUR 0 -", "ONE 0 -", "THREE 0 -", "TWO 0 -"}},
        {"the cat and the dog", "THE CAT AND THE DOG", {"AND 0 -", "CAT 0 -", "DOG 0 -", "THE 0 -"}},
        {"caf\xc3\xa9 #x@y", "CAF XY", {"CAF 0 -", "XY 0 -"}},
        {"12, 34; ...", "       ", {}},
    };
    for (const CleaningCase& c : cases) {
        Transcript t(c.text);
        EXPECT_EQ(t.WordText(), c.wordText) << c.text;
        EXPECT_EQ(Lexicon(t), c.lexicon) << c.text;
        EXPECT_EQ(t.InputText(), c.text);
    }
    EXPECT_TRUE(Transcript(nullptr).IsEmpty());
    EXPECT_TRUE(Transcript("").IsEmpty());
    // WordCount counts distinct words, so the repeated THE counts once and the result is 2.
    EXPECT_EQ(Transcript("the cat the").WordCount(), 2);
}

TEST(Transcript, EntriesAndWalking) {
    Transcript t("b a c");
    // AddEntry keeps entries sorted by word and then by pronunciation, and drops an exact
    // duplicate. The unsettled "A 0 -" entry from the text stays beside the new ones.
    t.AddEntry("A", 1, std::string("ey"));
    t.AddEntry("A", 1, std::string("ax"));
    t.AddEntry("A", 1, std::string("ax"));  // exact duplicate
    EXPECT_EQ(Lexicon(t), (std::vector<std::string>{"A 0 -", "A 1 ax", "A 1 ey", "B 0 -", "C 0 -"}));
    // EntryCount counts all five entries, WordCount the three distinct words, and PronouncedCount
    // only the two entries that have a pronunciation.
    EXPECT_EQ(t.EntryCount(), 5);
    EXPECT_EQ(t.WordCount(), 3);
    EXPECT_EQ(t.PronouncedCount(), 2);
    // The unsettled walk skips settled entries that have a pronunciation.
    std::vector<std::string> unsettled;
    // A appears once here, through its unpronounced entry; the two settled A entries are skipped.
    for (LexiconEntry* e = t.FirstUnsettled(); e; e = t.NextUnsettled()) unsettled.push_back(e->word);
    EXPECT_EQ(unsettled, (std::vector<std::string>{"A", "B", "C"}));
    // Setting a pronunciation: stored when the entry has none, a further entry when different.
    t.First();
    t.Next();
    t.Next();
    t.Next();
    ASSERT_EQ(t.Current()->word, "B");
    // The first call fills B's empty entry and settles it. The repeat changes nothing. "b ey"
    // differs, so it becomes a further entry while the cursor stays on "b iy".
    t.SetPronunciation("b iy");
    t.SetPronunciation("b iy");
    t.SetPronunciation("b ey");
    EXPECT_EQ(t.Current()->pronunciation, "b iy");
    EXPECT_EQ(Lexicon(t), (std::vector<std::string>{"A 0 -", "A 1 ax", "A 1 ey", "B 1 b ey", "B 1 b iy", "C 0 -"}));
    // C still has no pronunciation.
    EXPECT_TRUE(t.SomeLackPronunciation());
    // Appending keeps call order and repeats.
    Transcript phones;
    // Unlike AddEntry, AppendEntry neither sorts nor removes repeats.
    phones.AppendEntry("THE", 1, "dh ax");
    phones.AppendEntry("CAT", 1, "k ae t");
    phones.AppendEntry("THE", 1, "dh ax");
    EXPECT_EQ(Lexicon(phones), (std::vector<std::string>{"THE 1 dh ax", "CAT 1 k ae t", "THE 1 dh ax"}));
}

TEST(ScrambledFile, Lines) {
    ScrambledFolder f;
    // ReadScrambledLine returns every line as stored: "# comment" and the empty line included, and
    // "first" with its '\r'. ReadScrambledEntryLine skips the "##" line. The last line is returned
    // without a newline, and then the end of the file gives nullopt.
    std::string path = f.write("lines.dat", "# comment\n\nfirst\r\n##\nsecond\nlast");
    auto file = Sfopen(path, "rb");
    EXPECT_EQ(ReadScrambledLine(*file), "# comment");
    EXPECT_EQ(ReadScrambledLine(*file), "");
    EXPECT_EQ(ReadScrambledLine(*file), "first\r");
    EXPECT_EQ(ReadScrambledEntryLine(*file), "second");
    EXPECT_EQ(ReadScrambledLine(*file), "last");
    EXPECT_EQ(ReadScrambledLine(*file), std::nullopt);
    Sfclose(std::move(file));
    // Written bytes are scrambled and read back.
    auto out = Sfopen(f.dir.file("w.dat"), "wb");
    // The return value is the number of bytes written. On disk each byte is XORed with
    // kScrambleKey, and the folder's read undoes this.
    EXPECT_EQ(WriteScrambledString(*out, "a b\n"), 4);
    Sfclose(std::move(out));
    std::vector<uint8_t> raw;
    platform::io::ReadFileBytes(f.dir.file("w.dat"), raw);
    EXPECT_EQ(raw, (std::vector<uint8_t>{'a' ^ kScrambleKey, ' ' ^ kScrambleKey, 'b' ^ kScrambleKey, '\n' ^ kScrambleKey}));
    EXPECT_EQ(f.read("w.dat"), "a b\n");
}

// The standard phone records let the test map the table's phone indices back to names.
std::vector<PhoneRecord> Phones() {
    TPhoneSet set;
    set.LoadStandard();
    return set.Records();
}

TEST(TextModel, LookupAndTable) {
    ScrambledFolder f;
    // The model is in word order, may carry "(n)" alternative suffixes, and separates the word
    // from its phones with spaces or a tab.
    std::string model = f.write("DtC6dl.dat",
                                "# test model\n"
                                "ABLE      ey b ax l\n"
                                "READ      r iy d\n"
                                "READ(2)   r eh d\n"
                                "THE       dh ax\n"
                                "ZOO\tz uw\n");
    Transcript t("the read zap");
    // The result is 5 when some transcript word is left without a pronunciation and 0 when every
    // word was found. Both READ lines become settled entries, sorted by pronunciation.
    EXPECT_EQ(ReadTextModel(model, t), 5);  // ZAP is not in the model
    EXPECT_EQ(Lexicon(t), (std::vector<std::string>{"READ 1 r eh d", "READ 1 r iy d", "THE 1 dh ax", "ZAP 0 -"}));
    Transcript all("zoo read");
    EXPECT_EQ(ReadTextModel(model, all), 0);
    // A model whose first word is greater than every transcript word gives nothing.
    Transcript early("aardvark");
    // The first model word, ZZZ, already sorts after AARDVARK, so nothing matches and the result
    // is again 5.
    EXPECT_EQ(ReadTextModel(f.write("late.dat", "ZZZ z\n"), early), 5);
    EXPECT_EQ(Lexicon(early), (std::vector<std::string>{"AARDVARK 0 -"}));
    // An empty model and a model with only comment lines are both fatal.
    EXPECT_EQ(FatalText([&] { ReadTextModel(f.write("empty.dat", ""), early); }), "file empty: " + f.dir.file("empty.dat") + "\n");
    EXPECT_EQ(FatalText([&] { ReadTextModel(f.write("comments.dat", "#\n# x\n"), early); }),
              "EOF while reading comments in: " + f.dir.file("comments.dat") + "\n");

    // The pronunciation table: two records for READ in lexicon order; an empty
    // pronunciation gives a record without phones.
    t.First();
    t.Next();
    t.Next();
    t.Next();
    ASSERT_EQ(t.Current()->word, "ZAP");
    // An empty pronunciation for ZAP lets the table produce a record with no phones.
    t.SetPronunciation("");
    std::vector<PhoneRecord> phones = Phones();
    // The word list must be sorted and hold no repeats. READ's records follow lexicon order ("r eh
    // d" before "r iy d"), each with probability 1.
    auto table = SreadDct(t, {"READ", "THE", "ZAP"}, phones);
    ASSERT_EQ(table.size(), 3u);
    ASSERT_EQ(table[0].size(), 2u);
    EXPECT_EQ(table[0][0].probability, 1.0f);
    EXPECT_EQ(table[0][1].probability, 1.0f);
    EXPECT_EQ(table[0][0].phones.size(), 3u);
    EXPECT_EQ(phones[table[0][0].phones[1]].name, std::string("eh"));
    EXPECT_EQ(phones[table[0][1].phones[1]].name, std::string("iy"));
    ASSERT_EQ(table[2].size(), 1u);
    EXPECT_TRUE(table[2][0].phones.empty());
    // The grammar compile reaches the same table through the dictionary source.
    EXPECT_EQ(static_cast<const DictionarySource&>(t).Lookup({"THE"}, phones)[0][0].phones.size(), 2u);

    // The fatal cases are an unsorted list, a duplicate word, a word with no entry, an empty
    // transcript and a phone name outside the set.
    EXPECT_EQ(FatalText([&] { SreadDct(t, {"THE", "READ"}, phones); }),
              "Word list is not sorted at lines 1/2:  \"THE\" > \"READ\"\n");
    EXPECT_EQ(FatalText([&] { SreadDct(t, {"THE", "THE"}, phones); }), "Duplicated entry in word list at lines 1/2: THE\n");
    EXPECT_EQ(FatalText([&] { SreadDct(t, {"MISSING"}, phones); }), "word not found in dictionary: MISSING\n");
    EXPECT_EQ(FatalText([&] { SreadDct(Transcript(""), {"A"}, phones); }), "SreadDct: no entries!\n");
    Transcript odd;
    odd.AddEntry("X", 1, std::string("qq"));
    EXPECT_EQ(FatalText([&] { SreadDct(odd, {"X"}, phones); }), "SphiIndex: Illegal phone: qq\n");
}

TEST(WordGrammars, ChainsWithPauses) {
    GrammarList list;
    // With pause probability 0.01, each word node has a <SIL> loop to itself and an arc to the
    // next node with 1 - 0.01 = 0.99. The double blank still gives two words, and the end node
    // keeps only its pause loop, with probability 1.
    BuildWordGrammars(0.01f, {"THE  CAT"}, list);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].size(), 3u);
    ASSERT_EQ(list[0][0].size(), 2u);
    EXPECT_EQ(list[0][0][0].label, "<SIL>");
    EXPECT_EQ(list[0][0][0].target, 0);
    EXPECT_EQ(list[0][0][1].label, "THE");
    EXPECT_EQ(list[0][0][1].target, 1);
    EXPECT_FLOAT_EQ(list[0][0][1].probability, 0.99f);
    EXPECT_EQ(list[0][1][1].label, "CAT");
    ASSERT_EQ(list[0][2].size(), 1u);
    EXPECT_EQ(list[0][2][0].probability, 1.0f);
    // Without pauses: one chain per text; an empty text is a lone end node.
    BuildWordGrammars(0.0f, {"dh ax", "k ae t", ""}, list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].size(), 4u);
    EXPECT_EQ(list[1][2][0].label, "t");
    EXPECT_TRUE(list[1][3].empty());
    EXPECT_EQ(list[2].size(), 1u);
    BuildWordGrammars(0.01f, {""}, list);
    EXPECT_EQ(list[0][0].size(), 1u);  // the pause loop of the end node
}

}  // namespace
