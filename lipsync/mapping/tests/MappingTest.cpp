/*
 * Tests the weight table, the built-in mapping, the registry and the ini reader. Each file test
 * writes a fresh ini into a private temporary folder. It reads that file against a registry that
 * already holds the built-in mapping as id 0. The reader takes the next process-wide id for every
 * accepted file, so the tests check only how ids relate, not their exact values.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "lipsync/ErrorType.h"
#include "lipsync/PhonemeTable.h"
#include "lipsync/ResultCodes.h"
#include "lipsync/mapping/MappingReader.h"
#include "lipsync/mapping/SpeechTargetMapping.h"
#include "platform/io/TempDir.h"

using namespace lipsync;

TEST(SpeechTargetMapping, Object) {
    SpeechTargetMapping m(4);
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(m.GetColumns(), 4);
    // Row 40 is the silence row, which the constructor sets to 1.0 on the rest column 0.
    EXPECT_EQ(m.GetWeight(40, 0), 1.0);
    EXPECT_EQ(m.GetWeight(0, 0), 0.0);
    // Row 43 is one past the last row, and column 4 is one past the last column of a 4-column
    // table.
    EXPECT_EQ(m.SetWeight(43, 0, 1.0), eetRangeFailure);
    EXPECT_EQ(m.SetWeight(0, 4, 1.0), eetRangeFailure);
    EXPECT_THROW(m.GetWeight(-1, 0), EErrorType);
    // Zero columns is below the minimum of 1, so the constructor throws before any table exists.
    EXPECT_THROW(SpeechTargetMapping(0), EErrorType);
    m.SetId(7);
    // The copy keeps the id, and the registry depends on this to find copies by id.
    SpeechTargetMapping copy = m;
    EXPECT_EQ(copy.GetId(), 7);
}

TEST(SpeechTargetMapping, Builtin) {
    SpeechTargetMapping m = BuiltinSpeechTargetMapping();
    EXPECT_EQ(m.GetColumns(), 16);
    EXPECT_EQ(m.GetId(), 0);
    // Every row has exactly one non-zero weight.
    const std::map<std::string, std::pair<int, double>> some = {
        {"SIL", {0, 1.0}},  {"IY", {1, 0.85}},  {"ER", {2, 0.85}},       {"HH", {3, 0.85}}, {"SHORTSIL", {3, 0.2}},
        {"AO", {4, 0.85}},  {"UW", {5, 0.85}},  {"Y", {6, 0.85}},        {"Z", {7, 0.85}},  {"JH", {8, 0.85}},
        {"V", {9, 0.7}},    {"DH", {10, 0.85}}, {"FLAP", {11, 0.5}},     {"T", {11, 0.85}}, {"P", {12, 0.85}},
        {"NG", {13, 0.85}}, {"R", {14, 0.85}},  {"K", {15, 0.2}},        {"G", {15, 0.2}},
    };
    // Each row must have exactly one non-zero weight among the 16 columns. The listed phonemes
    // also fix the column and the value, for example K on column 15 with 0.2.
    for (int32_t row = 0; row < kPhonemeCount; ++row) {
        int nonzero = 0;
        for (int32_t c = 0; c < 16; ++c) nonzero += m.GetWeight(row, c) != 0.0;
        EXPECT_EQ(nonzero, 1) << PhonemeIniKey(row);
        auto it = some.find(PhonemeIniKey(row));
        if (it != some.end()) {
            EXPECT_EQ(m.GetWeight(row, it->second.first), it->second.second) << it->first;
        }
    }
}

TEST(SpeechTargetMappingRegistry, AddAndSelect) {
    SpeechTargetMappingRegistry r;
    EXPECT_EQ(r.GetCurrentId(), 0);
    EXPECT_EQ(r.GetCurrent().ColumnCount(), 16);
    SpeechTargetMapping m(3);
    EXPECT_EQ(r.Add(m), eetArgumentFailure);  // id 0 is taken
    m.SetId(5);
    EXPECT_EQ(r.Add(m), 0);
    // Id 6 was never added, so the selection stays on the built-in mapping.
    EXPECT_EQ(r.Select(6), eetArgumentFailure);
    EXPECT_EQ(r.Select(5), 0);
    // The current table is now a copy of the 3-column mapping.
    EXPECT_EQ(r.GetCurrent().ColumnCount(), 3);
    EXPECT_EQ(r.SelectDefault(), 0);
    EXPECT_EQ(r.GetCurrent().ColumnCount(), 16);
}

namespace {
class MappingFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Create("lipsync-mapping-")); }
    // A mapping file: every phoneme key with value `each` unless overridden; a value of
    // "(absent)" leaves the key out.
    std::string write(const std::string& count, const std::string& each, std::map<std::string, std::string> over = {}) {
        // Each call numbers its own file, so the cases never overwrite one another.
        std::string path = dir.file("m" + std::to_string(++files) + ".ini");
        std::ofstream out(path);
        // The count line ends in \n while the phoneme lines end in \r\n, so the reader meets both
        // line endings.
        out << "; speech targets\n[PhonemeToSpeechTargetMapping]\n";
        if (count != "(absent)") out << "NumSpeechTargets=" << count << "\n";
        for (int32_t row = 0; row < kPhonemeCount; ++row) {
            std::string key = PhonemeIniKey(row);
            std::string value = over.count(key) ? over[key] : each;
            if (value != "(absent)") out << key << "=" << value << "\r\n";
        }
        return path;
    }
    int32_t read(const std::string& path) {
        // Clearing result first means that a mapping left over from an earlier read cannot pass
        // for this one.
        result.reset();
        return ReadSpeechTargetMapping(&result, &id, path.c_str(), registry);
    }
    platform::io::PrivateTempDir dir;
    int files = 0;
    // It is built fresh for each test, so it starts with only the built-in mapping, which is
    // selected.
    SpeechTargetMappingRegistry registry;
    std::unique_ptr<SpeechTargetMapping> result;
    int32_t id = -1;
};
}  // namespace

TEST_F(MappingFile, ReadsWeights) {
    // A count of 3 gives 4 columns. IY's value has spaces and a tab around its weights, and these
    // are removed before parsing.
    ASSERT_EQ(read(write("3", "0,0,0", {{"IY", " 0.5 ,\t0.2 , 0 "}, {"SIL", "1,1,1"}})), 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetColumns(), 4);
    // Row 0 is IY here, and the file's weights fill columns 1..3 in order.
    EXPECT_EQ(result->GetWeight(0, 1), 0.5);
    EXPECT_EQ(result->GetWeight(0, 2), 0.2);
    EXPECT_EQ(result->GetWeight(0, 3), 0.0);
    EXPECT_EQ(result->GetWeight(40, 0), 1.0);  // column 0 is not read from the file
    EXPECT_EQ(result->GetWeight(0, 0), 0.0);
    EXPECT_EQ(result->GetId(), id);
    EXPECT_EQ(registry.GetCurrentId(), id);
    // The read also selected the new mapping, so the registry's current table holds the file's
    // weights.
    EXPECT_EQ(registry.GetCurrent().GetWeight(0, 1), 0.5);
}

TEST_F(MappingFile, Cases) {
    struct Case {
        const char* what;
        std::string count;
        std::string each;
        std::map<std::string, std::string> over;
        int32_t rc;
    } cases[] = {
        {"two numbers for IY", "3", "0,0,0", {{"IY", "0.5,0.2"}}, kMurmexInvalidConfigFile},
        {"four numbers", "3", "0,0,0", {{"IY", "0.5,0.2,0,9"}}, 0},
        {"empty token", "3", "0,0,0", {{"IY", "0.5,,0.2"}}, kMurmexInvalidConfigFile},
        {"leading comma", "3", ",1,2,3", {}, 0},
        {"count 0", "0", "0", {}, kMurmexInvalidConfigFile},
        {"count as a word", "two", "0,0", {}, kMurmexInvalidConfigFile},
        {"count 2 and a letter", "2x", "0,0", {}, 0},
        {"count with blanks", " 2 ", "0,0", {}, 0},
        {"negative count", "-2", "0,0", {}, kMurmexInvalidConfigFile},
        {"no count", "(absent)", "0,0", {}, kMurmexInvalidConfigFile},
        {"count too large for any value", "600", "0", {}, kMurmexInvalidConfigFile},
        {"no FLAP", "2", "0,0", {{"FLAP", "(absent)"}}, kMurmexInvalidConfigFile},
        {"empty FLAP", "2", "0,0", {{"FLAP", ""}}, kMurmexInvalidConfigFile},
        {"not a number", "2", "0,0", {{"M", "0,x"}}, kMurmexInvalidConfigFile},
        {"number with a tail", "2", "0,0", {{"M", "0,0.5abc"}}, 0},
        {"NaN", "2", "0,0", {{"M", "nan,0"}}, kMurmexInvalidConfigFile},
        {"infinity", "2", "0,0", {{"M", "0,inf"}}, kMurmexInvalidConfigFile},
        {"overflow", "2", "0,0", {{"M", "0,1e999"}}, kMurmexInvalidConfigFile},
        {"signs and exponents", "2", "0,0", {{"M", "+0.5,-1e-1"}}, 0},
    };
    // Each case writes its own file. The reader ignores weights beyond the count, accepts a
    // leading comma and rejects an empty token in the middle. It takes the number at the front of
    // "2x" and "0.5abc" but refuses NaN, infinity and overflow. A count of 600 is above the
    // 513-column limit.
    for (const Case& c : cases) EXPECT_EQ(read(write(c.count, c.each, c.over)), c.rc) << c.what;
    // A missing file counts as an invalid config file, not as an internal error.
    EXPECT_EQ(read(dir.file("missing.ini")), kMurmexInvalidConfigFile);
    // Any one null argument on its own gives the internal error code.
    EXPECT_EQ(ReadSpeechTargetMapping(nullptr, &id, "x", registry), kMurmexInternalError);
    EXPECT_EQ(ReadSpeechTargetMapping(&result, nullptr, "x", registry), kMurmexInternalError);
    EXPECT_EQ(ReadSpeechTargetMapping(&result, &id, nullptr, registry), kMurmexInternalError);
}

TEST_F(MappingFile, ParsedValues) {
    // Rows 24 and 32 are M and B. "0x1p-2" is hexadecimal 1 times 2^-2, which is 0.25, and
    // "0.5abc" keeps its numeric prefix 0.5.
    ASSERT_EQ(read(write("2", "0,0", {{"M", "+0.5,-1e-1"}, {"B", "0x1p-2,0.5abc"}})), 0);
    EXPECT_EQ(result->GetWeight(24, 1), 0.5);
    EXPECT_EQ(result->GetWeight(24, 2), -0.1);
    EXPECT_EQ(result->GetWeight(32, 1), 0.25);
    EXPECT_EQ(result->GetWeight(32, 2), 0.5);
}

// The counter is process-wide, so only a lower bound for the first id and a step of 1 are checked.
TEST_F(MappingFile, EveryReadTakesTheNextId) {
    std::string path = write("2", "0,0");
    ASSERT_EQ(read(path), 0);
    const int32_t first = id;
    EXPECT_GE(first, 1);
    ASSERT_EQ(read(path), 0);
    EXPECT_EQ(id, first + 1);
    // The list holds the built-in mapping plus one new copy for each of the two reads of the same
    // file.
    EXPECT_EQ(registry.GetMappings().size(), 3u);
    EXPECT_EQ(registry.SelectDefault(), 0);
    EXPECT_EQ(registry.GetCurrentId(), 0);
    // A rejected file changes nothing.
    EXPECT_EQ(read(write("2", "0")), kMurmexInvalidConfigFile);
    EXPECT_EQ(registry.GetMappings().size(), 3u);
    EXPECT_EQ(registry.GetCurrentId(), 0);
}
