// The text form of content files, and cntdump / cntgen round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>

#include "panel/content/ContentFileImage.h"
#include "panel/region/RgnFile.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "tools/cntgen/ContentText.h"

namespace {

using namespace panel;

// Copies exactly the first 10 characters of name, so only a 10-character literal plus its NUL fits
// the array. v varies both rectangles per record, while face and frames stay fixed.
CNTCHILDREC RawRec(const char (&name)[11], int16_t v) {
    CNTCHILDREC r{};
    std::memcpy(r.name, name, 10);
    r.resp = CntRect16{v, int16_t(v + 1), 30, 40};
    r.image = CntRect16{int16_t(-v), 2, 3, 4};
    r.faceX = -1;
    r.faceY = 7;
    r.frames = 3;
    return r;
}

// The child names cover blank fill, NUL fill, quote and backslash escapes, a byte above 0x7E,
// mixed NULs and blanks, and a name with no fill; the last record also sets the int16_t minimum.
// "_00 \0\0  \0 " ends in a blank, so only that blank is stripped and its inner NULs print as
// \x00.
ContentFileImage Sample() {
    ContentFileImage f;
    SetNameField(f.background, "bg", '\0');
    SetNameField(f.face, "face  ", ' ');
    f.records = {RawRec("BTN       ", 1),     RawRec("OK\0\0\0\0\0\0\0\0", 2), RawRec("A \"q\"\\  \0\0", 3),
                 RawRec("caf\xe9 x    ", 4),  RawRec("_00 \0\0  \0 ", 5),     RawRec("0123456789", -32768)};
    return f;
}

// The second image leaves the names empty but sets bytes in every optional header field,
// block-size and trailing. This makes every optional line print and parse. The check compares
// encoded bytes.
TEST(ContentText, PrintThenParseGivesTheSameBytes) {
    std::vector<ContentFileImage> files{Sample(), ContentFileImage{}};
    files[1].designer[0] = 0xAB;
    files[1].headerTail[7] = 1;
    files[1].blockTail[3] = 0xFF;
    files[1].blockSize = 55;
    files[1].trailing = {0, 1, 0xFE};
    for (const ContentFileImage& f : files) {
        const std::string text = cnttext::PrintContent(f);
        ContentFileImage back;
        std::string error;
        ASSERT_TRUE(cnttext::ParseContent(text, back, &error)) << error << "\n" << text;
        EXPECT_EQ(EncodeContentFile(back), EncodeContentFile(f)) << text;
    }
}

TEST(ContentText, BadTextSaysWhatAndWhere) {
    const std::string head = "background \"bg\"\nface \"f\"\n";
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {head + "button \"x\"\n", "line 3: unknown item \"button\""},
        {head + "child \"TOOLONGNAME\" resp=0,0,1,1 image=0,0,1,1 face=0,0 frames=0\n", "line 3: name \"TOOLONGNAME\""},
        {head + "child \"A\" resp=0,0,1 image=0,0,1,1 face=0,0 frames=0\n", "line 3: bad numbers for resp"},
        {head + "child \"A\" resp=0,0,1,1 image=0,0,1,1 face=0,0\n", "line 3: a child needs"},
        {head + "child \"A\" resp=0,0,1,99999 image=0,0,1,1 face=0,0 frames=0\n", "line 3: bad numbers for resp"},
        {head + "child \"A resp=0,0,1,1\n", "line 3: unterminated name"},
        {head + "child \"A\\q\" resp=0,0,1,1\n", "line 3: unknown escape"},
        {head + "child \"A\" pad=zero resp=0,0,1,1\n", "line 3: pad is blank or nul"},
        {head + "designer=00ff\n", "line 3: designer needs 36 hex digits"},
        {head + "block-size=12\n", "line 3: block-size is a number"},
        {head + "trailing=abc\n", "line 3: trailing needs hex digits"},
        {head + "colour=1\n", "line 3: unknown key \"colour\""},
        {"face \"f\"\n", "line 0: the background and the face image names are missing"},
        {"background \"bg\" extra\nface \"f\"\n", "line 1: unexpected text"},
    };
    for (const Case& c : cases) {
        ContentFileImage out;
        std::string error;
        EXPECT_FALSE(cnttext::ParseContent(c.text, out, &error)) << c.text;
        // rfind at position 0 is a prefix test: the error must begin with the expected text, line
        // number included.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

struct ToolRun {
    int status;
    std::string out, err;
};

// Runs command through the shell with standard output and error redirected to two files in dir,
// then reads them back. A file that cannot be read leaves its string empty. WEXITSTATUS takes the
// exit code out of the status std::system returns.
ToolRun Tool(const std::string& command, const platform::io::PrivateTempDir& dir) {
    const std::string outFile = dir.file("stdout"), errFile = dir.file("stderr");
    const int raw = std::system((command + " >" + outFile + " 2>" + errFile).c_str());
    std::vector<uint8_t> o, e;
    platform::io::ReadFileBytes(outFile, o);
    platform::io::ReadFileBytes(errFile, e);
    return ToolRun{WEXITSTATUS(raw), std::string(o.begin(), o.end()), std::string(e.begin(), e.end())};
}

TEST(CntTools, DumpThenCompileGivesTheSameBytes) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("cnt-tools-"));
    ContentFileImage f = Sample();
    f.records[4].name[1] = '0';  // "_00": an image child of the first record
    std::memcpy(f.records[4].name, "_00       ", 10);
    // The image is encoded and printed by cntdump, saved as in.txt and compiled by cntgen into
    // out.cnt. The result must equal the original bytes.
    const std::vector<uint8_t> bytes = EncodeContentFile(f);
    ASSERT_TRUE(platform::io::WriteFileAtomically(dir.file("in.cnt"), bytes));
    ToolRun dump = Tool(std::string(QV_CNTDUMP_PATH) + " " + dir.file("in.cnt"), dir);
    ASSERT_EQ(dump.status, 0) << dump.err;
    ASSERT_TRUE(platform::io::WriteFileAtomically(dir.file("in.txt"),
                                                  std::vector<uint8_t>(dump.out.begin(), dump.out.end())));
    ToolRun gen = Tool(std::string(QV_CNTGEN_PATH) + " " + dir.file("in.txt") + " " + dir.file("out.cnt"), dir);
    ASSERT_EQ(gen.status, 0) << gen.err;
    std::vector<uint8_t> back;
    ASSERT_TRUE(platform::io::ReadFileBytes(dir.file("out.cnt"), back));
    EXPECT_EQ(back, bytes);
}

