#include <gtest/gtest.h>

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
    if (lines.size() >= 2 && lines[0].rfind("# created on ", 0) == 0 && lines[1] == "# pronAlign_simple")
        lines.erase(lines.begin(), lines.begin() + 2);
    else
        ADD_FAILURE() << "header missing";
    return lines;
}

TEST(LetterStrings, RunsAndContexts) {
    EXPECT_EQ(SplitLetterStrings("BOOK"), (std::vector<std::string>{"B", "OO", "K"}));
    EXPECT_EQ(SplitLetterStrings("AAA'S"), (std::vector<std::string>{"AAA", "'", "S"}));
    EXPECT_TRUE(SplitLetterStrings("").empty());
    EXPECT_EQ(BuildLetterContext({10, 11, 12}, 0), (std::vector<int32_t>{10, -1, 11, 12, -1}));
    EXPECT_EQ(BuildLetterContext({10, 11, 12}, 1), (std::vector<int32_t>{11, 10, 12, -1, -1}));
    EXPECT_EQ(BuildLetterContext({10, 11, 12}, 2), (std::vector<int32_t>{12, 11, -1, 10, -1}));
    EXPECT_EQ(BuildLetterContext({7}, 0), (std::vector<int32_t>{7, -1, -1}));
}

TEST(LetterContext, MostFrequentAndTies) {
    struct Case {
        std::vector<int32_t> observations;
        int32_t expected;  // absolute value of the answer
    };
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
    EXPECT_EQ(LookupLetterContext(tree, tree.root, two, 2, 3, 1), 1);
    EXPECT_EQ(LookupLetterContext(tree, tree.root, three, 2, 3, 1), -1);  // tie below: own level, counts 2, 2, 1
    EXPECT_EQ(LookupLetterContext(tree, tree.root, four, 2, 3, 1), -1);   // unknown context
    const int32_t none[] = {9};
    EXPECT_EQ(LookupLetterContext(tree, tree.root, none, 1, 3, 1), -3);
}

TEST(SortTextModel, NormalisesAndSorts) {
    ScrambledFolder f;
    std::string in = f.write("in.dat", "WORD  a   b\n#comment\n\n   \nALONE\nWORD  a   b\nABC x\n# c\n");
    EXPECT_EQ(SortTextModel(in, f.dir.file("out.dat")), 0);
    EXPECT_EQ(f.read("out.dat"), "ABC                     x\nALONE\nWORD                    a b\n");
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
    ASSERT_EQ(BuildLetterPhoneDictionary(model, dictionary), 0);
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
    EXPECT_EQ(Lexicon(t), (std::vector<std::string>{"ABE 1 ax b "}));
    EXPECT_EQ(FatalText([&] { PredictPronunciations(f.write("bad.dat", "ABC\t\t\tax | b\n"), t); }),
              "found 3 letter strings and 2 phone strings in:\nABC\t\t\tax | b\n");
    EXPECT_EQ(FatalText([&] { PredictPronunciations(f.write("e.dat", ""), t); }), "file empty: " + f.dir.file("e.dat") + "\n");
    EXPECT_EQ(FatalText([&] { PredictPronunciations(f.write("c.dat", "#\n"), t); }),
              "EOF while reading comments in: " + f.dir.file("c.dat") + "\n");
    EXPECT_EQ(FatalText([&] { PredictPronunciations("", t); }), "Must specify -dct\n");
}

}  // namespace
