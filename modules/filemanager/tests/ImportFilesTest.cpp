// Imports into an album category over real files: the overwrite question's answers, files
// onto themselves, read-only targets, a missing category; the copy's temporary file; the
// names of saved copies and the dialog's answer buffer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "modules/filemanager/main/FileCopy.h"
#include "modules/filemanager/main/ImportFiles.h"
#include "platform/io/TempDir.h"

using namespace filemanager;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exactly as given. The temporary stream closes at the end of the
// statement, so the file is complete before the next line runs.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Reads the whole file; a missing file gives an empty string, which the checks below then see as a
// mismatch.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using A = OverwriteAnswer;

struct TempFolder : platform::io::PrivateTempDir {
    // A failed Create is reported but does not stop the test.
    TempFolder() { EXPECT_TRUE(Create("mgrimport-")); }
};

// answers are handed to the ask callback in order. questions is the expected number of ask calls
// and failures is the expected size of out.failed.
struct ImportCase {
    const char* name;
    std::set<std::string> existing;  // of a.tjm, b.tjm, c.tjm, already in the category
    std::set<std::string> readOnly;  // of those, without write permission
    std::vector<A> answers;
    size_t questions;
    std::set<std::string> replaced;  // in the category afterwards with the new text
    bool cancelled;
    size_t failures;
};

class ImportTable : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ImportTable, CopiesAsAnswered) {
    const ImportCase& c = GetParam();
    TempFolder dir;
    const std::string source = dir.path() + "/from", category = dir.path() + "/album";
    fs::create_directories(source);
    fs::create_directories(category);
    std::vector<std::string> files;
    for (const char* n : {"a.tjm", "b.tjm", "c.tjm"}) {
        Write(source + "/" + n, std::string("new ") + n);
        files.push_back(source + "/" + n);
        if (c.existing.count(n)) Write(category + "/" + n, "old");
        // The permission is set after "old" is written, so the target exists with content but only
        // owner_read.
        if (c.readOnly.count(n)) fs::permissions(category + "/" + n, fs::perms::owner_read);
    }
    // Questions take answers from the front and get Closed once the list runs out, the same rule
    // as FakeMgrParts::AskOverwrite.
    std::deque<A> answers(c.answers.begin(), c.answers.end());
    std::vector<std::string> asked, folders;
    ImportCalls calls;
    calls.ask = [&](const std::string& name) {
        asked.push_back(name);
        if (answers.empty()) return A::Closed;
        const A a = answers.front();
        answers.pop_front();
        return a;
    };
    calls.rememberFolder = [&](const std::string& f) { folders.push_back(f); };

    // The category is passed with a trailing slash, while the remembered folders are expected to
    // equal source without one.
    const ImportOutcome out = ImportFiles(files, category + "/", calls, album::DisplayType::Models);
    EXPECT_FALSE(out.refused);
    EXPECT_EQ(out.cancelled, c.cancelled);
    EXPECT_EQ(asked.size(), c.questions);
    EXPECT_EQ(out.failed.size(), c.failures);
    for (const char* n : {"a.tjm", "b.tjm", "c.tjm"}) {
        const std::string target = category + "/" + n;
        // Each file ends one of three ways: it is replaced and holds the new text, it existed but
        // was not replaced and still reads "old", or it never reached the category.
        if (c.replaced.count(n))
            EXPECT_EQ(Read(target), std::string("new ") + n) << n;
        else if (c.existing.count(n))
            EXPECT_EQ(Read(target), "old") << n;
        else
            EXPECT_FALSE(fs::exists(target)) << n;
    }
    for (const std::string& f : folders) EXPECT_EQ(f, source);
    // No temporary file is left in the category.
    size_t entries = 0;
    // Only entries whose name starts with '.' are counted, so this catches leftover temporaries
    // only if they are dot-named.
    for (const auto& e : fs::directory_iterator(category)) entries += e.path().filename().string()[0] == '.';
    EXPECT_EQ(entries, 0u);
}