// Every .cnt file in the skins folder goes through cntdump and cntgen and must come back byte for
// byte. t.txt and t.cnt are overwritten for each file.
TEST(CntTools, EveryShippedContentRoundTrips) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("cnt-tools-"));
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QV_SKINS_DIR)) {
        if (entry.path().extension() != ".cnt") continue;
        ++seen;
        const std::string in = entry.path().string();
        ToolRun dump = Tool(std::string(QV_CNTDUMP_PATH) + " " + in, dir);
        ASSERT_EQ(dump.status, 0) << in << ": " << dump.err;
        platform::io::WriteFileAtomically(dir.file("t.txt"), std::vector<uint8_t>(dump.out.begin(), dump.out.end()));
        ToolRun gen = Tool(std::string(QV_CNTGEN_PATH) + " " + dir.file("t.txt") + " " + dir.file("t.cnt"), dir);
        ASSERT_EQ(gen.status, 0) << in << ": " << gen.err;
        std::vector<uint8_t> a, b;
        platform::io::ReadFileBytes(in, a);
        platform::io::ReadFileBytes(dir.file("t.cnt"), b);
        EXPECT_EQ(a, b) << in;
    }
    // At least two files must have been checked, so a wrong or empty folder cannot pass without
    // checks.
    EXPECT_GE(seen, 2);
}

