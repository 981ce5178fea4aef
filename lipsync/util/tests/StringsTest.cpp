/*
 * Tests the string helpers, both stack kinds, array size limits, time formatting, dictionary field
 * parsing and the fatal report path, checking each failure by the exact message FatalText catches.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "lipsync/util/Arrays.h"
#include "lipsync/util/Dictionary.h"
#include "lipsync/util/Fatal.h"
#include "lipsync/util/Stack.h"
#include "lipsync/util/Strings.h"
#include "lipsync/util/tests/FatalText.h"
#include "platform/diag/Diagnostics.h"

using namespace lipsync;

namespace {
// SphiIndex reads the fixed name array as a string up to its NUL; the other member is not read by
// the code under test.
struct Phone {
    char name[8];
    int other[6];
};
// Index 0 is "aa", 1 is "b" and 2 is "sil", the indices expected below.
const Phone kPhones[] = {{"aa", {}}, {"b", {}}, {"sil", {}}};
}  // namespace

TEST(Strings, SplitAndJoin) {
    EXPECT_EQ(Ssplit(" a\tbc \n"), (std::vector<std::string>{"a", "bc"}));
    EXPECT_TRUE(Ssplit(" \t\n").empty());
    EXPECT_TRUE(Ssplit("").empty());
    EXPECT_EQ(Ssplit("x\ry"), (std::vector<std::string>{"x\ry"}));  // a carriage return is no separator
    EXPECT_EQ(SstrAdd("a", std::string("bc"), "", "d"), "abcd");
}

TEST(Strings, ListAndPhoneIndex) {
    std::vector<std::string> list = {"x", "y", "x"};
    // With "x" listed twice, the first match wins.
    EXPECT_EQ(SlistIndex("x", list), 0);
    EXPECT_EQ(SlistIndex("y", list), 1);
    // An empty list is fatal for any name.
    EXPECT_EQ(FatalText([] { SlistIndex("q", std::vector<std::string>{}); }), "SlistIndex: Can't find entry for q\n");
    EXPECT_EQ(SphiIndex<Phone>("sil", kPhones), 2);
    EXPECT_EQ(FatalText([] { SphiIndex<Phone>("zz", kPhones); }), "SphiIndex: Illegal phone: zz\n");
}

TEST(Strings, Stacks) {
    SStack<int32_t> ints;
    ints.Push(1);
    ints.Push(2);
    EXPECT_EQ(ints.Pop(), 2);
    EXPECT_EQ(ints.Pop(), 1);
    // Popping after both values are gone is fatal, and the message names the integer stack.
    EXPECT_EQ(FatalText([&] { ints.Pop(); }), "Sipop: Stack empty\n");
    SStack<const char*> pointers;
    EXPECT_EQ(FatalText([&] { pointers.Pop(); }), "Sppop: Stack empty\n");
}

TEST(Strings, Arrays) {
    SArray2d<int32_t> a(3, 4);
    a[2][3] = 7;
    EXPECT_EQ(a[0][0], 0);
    EXPECT_EQ(a[2][3], 7);
    EXPECT_EQ(Sarray1d<double>(0).size(), 0u);
    // A negative count is fatal, and the report starts with the count and the element size, 4 for
    // int32_t.
    EXPECT_EQ(FatalText([] { Sarray1d<int32_t>(-1); }).rfind("Sarray1d(-1, 4): ", 0), 0u);
    // A 65536 × 65536 array of doubles is refused, and the report starts with both dimensions and
    // the element size 8.
    EXPECT_EQ(FatalText([] { SArray2d<double>(65536, 65536); }).rfind("Sarray2d(65536, 65536, 8): ", 0), 0u);
}

TEST(Strings, Strtime) {
    EXPECT_EQ(Sstrtime("%Y").size(), 4u);
    EXPECT_FALSE(Sstrtime(nullptr).empty());
    // Sixteen four-digit years make 64 characters, one more than the 63 that fit.
    EXPECT_EQ(FatalText([] { Sstrtime("%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y"); }),
              "Sstrtime: internal error: MAXSTRTIMELEN too small\n");
}

TEST(Dictionary, SuffixOf) {
    struct Case {
        const char* field;
        size_t at;
    } cases[] = {{"READ(2)", 4},
                 {"READ()", 4},
                 {"READ(0.5)", 4},
                 {"(2)", std::string_view::npos},
                 {"x)", std::string_view::npos},
                 {"READ", std::string_view::npos},
                 {"READ(a)", std::string_view::npos},
                 {")", std::string_view::npos}};
    // The suffix position is that of a final "(" holding a number or nothing after a nonempty
    // head; a leading "(", no "(" at all, or a non-number inside gives npos.
    for (const Case& c : cases) EXPECT_EQ(SsuffixOf(c.field), c.at) << c.field;
}

TEST(Dictionary, CompareAndParse) {
    // The "(2)" suffix is left out when comparing the head word, so "READ(2)" equals "READ".
    EXPECT_EQ(SdctCompare("READ(2) r eh d", "READ"), 0);
    EXPECT_EQ(SdctCompare("READ r eh d", "REAC"), 1);
    EXPECT_EQ(SdctCompare("A x", "B"), -1);
    EXPECT_EQ(SdctCompare("\xC3 x", "z"), 1);  // unsigned bytes
    // A null field compares after any key.
    EXPECT_EQ(SdctCompare(nullptr, "A"), 1);
    PronunciationRecord r = SdctParse<Phone>("WORD(0.25) b aa sil", kPhones);
    EXPECT_FLOAT_EQ(r.probability, 0.25f);
    // "b aa sil" maps to phone indices 1, 0 and 2 through kPhones; without a suffix the
    // probability is 1.
    EXPECT_EQ(r.phones, (std::vector<uint16_t>{1, 0, 2}));
    EXPECT_FLOAT_EQ(SdctParse<Phone>("WORD aa", kPhones).probability, 1.0f);
    EXPECT_EQ(FatalText([] { SdctParse<Phone>("WORD aa q", kPhones); }), "SphiIndex: Illegal phone: q\n");
}

TEST(Fatal, MessagesGoToDiagnosticsAndAreCut) {
    // Capture collects the texts that Sfatal sends to diagnostics while it lives.
    platform::diag::Capture capture;
    EXPECT_EQ(FatalText([] { Sfatal("value %d\n", 42); }), "value 42\n");
    EXPECT_EQ(capture.texts(), (std::vector<std::string>{"value 42\n"}));
    std::string big(3000, 'x');
    // A 3000-character message is cut to 1023 characters.
    EXPECT_EQ(FatalText([&] { Sfatal("%s", big.c_str()); }).size(), 1023u);
    errno = ENOENT;
    // SfatalSys appends a colon, a space and the text for errno, with no line feed.
    EXPECT_EQ(FatalText([] { SfatalSys("open(%s)", "f"); }), "open(f): No such file or directory");
}
