#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <fcntl.h>
#include <vector>
#include <sys/stat.h>

#include <ctime>

#include "platform/io/FileFlusher.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/io/TempName.h"

using namespace platform::io;

static std::string readAll(const std::string& p) {
    std::vector<uint8_t> b;
    EXPECT_TRUE(ReadFileBytes(p, b));
    return std::string(b.begin(), b.end());
}

TEST(TempDir, PrivateAndRemoved) {
    std::string path;
    {
        PrivateTempDir d;
        ASSERT_TRUE(d.Create("qvtest-"));
        path = d.path();
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        std::string data = "x";
        ASSERT_TRUE(WriteFileAtomically(d.file("f"), {reinterpret_cast<const uint8_t*>(data.data()), 1}));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AtomicFile, ReplacesOnlyWhenComplete) {
    PrivateTempDir d;
    ASSERT_TRUE(d.Create("qvtest-"));
    std::string target = d.file("out.bin");
    std::string v1 = "first version";
    ASSERT_TRUE(WriteFileAtomically(target, {reinterpret_cast<const uint8_t*>(v1.data()), v1.size()}));
    {
        AtomicFileWriter w;
        ASSERT_TRUE(w.Open(target));
        w.Write("half", 4);
        // dropped without Commit
    }
    EXPECT_EQ(readAll(target), v1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), 1);  // no temp left behind
    AtomicFileWriter w;
    ASSERT_TRUE(w.Open(target));
    w.Write("second", 6);
    ASSERT_TRUE(w.Commit());
    EXPECT_EQ(readAll(target), "second");
}