// The inputs are a content cut 5 bytes short, a missing file, twenty bytes of ones given as a
// region cache, no arguments, a lone child named _05, and 1025 children. Each must fail with its
// status and a one-line stderr starting with the given text.
TEST(CntTools, RefusalsAreOneLineOnStderr) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("cnt-tools-"));
    std::vector<uint8_t> cut = EncodeContentFile(Sample());
    cut.resize(cut.size() - 5);
    platform::io::WriteFileAtomically(dir.file("cut.cnt"), cut);
    const std::string bad = "background \"bg\"\nface \"f\"\nchild \"_05\" resp=0,0,1,1 image=0,0,1,1 face=0,0 frames=0\n";
    platform::io::WriteFileAtomically(dir.file("bad.txt"), std::vector<uint8_t>(bad.begin(), bad.end()));
    std::string many = "background \"bg\"\nface \"f\"\n";
    for (int i = 0; i < 1025; ++i) many += "child \"b\" resp=0,0,1,1 image=0,0,1,1 face=0,0 frames=0\n";
    platform::io::WriteFileAtomically(dir.file("many.txt"), std::vector<uint8_t>(many.begin(), many.end()));
    platform::io::WriteFileAtomically(dir.file("bad.rgn"), std::vector<uint8_t>(20, 1));
    struct Case {
        std::string command;
        int status;
        std::string message;
    } cases[] = {
        {std::string(QV_CNTDUMP_PATH) + " " + dir.file("cut.cnt"), 1, "cntdump: " + dir.file("cut.cnt") + ": child record short"},
        {std::string(QV_CNTDUMP_PATH) + " " + dir.file("none.cnt"), 1, "cntdump: "},
        {std::string(QV_CNTDUMP_PATH) + " " + dir.file("bad.rgn"), 1, "cntdump: " + dir.file("bad.rgn") + ": not a region cache"},
        {std::string(QV_CNTDUMP_PATH), 2, "cntdump: expected"},
        {std::string(QV_CNTGEN_PATH) + " " + dir.file("bad.txt") + " " + dir.file("o.cnt"), 1,
         "cntgen: " + dir.file("bad.txt") + ": the content would not load: child 0 shows the image of a child that is not there"},
        {std::string(QV_CNTGEN_PATH) + " " + dir.file("many.txt") + " " + dir.file("o.cnt"), 1,
         "cntgen: " + dir.file("many.txt") + ": the content would not load: 1025 children, more than the 1024 a panel may have\n"},
    };
    for (const Case& c : cases) {
        ToolRun r = Tool(c.command, dir);
        EXPECT_EQ(r.status, c.status) << c.command;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // Both cntgen cases are refused before writing, so no output file may exist.
    EXPECT_FALSE(std::filesystem::exists(dir.file("o.cnt")));
}

TEST(CntTools, RegionCachePrintedWithItsRectangles) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("cnt-tools-"));
    RgnFile rgn;
    // 86400 × 10^7 is one day in 100-nanosecond units; the dump is expected to show the time as
    // 1970-01-02.
    rgn.fileTime = 116444736000000000ull + 86400ull * 10000000ull;
    // The last eight values are the two rectangles the dump must list, 0,0,10,1 and 2,1,5,3; the
    // first eight are the header before them.
    const int32_t data[] = {32, 1, 2, 48, 0, 0, 10, 3, 0, 0, 10, 1, 2, 1, 5, 3};
    rgn.regionData.resize(sizeof data);
    std::memcpy(rgn.regionData.data(), data, sizeof data);
    ASSERT_TRUE(platform::io::WriteFileAtomically(dir.file("bg.rgn"), EncodeRgnFile(rgn)));
    ToolRun r = Tool(std::string(QV_CNTDUMP_PATH) + " " + dir.file("bg.rgn"), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("# 1970-01-02 00:00:00 UTC"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("count=2\nrect=0,0,10,1\nrect=2,1,5,3\n"), std::string::npos) << r.out;
}

}  // namespace
