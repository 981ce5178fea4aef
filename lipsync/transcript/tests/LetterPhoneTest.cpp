/*
 * Checks the letter-string and context helpers, the tie rules of the letter-context tree, text
 * model sorting, dictionary building and alignment, and PredictPronunciations. On a random
 * dictionary, its output must match what the tree of every dictionary position gives. Files are
 * written through ScrambledFolder, and fatal paths are caught as message texts with FatalText.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "lipsync/transcript/LetterPhone.h"
#include "lipsync/transcript/TextModel.h"
#include "lipsync/transcript/tests/TranscriptFixture.h"
#include "lipsync/util/tests/FatalText.h"

using namespace lipsync;

namespace {

// The lines of a file after its two comment lines.
std::vector<std::string> bodyLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t e = text.find('\n', at);
        lines.push_back(text.substr(at, e - at));
        at = e + 1;
    }
    // When the two header lines are missing, a failure is recorded without stopping, and every
    // line is returned.
    if (lines.size() >= 2 && lines[0].rfind("# created on ", 0) == 0 && lines[1] == "# pronAlign_simple")
        lines.erase(lines.begin(), lines.begin() + 2);
    else
        ADD_FAILURE() << "header missing";
    return lines;
}

TEST(LetterStrings, RunsAndContexts) {
    // Equal adjacent characters form one letter string, and the apostrophe is a letter string of
    // its own.
    EXPECT_EQ(SplitLetterStrings("BOOK"), (std::vector<std::string>{"B", "OO", "K"}));
    EXPECT_EQ(SplitLetterStrings("AAA'S"), (std::vector<std::string>{"AAA", "'", "S"}));
    EXPECT_TRUE(SplitLetterStrings("").empty());
    // A position's context is itself, then its left and right neighbours alternately outward, each
    // side ending with -1. At position 0 the left side is at its edge at once, so the right side
    // runs on alone.
    EXPECT_EQ(BuildLetterContext({10, 11, 12}, 0), (std::vector<int32_t>{10, -1, 11, 12, -1}));
    EXPECT_EQ(BuildLetterContext({10, 11, 12}, 1), (std::vector<int32_t>{11, 10, 12, -1, -1}));
    EXPECT_EQ(BuildLetterContext({10, 11, 12}, 2), (std::vector<int32_t>{12, 11, -1, 10, -1}));
    // A single letter string reaches both edges at once.
    EXPECT_EQ(BuildLetterContext({7}, 0), (std::vector<int32_t>{7, -1, -1}));
}

TEST(LetterContext, MostFrequentAndTies) {
    struct Case {
        std::vector<int32_t> observations;
        int32_t expected;  // absolute value of the answer
    };
    // Only absolute values are checked, since the sign merely tells a tie from a unique answer.
    const Case cases[] = {
        {{0, 0, 0, 1, 2, 2, 2}, 2},  // counts 3, 1, 3: the last of the tied
        {{0, 1, 1, 1, 2, 2}, 1},     // counts 1, 3, 2
        {{2}, 2},                    // one observation answers itself
        {{1, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        LetterContextTree tree;
        for (int32_t g : c.observations) AddLetterContext({5}, g, tree);
        int32_t key = 5;
        // With a one-element key, the answer comes from that letter string's own level alone.
        int32_t r = LookupLetterContext(tree, tree.root, &key, 1, 3, 1);
        EXPECT_EQ(r < 0 ? -r : r, c.expected);
    }
    // A deeper level with a unique answer decides; a tie there falls back.
    LetterContextTree tree;
    AddLetterContext({5, 1}, 0, tree);
    AddLetterContext({5, 1}, 0, tree);
    AddLetterContext({5, 2}, 1, tree);
    AddLetterContext({5, 3}, 1, tree);
    AddLetterContext({5, 3}, 2, tree);
    const int32_t two[] = {5, 2}, three[] = {5, 3}, four[] = {5, 4};
    // Second element 2 was seen only with phone 1, a unique answer at that level.
    EXPECT_EQ(LookupLetterContext(tree, tree.root, two, 2, 3, 1), 1);
    EXPECT_EQ(LookupLetterContext(tree, tree.root, three, 2, 3, 1), -1);  // tie below: own level, counts 2, 2, 1
    EXPECT_EQ(LookupLetterContext(tree, tree.root, four, 2, 3, 1), -1);   // unknown context
    const int32_t none[] = {9};
    // A letter string never added gives minus the phone count passed (3), the same -G the
    // predictor gives.
    EXPECT_EQ(LookupLetterContext(tree, tree.root, none, 1, 3, 1), -3);
}

TEST(SortTextModel, NormalisesAndSorts) {
    ScrambledFolder f;
    // The input mixes comment lines, blank and blank-only lines, repeated whitespace and a
    // duplicate line.
    std::string in = f.write("in.dat", "WORD  a   b\n#comment\n\n   \nALONE\nWORD  a   b\nABC x\n# c\n");
    EXPECT_EQ(SortTextModel(in, f.dir.file("out.dat")), 0);
    // Comments and blank lines are gone, the duplicate is merged, the word is padded to a fixed
    // column, phones are joined by single spaces, a word without phones stays alone, and lines are
    // in byte order.
    EXPECT_EQ(f.read("out.dat"), "ABC                     x\nALONE\nWORD                    a b\n");
    // -1 when the input can't be read or the output can't be created.
    EXPECT_EQ(SortTextModel(f.dir.file("missing.dat"), f.dir.file("out2.dat")), -1);
    EXPECT_EQ(SortTextModel(in, f.dir.file("no/such/folder/out.dat")), -1);
}

// Ten words whose letters map to phones in the obvious way (the C of CK is silent).
const char* kTenWords =
    "BOOK b uh k\n"
    "BOOKS b uh k s\n"
    "COOK k uh k\n"
    "LOOK l uh k\n"
    "TOOK t uh k\n"
    "BACK b ae k\n"
    "TACK t ae k\n"
    "SEE s iy\n"
    "TEE t iy\n"
    "BEE b iy\n";

TEST(LetterPhoneDictionary, TenWordFixture) {
    ScrambledFolder f;
    std::string model = f.write("DtC6dl.dat", kTenWords);
    std::string dictionary = f.dir.file("DtC6dal.dat");
    // 0 on success; a missing text model gives 1 (checked below).
    ASSERT_EQ(BuildLetterPhoneDictionary(model, dictionary), 0);
    // Each line holds the word, three tabs and one phone string per letter string, separated by
    // "|"; BACK and TACK carry an empty string for the silent C.
    EXPECT_EQ(bodyLines(f.read("DtC6dal.dat")), (std::vector<std::string>{
                                                     "BACK\t\t\tb | ae | | k",
                                                     "BEE\t\t\tb | iy",
                                                     "BOOK\t\t\tb | uh | k",
                                                     "BOOKS\t\t\tb | uh | k | s",
                                                     "COOK\t\t\tk | uh | k",
                                                     "LOOK\t\t\tl | uh | k",
                                                     "SEE\t\t\ts | iy",
                                                     "TACK\t\t\tt | ae | | k",
                                                     "TEE\t\t\tt | iy",
                                                     "TOOK\t\t\tt | uh | k",
                                                 }));
    // Words the dictionary lacks: learned letter strings and contexts.
    Transcript t("lee seek tool booook xyz");
    ASSERT_EQ(PredictPronunciations(dictionary, t), 0);
    EXPECT_EQ(Lexicon(t), (std::vector<std::string>{"BOOOOK 1 b uh k", "LEE 1 l iy", "SEEK 1 s iy k", "TOOL 1 t uh l",
                                                    "XYZ 1 "}));
    EXPECT_EQ(BuildLetterPhoneDictionary(f.dir.file("missing.dat"), f.dir.file("other.dat")), 1);
}

TEST(LetterPhoneDictionary, TabsAndSuffixes) {
    ScrambledFolder f;
    std::string sorted = f.write("sorted.dat",
                                 "A                       ax\n"
                                 "ABCDEFGHIJKLMNO         ax\n"
                                 "ABCDEFGHIJKLMNOP        ax\n"
                                 "WORD(2)                 w er d\n");
    ASSERT_EQ(pronAlign_simple(sorted, f.dir.file("out.dat")), 0);
    std::vector<std::string> lines = bodyLines(f.read("out.dat"));
    ASSERT_EQ(lines.size(), 4u);
    // The tab count shrinks as the word grows: three after A, two after 15 characters, one after
    // 16. The (2) suffix stays part of the word.
    EXPECT_EQ(lines[0], "A\t\t\tax");
    EXPECT_EQ(lines[1].substr(15, 3), "\t\t|");
    EXPECT_EQ(lines[2].substr(16, 2), "\t|");
    EXPECT_EQ(lines[3].substr(0, 10), "WORD(2)\t\t\t");
    EXPECT_EQ(FatalText([&] { pronAlign_simple(f.write("empty.dat", ""), f.dir.file("x.dat")); }),
              "file empty: " + f.dir.file("empty.dat") + "\n");
}

TEST(PredictPronunciations, DictionaryLines) {
    ScrambledFolder f;
    // A last field "|" gives the last letter string an empty phone string.
    std::string dictionary = f.write("dal.dat", "# c\n#\nAB\t\t\tax | b\nBE\t\t\tb | \nBA\t\t\tb | ax\n");
    Transcript t("abe");
    ASSERT_EQ(PredictPronunciations(dictionary, t), 0);
    // A gets ax and B gets b from AB, and E gets the empty phone string from BE; the space after b
    // remains because B is not the last kept letter string.
    EXPECT_EQ(Lexicon(t), (std::vector<std::string>{"ABE 1 ax b "}));
    // ABC has three letter strings but only two phone strings.
    EXPECT_EQ(FatalText([&] { PredictPronunciations(f.write("bad.dat", "ABC\t\t\tax | b\n"), t); }),
              "found 3 letter strings and 2 phone strings in:\nABC\t\t\tax | b\n");
    EXPECT_EQ(FatalText([&] { PredictPronunciations(f.write("e.dat", ""), t); }), "file empty: " + f.dir.file("e.dat") + "\n");
    // A file of only comment lines ends while its comments are being skipped.
    EXPECT_EQ(FatalText([&] { PredictPronunciations(f.write("c.dat", "#\n"), t); }),
              "EOF while reading comments in: " + f.dir.file("c.dat") + "\n");
    EXPECT_EQ(FatalText([&] { PredictPronunciations("", t); }), "Must specify -dct\n");
}

}  // namespace

TEST(PredictPronunciations, SameAsTheTreeOfEveryPosition) {
    // A random dictionary over a few letters, and random words: the indexed prediction gives
    // what the letter-context tree of every dictionary position gives.
    std::mt19937 random(7);
    const std::string alphabet = "ABCEO";
    const std::vector<std::string> phoneChoices = {"", "ax", "b", "k s", "iy", "ow", "ch"};
    auto randomWord = [&](size_t longest) {
        std::string w;
        const size_t n = 1 + random() % longest;
        for (size_t i = 0; i < n; ++i) w += alphabet[random() % alphabet.size()];
        return w;
    };
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> entries;  // letter and phone strings
    std::string text;
    for (int i = 0; i < 400; ++i) {
        std::string word = randomWord(7);
        std::vector<std::string> strings = SplitLetterStrings(word), phones;
        text += word + "\t\t\t";
        for (size_t s = 0; s < strings.size(); ++s) {
            // Letter strings at positions 0, 3, 6 take one of the first three choices, which
            // include the empty, silent one, so silent strings and repeated phone strings are
            // common.
            phones.push_back(phoneChoices[random() % (s % 3 == 0 ? 3 : phoneChoices.size())]);
            text += (s ? " | " : "") + phones.back();
        }
        text += "\n";
        entries.emplace_back(strings, phones);
    }
    ScrambledFolder f;
    // The leading comment line is skipped by the reader.
    const std::string dictionary = f.write("dal.dat", "# random\n" + text);

    // The tree of every position, with the letter and phone strings numbered in byte order.
    std::vector<std::string> letterNames, phoneNames;
    for (const auto& [strings, phones] : entries) {
        letterNames.insert(letterNames.end(), strings.begin(), strings.end());
        phoneNames.insert(phoneNames.end(), phones.begin(), phones.end());
    }
    // Sorted and deduplicated, so ids follow byte order exactly as the predictor numbers them; the
    // tie rule picks the highest id, so both sides need the same numbering.
    for (std::vector<std::string>* names : {&letterNames, &phoneNames}) {
        std::sort(names->begin(), names->end());
        names->erase(std::unique(names->begin(), names->end()), names->end());
    }
    auto index = [](const std::vector<std::string>& names, const std::string& s) {
        auto it = std::lower_bound(names.begin(), names.end(), s);
        return it != names.end() && *it == s ? int32_t(it - names.begin()) : -1;
    };
    LetterContextTree tree;
    for (const auto& [strings, phones] : entries) {
        std::vector<int32_t> letters;
        for (const std::string& s : strings) letters.push_back(index(letterNames, s));
        for (size_t i = 0; i < letters.size(); ++i)
            AddLetterContext(BuildLetterContext(letters, int32_t(i)), index(phoneNames, phones[i]), tree);
    }
    const int32_t G = int32_t(phoneNames.size());
    // Mirrors Predict: the longest known tail per letter string, unknown strings dropped, silent
    // ones skipped, and spaces between positions.
    auto expectedOf = [&](const std::string& word) {
        std::vector<int32_t> kept;
        for (const std::string& l : SplitLetterStrings(word))
            for (size_t skip = 0; skip < l.size(); ++skip)
                if (int32_t k = index(letterNames, l.substr(skip)); k >= 0) {
                    kept.push_back(k);
                    break;
                }
        std::string out;
        for (size_t i = 0; i < kept.size(); ++i) {
            std::vector<int32_t> seq = BuildLetterContext(kept, int32_t(i));
            int32_t r = LookupLetterContext(tree, tree.root, seq.data(), int32_t(seq.size()), G, 1);
            size_t g = size_t(r < 0 ? -r : r);
            std::string p = g < phoneNames.size() ? phoneNames[g] : "";
            if (p.empty()) continue;
            out += p;
            if (i + 1 < kept.size()) out += ' ';
        }
        return out;
    };
    int differing = 0;
    for (int i = 0; i < 300; ++i) {
        // X is outside the alphabet, so the XX run has no known tail and is dropped.
        std::string word = randomWord(9) + (i % 5 == 0 ? "XX" : "");  // some with unknown letters
        Transcript t(word.c_str());
        ASSERT_EQ(PredictPronunciations(dictionary, t), 0);
        ASSERT_EQ(t.Entries().size(), 1u);
        // "-" stands for a missing pronunciation; no expected text can equal it, since no phone
        // choice is "-".
        const std::string got = t.Entries().front().pronunciation.value_or("-");
        if (got != expectedOf(word)) ++differing;
        EXPECT_EQ(got, expectedOf(word)) << word;
    }
    // One total of mismatches, besides each word's own failure.
    EXPECT_EQ(differing, 0);

    // A dictionary that changes is read again.
    Transcript before("cab");
    // The predictor for small.dat must be rebuilt after the file is rewritten with other phones,
    // and each transcript keeps its own result.
    ASSERT_EQ(PredictPronunciations(f.write("small.dat", "CAB\t\t\tk | ax | b\n"), before), 0);
    Transcript after("cab");
    ASSERT_EQ(PredictPronunciations(f.write("small.dat", "CAB\t\t\tch | ow | b\n"), after), 0);
    EXPECT_EQ(Lexicon(before), (std::vector<std::string>{"CAB 1 k ax b"}));
    EXPECT_EQ(Lexicon(after), (std::vector<std::string>{"CAB 1 ch ow b"}));
}