// Files go in as a, b, c. In cancel_at_second, a is copied without a question, b's question gets
// Cancel, and c is never created. In yes_all_asks_once, YesAll at b replaces c too, so only one
// question is asked. In read_only_reported, b's Yes still fails, giving one failure, and b keeps
// "old".
INSTANTIATE_TEST_SUITE_P(
    Answers, ImportTable,
    ::testing::Values(
        ImportCase{"none_exist", {}, {}, {}, 0, {"a.tjm", "b.tjm", "c.tjm"}, false, 0},
        ImportCase{"yes_all_asks_once", {"b.tjm", "c.tjm"}, {}, {A::YesAll}, 1, {"a.tjm", "b.tjm", "c.tjm"}, false, 0},
        ImportCase{"yes_asks_each", {"b.tjm", "c.tjm"}, {}, {A::Yes, A::Yes}, 2, {"a.tjm", "b.tjm", "c.tjm"}, false, 0},
        ImportCase{"cancel_at_second", {"b.tjm"}, {}, {A::Cancel}, 1, {"a.tjm"}, true, 0},
        ImportCase{"no_skips", {"b.tjm"}, {}, {A::No}, 1, {"a.tjm", "c.tjm"}, false, 0},
        ImportCase{"closing_skips", {"b.tjm"}, {}, {A::Closed}, 1, {"a.tjm", "c.tjm"}, false, 0},
        ImportCase{"read_only_reported", {"b.tjm"}, {"b.tjm"}, {A::Yes}, 1, {"a.tjm", "c.tjm"}, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The file's own folder is the category, so the source and the target are the same file.
TEST(ImportFiles, FileOntoItselfStaysIntactWithoutAQuestion) {
    TempFolder dir;
    Write(dir.file("x.tps"), "script bytes");
    int asked = 0;
    ImportCalls calls;
    calls.ask = [&](const std::string&) {
        ++asked;
        return A::Yes;
    };
    const ImportOutcome out = ImportFiles({dir.file("x.tps")}, dir.path(), calls, album::DisplayType::Scripts);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(out.copied.empty());
    EXPECT_TRUE(out.failed.empty());
    EXPECT_EQ(Read(dir.file("x.tps")), "script bytes");
}

TEST(ImportFiles, EmptyOrMissingCategoryIsRefused) {
    TempFolder dir;
    Write(dir.file("x.tps"), "s");
    // Three refusals: an empty path, a folder that does not exist, and a path that is a regular
    // file. Each one uses a default ImportCalls.
    for (const std::string& category : {std::string(), dir.path() + "/gone", dir.file("x.tps")}) {
        const ImportOutcome out = ImportFiles({dir.file("x.tps")}, category, {}, album::DisplayType::Scripts);
        EXPECT_TRUE(out.refused) << category;
        EXPECT_TRUE(out.copied.empty());
    }
}

// Only what the album shows is imported into it: any other file is refused by name, with the
// reason, and the category stays without it.
TEST(ImportFiles, OnlyFilesOfTheAlbumsKindGoIn) {
    // Extensions match without regard to case ("LOUD.TPS", "Face2.Tjm"). A bare "tps", the bare
    // dotted name ".tjm" and "notes.tps.txt" are all refused.
    const struct {
        album::DisplayType kind;
        std::vector<std::string> chosen;
        std::set<std::string> copied;
    } cases[] = {
        {album::DisplayType::Scripts, {"clip.avi", "hello.tps", "face.tjm", "LOUD.TPS", "tps", "notes.tps.txt"},
         {"hello.tps", "LOUD.TPS"}},
        {album::DisplayType::Models, {"clip.avi", "face.tjm", "hello.tps", "Face2.Tjm", ".tjm"}, {"face.tjm", "Face2.Tjm"}},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        const std::string category = dir.path() + "/album";
        fs::create_directories(category);
        std::vector<std::string> files;
        for (const std::string& name : c.chosen) {
            Write(dir.file(name), "bytes of " + name);
            files.push_back(dir.file(name));
        }
        const ImportOutcome out = ImportFiles(files, category, {}, c.kind);
        std::set<std::string> there;
        for (const auto& e : fs::directory_iterator(category)) there.insert(e.path().filename().string());
        EXPECT_EQ(there, c.copied);
        // ASSERT stops this case before the loop below can index past the end of failed.
        ASSERT_EQ(out.failed.size(), c.chosen.size() - c.copied.size());
        size_t i = 0;
        for (const std::string& name : c.chosen) {
            if (c.copied.count(name)) continue;
            // rfind at position 0 checks that the entry starts with the prefix; failures are
            // expected in the order the files were chosen.
            EXPECT_EQ(out.failed[i].rfind(name + ": not a file of this album", 0), 0u) << out.failed[i];
            ++i;
        }
    }
}

TEST(CopyFileInto, KeepsModeAndReplacesOnlyWhenComplete) {
    TempFolder dir;
    // 3 << 20 is 3,145,728 bytes, with a byte changed every 4093 positions, so a block that is
    // misplaced or dropped alters the content.
    std::string big(3 << 20, 'x');
    for (size_t i = 0; i < big.size(); i += 4093) big[i] = char(i);
    Write(dir.file("src"), big);
    fs::permissions(dir.file("src"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(CopyFileInto(dir.file("src"), dir.file("dst")).result, CopyResult::Copied);
    EXPECT_EQ(Read(dir.file("dst")), big);
    EXPECT_EQ(fs::status(dir.file("dst")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A missing source leaves the target alone.
    const CopyOutcome missing = CopyFileInto(dir.file("none"), dir.file("dst"));
    // The failure must come with a non-empty reason, and the earlier copy in dst must still hold
    // big.
    EXPECT_EQ(missing.result, CopyResult::Failed);
    EXPECT_FALSE(missing.reason.empty());
    EXPECT_EQ(Read(dir.file("dst")), big);
    // A folder that cannot take the temporary file.
    EXPECT_EQ(CopyFileInto(dir.file("src"), dir.path() + "/no/such/folder/dst").result, CopyResult::Failed);
    // Copying a path onto itself is reported as SameFile rather than Copied or Failed.
    EXPECT_EQ(CopyFileInto(dir.file("src"), dir.file("src")).result, CopyResult::SameFile);
}

TEST(ImportFiles, SavedCopyNames) {
    const struct {
        const char* chosen;
        bool model;
        const char* saved;
    } cases[] = {
        {"/d/name", true, "/d/name.tjm"},
        {"/d/name.TJM", true, "/d/name.TJM"},
        {"/d/name.tjm.bak", true, "/d/name.tjm.bak.tjm"},
        {"/d/name.Tjm", true, "/d/name.Tjm"},
        {"/d/name.tps", true, "/d/name.tps.tjm"},
        {"/d/voice", false, "/d/voice.tps"},
        {"/d/voice.TPS", false, "/d/voice.TPS"},
        {"/d/voice.tjm", false, "/d/voice.tjm.tps"},
        {"tjm", true, "tjm.tjm"},
    };
    // The extension is added unless the name already ends with it, ignoring case. "name.tjm.bak"
    // and "name.tps" therefore gain ".tjm", and a name with no dot such as "tjm" becomes
    // "tjm.tjm".
    for (const auto& c : cases) EXPECT_EQ(SaveCopyTarget(c.chosen, c.model), c.saved) << c.chosen;
}

TEST(ImportFiles, PlaceholderIsReplacedLiterally) {
    // Each "%s" is replaced by the text, and the inserted text is not scanned again, so its "%d%s"
    // stays. Other % sequences are left as they are, and both "%s" in "%s%s" are replaced.
    EXPECT_EQ(ReplacePlaceholder("The file '%s' exists", "a%d%s.tjm"), "The file 'a%d%s.tjm' exists");
    EXPECT_EQ(ReplacePlaceholder("%d %n %", "x"), "%d %n %");
    EXPECT_EQ(ReplacePlaceholder("%s%s", "y"), "yy");
}

TEST(ImportFiles, DialogAnswerBuffer) {
    const char one[] = "/m/a.tjm\0";
    // A buffer with a single string is taken as one full path. Several strings mean a folder
    // followed by names, joined with "/"; a root of "/" gets no second slash. A buffer without a
    // NUL is read only up to its given size, and "" gives no files.
    EXPECT_EQ(ChosenFiles(one, sizeof one), std::vector<std::string>{"/m/a.tjm"});
    const char many[] = "/m\0a.tjm\0b c.tjm\0\0";
    EXPECT_EQ(ChosenFiles(many, sizeof many), (std::vector<std::string>{"/m/a.tjm", "/m/b c.tjm"}));
    const char root[] = "/\0a.tjm\0b.tjm\0\0";
    EXPECT_EQ(ChosenFiles(root, sizeof root), (std::vector<std::string>{"/a.tjm", "/b.tjm"}));
    const char unterminated[3] = {'/', 'x', 'y'};
    EXPECT_EQ(ChosenFiles(unterminated, sizeof unterminated), std::vector<std::string>{"/xy"});
    EXPECT_TRUE(ChosenFiles("", 1).empty());
}

TEST(ImportFiles, FailureMessageNamesEachFile) {
    // The heading and the entries are joined by newlines, with no newline after the last entry.
    EXPECT_EQ(FailureMessage("Not copied:", {"a.tjm: read-only", "b.tjm: gone"}),
              "Not copied:\na.tjm: read-only\nb.tjm: gone");
}

}  // namespace
