/*
 * Tests SFile streams and the line readers on files in a private temporary folder: line endings,
 * comment lines, list reading, gzip writing and reading in process, replacing a written file only
 * at close, fatal reports, the retried open of a missing file, and temporary file names.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "lipsync/util/SFile.h"
#include "lipsync/util/tests/FatalText.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

using namespace lipsync;

namespace {
// Each test gets its own folder; write stores the bytes unchanged, and lines reads them back
// through Sreadln until it reports the end.
class Lines : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Create("lipsync-lines-")); }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = dir.file(name);
        // The temporary ofstream is flushed and closed at the end of this statement, before any
        // Sfopen reads the file.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::vector<std::string> lines(const std::string& bytes) {
        auto f = Sfopen(write("in.txt", bytes), "r");
        std::vector<std::string> out;
        while (auto l = Sreadln(*f)) out.push_back(*l);
        Sfclose(std::move(f));
        return out;
    }
    platform::io::PrivateTempDir dir;
};
}  // namespace

TEST_F(Lines, SreadlnEndsAtLineFeedNulAndEnd) {
    // The carriage return stays in the line, and the final line feed adds no empty line after it.
    EXPECT_EQ(lines("abc\r\n"), (std::vector<std::string>{"abc\r"}));
    EXPECT_EQ(lines(std::string("a\0b", 3)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(lines(""), (std::vector<std::string>{}));
    // Empty lines between feeds are kept, and a last line without a feed is still returned.
    EXPECT_EQ(lines("\n\nx"), (std::vector<std::string>{"", "", "x"}));
    std::string longLine(5000, 'q');
    // A 5000-character line, far under kMaxLineLength, must come back whole and leave the next
    // line intact.
    EXPECT_EQ(lines(longLine + "\nz\n"), (std::vector<std::string>{longLine, "z"}));
}

TEST(SisComment, Cases) {
    struct Case {
        const char* line;
        bool comment;
    } cases[] = {{"#a", false}, {"# a", true}, {"#", true}, {"##", true}, {"#\t", true}, {"#\n", true},
                 {"a#", false}, {"", false},   {nullptr, false}};
    // "#a" is no comment because a letter follows the "#"; an empty or null line is no comment
    // either.
    for (const Case& c : cases) EXPECT_EQ(SisComment(c.line), c.comment) << (c.line ? c.line : "(null)");
}

TEST_F(Lines, SreadListSkipsCommentLinesAndKeepsOrder) {
    // "#x keep" is kept because a letter follows its "#"; "# header", "##" and the final "#" are
    // dropped.
    std::string path = write("list.txt", "# header\nfirst\n#x keep\n##\nsecond\n#\n");
    EXPECT_EQ(SreadListFile(path), (std::vector<std::string>{"first", "#x keep", "second"}));
    auto f = Sfopen(path, "r");
    // SreadLine skips the "# header" comment line and returns the first real line.
    EXPECT_EQ(SreadLine(*f), std::optional<std::string>("first"));
    Sfclose(std::move(f));
}

TEST_F(Lines, GzipFilesAreReadAndWrittenInProcess) {
    std::string path = dir.file("words.txt.gz");
    auto w = Sfopen(path, "w");
    // The ".gz" name together with a write mode selects in-process compression.
    EXPECT_TRUE(w->IsGzip());
    w->Printf("alpha\n# note\nbeta\n");
    EXPECT_FALSE(SfileExists(path));  // nothing in place before the stream is closed
    EXPECT_EQ(Sfclose(std::move(w)), 0);
    std::vector<uint8_t> raw;
    ASSERT_TRUE(platform::io::ReadFileBytes(path, raw));
    ASSERT_GE(raw.size(), 2u);
    // 0x1F 0x8B are the gzip magic bytes, so the file on disk is really compressed.
    EXPECT_EQ(raw[0], 0x1F);
    EXPECT_EQ(raw[1], 0x8B);
    EXPECT_EQ(SreadListFile(path), (std::vector<std::string>{"alpha", "beta"}));
    // A ".gz" name whose content is not compressed reads as it stands, as gzip -f would.
    std::string plain = write("plain.gz", "one\ntwo\n");
    EXPECT_EQ(SreadListFile(plain), (std::vector<std::string>{"one", "two"}));
    // A name with a shell meaning is only a name.
    std::string odd = dir.file("a;b $(x).gz");
    // Mode "wb" selects compression too; the file is written and read back under that exact name.
    auto w2 = Sfopen(odd, "wb");
    w2->Printf("x\n");
    Sfclose(std::move(w2));
    EXPECT_EQ(SreadListFile(odd), (std::vector<std::string>{"x"}));
}

TEST_F(Lines, WrittenFileReplacesTheOldOneOnlyWhenClosed) {
    std::string path = write("out.txt", "old\n");
    {
        // The unique_ptr is destroyed at the end of this block without passing through Sfclose.
        auto w = Sfopen(path, "w");
        w->Printf("new\n");
        // Dropped without Sfclose: the old file stays and no temporary remains.
    }
    EXPECT_EQ(SreadListFile(path), (std::vector<std::string>{"old"}));
    auto w = Sfopen(path, "w");
    w->Printf("new\n");
    Sfclose(std::move(w));
    EXPECT_EQ(SreadListFile(path), (std::vector<std::string>{"new"}));
    // Only out.txt may remain: neither write leaves a temporary file beside it.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);
}

TEST_F(Lines, FatalReports) {
    // Mode "a" is neither a read nor a write mode, so Sfopen reports that the mode did not parse.
    EXPECT_EQ(FatalText([&] { Sfopen(dir.file("x.gz"), "a"); }),
              "Sfopen(\"" + dir.file("x.gz") + "\", \"a\"):  didn't parse mode\n");
    auto f = Sfopen(write("short.bin", "abc"), "rb");
    char buf[8];
    // Two items of two bytes need four, but the file holds three, so only one whole item is read
    // and the report ends in ") == 1".
    std::string text = FatalText([&] { Sfread(buf, 2, 2, *f); });
    EXPECT_NE(text.find(", 2, 2, "), std::string::npos) << text;
    EXPECT_NE(text.find(") == 1\n"), std::string::npos) << text;
    Sfclose(std::move(f));
}

TEST_F(Lines, MissingFileIsFatalAfterThreeAttempts) {
    const std::string path = dir.file("missing.txt");
    auto begin = std::chrono::steady_clock::now();
    std::string text = FatalText([&] { Sfopen(path, "r"); });
    auto elapsed = std::chrono::steady_clock::now() - begin;
    // This report has no line feed, because it ends with the system error text.
    EXPECT_EQ(text, "Sfopen(\"" + path + "\", \"r\"): No such file or directory");
    // Timing the call shows that Sfopen waits between its attempts before the fatal report instead
    // of failing at once.
    EXPECT_GE(elapsed, std::chrono::milliseconds(2900));
    // The failed attempts leave nothing at the path.
    EXPECT_FALSE(SfileExists(path));
}

TEST(TempFile, MadeWithMkstemp) {
    // Two calls with the same prefix must give different names, each already existing as an empty
    // file.
    std::string a = SmakeTempFile("dct_tmp");
    std::string b = SmakeTempFile("dct_tmp");
    EXPECT_NE(a, b);
    EXPECT_TRUE(SfileExists(a));
    EXPECT_NE(a.find("/dct_tmp"), std::string::npos);
    // inside the process's own folder, so a killed process leaves nothing behind
    EXPECT_EQ(a.rfind(platform::io::ProcessTempPath() + "/", 0), 0u) << a;
    // The test removes both files itself.
    std::remove(a.c_str());
    std::remove(b.c_str());
}
