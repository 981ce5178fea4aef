/*
 * Tests how synthesiser phone names become the engine's 41 phones: the fixed engine set, the
 * built-in flite names, and PhoneTable. PhoneTable is loaded from the committed espeak-ng table
 * under the source tree and looked up with optional language codes, and is also loaded from inline
 * tables that must fail on bad rows.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "tools/lipsync-corpus/PhoneMap.h"

namespace corpus {
namespace {

// QV_SOURCE_DIR names the source tree; without it the path is taken three levels up from the
// working directory.
std::string SourceDir() {
    const char* dir = std::getenv("QV_SOURCE_DIR");
    return dir ? dir : "../../..";
}

// Exactly 41 phones, with sil among them and the pause name pau absent.
TEST(PhoneMap, EngineSetHasTheFortyOnePhones) {
    EXPECT_EQ(EnginePhones().size(), 41u);
    for (const char* p : {"sil", "aa", "zh", "ng", "oy", "ax"}) EXPECT_TRUE(EnginePhones().count(p)) << p;
    EXPECT_FALSE(EnginePhones().count("pau"));
}

TEST(PhoneMap, FliteNames) {
    EXPECT_EQ(FlitePhone("pau"), "sil");
    EXPECT_EQ(FlitePhone("aa"), "aa");
    EXPECT_EQ(FlitePhone("zh"), "zh");
    EXPECT_EQ(FlitePhone("ax"), "ax");
    EXPECT_EQ(FlitePhone("aa1"), "");  // stress is a feature in flite, never part of the name
    EXPECT_EQ(FlitePhone("xx"), "");
}

// Lookup drops stress marks (' , %) and a trailing 2. When the whole mnemonic has no row, it falls
// back to the first character. It gives sil for unknown or empty input.
TEST(PhoneMap, CommittedEspeakTableAndLookupRules) {
    PhoneTable map;
    std::string error;
    ASSERT_TRUE(map.LoadFile(SourceDir() + "/data/phones/espeak-to-phone.tsv", &error)) << error;
    EXPECT_GT(map.size(), 90u);
    struct Case {
        const char* mnemonic;
        std::vector<std::string> phones;
    } cases[] = {
        {"_", {"sil"}},          {"_:", {"sil"}},        {"h", {"hh"}},      {"oU", {"ow"}},
        {"A@", {"aa", "r"}},     {"aI@", {"ay", "ax"}},  {"'aI", {"ay"}},    {",eI", {"ey"}},  // stress stripped
        {"i:", {"iy"}},          {"3:", {"er"}},         {"%I", {"ih"}},     {"tS", {"ch"}},
        {";", {"y"}},            {"aI2", {"ay"}},        {"t2", {"t"}},      {"dZ", {"jh"}},
        {"zQ", {"z"}},           // first character
        {"Q", {"sil"}},          {"", {"sil"}},          // unknown
    };
    for (const Case& c : cases) EXPECT_EQ(map.Lookup(c.mnemonic), c.phones) << c.mnemonic;
    // Other languages' voices: their own rows first, English mnemonics unchanged by them.
    struct LanguageCase {
        const char* mnemonic;
        const char* language;
        std::vector<std::string> phones;
    } languageCases[] = {
        {"a:", "cs", {"aa"}},      {"'a", "fr", {"aa"}},   {"n^", "cs", {"n", "y"}},  {"R", "cs", {"r"}},
        {"'?E", "da", {"eh"}},     {"?", "da", {"sil"}},   {"Wy", "nl", {"oy"}},      {"x", "cs", {"hh"}},
        {"Q", "nl", {"ao"}},
    };
    for (const LanguageCase& c : languageCases)
        EXPECT_EQ(map.Lookup(c.mnemonic, c.language), c.phones) << c.language << " " << c.mnemonic;
    // The language rows above leave a lookup without a language unchanged: a still gives ae, and Q
    // gives sil without nl but ao with it.
    EXPECT_EQ(map.Lookup("a"), std::vector<std::string>{"ae"});
}

TEST(PhoneMap, MalformedTablesAreRejected) {
    PhoneTable map;
    std::string error;
    EXPECT_TRUE(map.Load("# comment\n_\tsil\nA@\taa r\n", &error)) << error;
    EXPECT_EQ(map.size(), 2u);
    for (const char* bad : {"a\tq\n", "a\n", "a\t\n", "\taa\n", "a\taa pau\n"}) {
        EXPECT_FALSE(map.Load(bad, &error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
}

}  // namespace
}  // namespace corpus