// Every name a folder takes can be written whole: the temporary name beside it is cut short
// where it would pass the longest name, and a cut never splits a character.
TEST(AtomicFile, NamesUpToTheLongestAreWritten) {
    PrivateTempDir d;
    ASSERT_TRUE(d.Create("qvtest-"));
    const std::string text = "whole";
    for (const size_t length : {5u, 244u, 245u, 246u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string target = d.file(std::string(length - 4, 'n') + ".tps");
        ASSERT_TRUE(WriteFileAtomically(target, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
        EXPECT_EQ(readAll(target), text);
        ASSERT_TRUE(WriteFileAtomically(target, {reinterpret_cast<const uint8_t*>(text.data()), 2}));
        EXPECT_EQ(readAll(target), "wh");
        std::filesystem::remove(target);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), 0);  // no temporary left behind
    const struct {
        std::string name, before, after, made;
    } cases[] = {
        {"f.wav", ".", ".", "/d/.f.wav.XXXXXX"},
        {std::string(255, 'a'), "", ".tmp", "/d/" + std::string(245, 'a') + ".tmpXXXXXX"},
        // a two-byte character across the cut goes whole
        {std::string(244, 'a') + "\xC3\xA9" + std::string(9, 'b'), "", ".tmp", "/d/" + std::string(244, 'a') + ".tmpXXXXXX"},
        {std::string(243, 'a') + "\xC3\xA9" + std::string(10, 'b'), "", ".tmp", "/d/" + std::string(243, 'a') + "\xC3\xA9.tmpXXXXXX"},
    };
    for (const auto& c : cases) EXPECT_EQ(TempTemplateBeside("/d/" + c.name, c.before, c.after), c.made) << c.name;
}

// A header patched at the end (its sizes known only then): the bytes written at the offset
// change, the rest and the write position stay.
TEST(AtomicFile, WriteAtPatchesWhatWasWritten) {
    PrivateTempDir d;
    ASSERT_TRUE(d.Create("qvtest-"));
    const std::string target = d.file("out.bin");
    AtomicFileWriter w(false);
    ASSERT_TRUE(w.Open(target));
    ASSERT_TRUE(w.Write("size=0000;", 10));
    ASSERT_TRUE(w.Write("body", 4));
    ASSERT_TRUE(w.WriteAt(5, "0004", 4));
    ASSERT_TRUE(w.Write("!", 1));
    ASSERT_TRUE(w.Commit());
    EXPECT_EQ(readAll(target), "size=0004;body!");
}

// Files a writer killed before its rename left: the first write into the folder removes
// those unchanged for a day, and nothing else.
TEST(AtomicFile, FirstWriteInAFolderSweepsStaleTemporaryFiles) {
    PrivateTempDir d;
    ASSERT_TRUE(d.Create("qvtest-"));
    const time_t twoDaysAgo = ::time(nullptr) - 2 * 24 * 60 * 60;
    struct Case {
        const char* name;
        bool old, kept;
    } cases[] = {
        {"a.tps.tmpAbC123", true, false},
        {"f0001.bmp.tmp000000", true, false},
        {"b.wav.tmpQwErTy", false, true},   // may still be written
        {"a.tps.tmp12345", true, true},      // not six characters
        {"a.tps.tmp12-456", true, true},     // not what the writer makes
        {".tmpAbC123", true, true},          // no name before it
        {"user.tmp.txt", true, true},
        {"a.tps", true, true},
    };
    for (const Case& c : cases) {
        const std::string path = d.file(c.name);
        ASSERT_TRUE(WriteFileAtomically(path, {reinterpret_cast<const uint8_t*>(c.name), 1}));
        if (c.old) {
            struct timespec times[2] = {{twoDaysAgo, 0}, {twoDaysAgo, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
    }
    // A folder of the pattern is not a file of ours.
    ASSERT_EQ(::mkdir(d.file("c.ini.tmpFolder").c_str(), 0700), 0);
    PrivateTempDir other;  // a folder this process has not written in yet
    ASSERT_TRUE(other.Create("qvtest-"));
    for (const Case& c : cases) std::filesystem::rename(d.file(c.name), other.file(c.name));
    std::filesystem::rename(d.file("c.ini.tmpFolder"), other.file("c.ini.tmpFolder"));
    ASSERT_TRUE(WriteFileAtomically(other.file("new.cnt"), {reinterpret_cast<const uint8_t*>("x"), 1}));
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(other.file(c.name)), c.kept) << c.name;
    EXPECT_TRUE(std::filesystem::exists(other.file("c.ini.tmpFolder")));
    EXPECT_TRUE(std::filesystem::exists(other.file("new.cnt")));
}

TEST(AtomicFile, FailsInMissingFolderAndReadReportsMissingFile) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically("/nonexistent-folder-qv/x.bin", {}, &error));
    EXPECT_NE(error.find("/nonexistent-folder-qv/x.bin"), std::string::npos);
    std::vector<uint8_t> b;
    EXPECT_FALSE(ReadFileBytes("/nonexistent-folder-qv/x.bin", b, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(SameFile, TellsLinksApart) {
    PrivateTempDir d;
    ASSERT_TRUE(d.Create("qvtest-"));
    ASSERT_TRUE(WriteFileAtomically(d.file("a"), {}));
    ASSERT_TRUE(WriteFileAtomically(d.file("b"), {}));
    std::filesystem::create_symlink(d.file("a"), d.file("l"));
    EXPECT_TRUE(SameFile(d.file("a"), d.file("l")));
    EXPECT_TRUE(SameFile(d.file("a"), d.path() + "/./a"));
    EXPECT_FALSE(SameFile(d.file("a"), d.file("b")));
    EXPECT_FALSE(SameFile(d.file("a"), d.file("missing")));
}

// Files written without a flush are flushed together with their folders, at once or on the
// flusher's thread as they are added; a name that is not there fails with the name in the
// reason.
TEST(SyncWrittenFiles, FlushesTheGivenFilesOrNamesTheOneThatFails) {
    PrivateTempDir d;
    ASSERT_TRUE(d.Create("qvtest-"));
    ASSERT_TRUE(std::filesystem::create_directory(d.file("sub")));
    const std::vector<uint8_t> bytes{1, 2, 3};
    for (const char* name : {"a", "b", "sub/c"}) ASSERT_TRUE(WriteFileReplacing(d.file(name), bytes));
    // More files than are flushed in one group, the last one missing.
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i) many.push_back(d.file("sub/m" + std::to_string(i)));
    for (int i = 0; i < 299; ++i) ASSERT_TRUE(WriteFileReplacing(many[size_t(i)], bytes));
    struct Case {
        std::vector<std::string> paths;
        const char* failing;  // null when the flush succeeds
    };
    for (const Case& c : {Case{{}, nullptr}, Case{{d.file("a"), d.file("sub/c"), d.file("b")}, nullptr},
                          Case{{d.file("a"), d.file("missing")}, "missing"},
                          Case{std::vector<std::string>(many.begin(), many.end() - 1), nullptr},
                          Case{many, "sub/m299"}}) {
        for (const bool background : {false, true}) {
            std::string error;
            bool ok = false;
            if (background) {
                FileFlusher flusher;
                for (const std::string& path : c.paths) flusher.Add(path);
                ok = flusher.Finish(&error);
            } else {
                ok = SyncWrittenFiles(c.paths, &error);
            }
            EXPECT_EQ(ok, c.failing == nullptr) << error << (background ? " (flusher)" : "");
            if (c.failing) {
                EXPECT_NE(error.find(d.file(c.failing)), std::string::npos) << error;
            }
        }
    }
    EXPECT_EQ(readAll(d.file("sub/c")), std::string("\1\2\3"));
}
