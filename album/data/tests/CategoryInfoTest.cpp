// Categories of an album root: order, renumbering and the info files.
#include <gtest/gtest.h>

#include <filesystem>

#include "album/data/CategoryInfo.h"
#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"
#include "platform/io/TempDir.h"

namespace fs = std::filesystem;
using album::CCategoryInfo;

namespace {

// Each test gets its own private temporary folder as the album root; the helpers below build
// category folders in it and read back what the code under test wrote.
class Categories : public ::testing::Test {
protected:
    // A failed ASSERT here stops the test before its body runs, so no test works in an unset root.
    void SetUp() override { ASSERT_TRUE(temp_.Create("album-categories-")); }
    std::string Root() const { return temp_.path(); }
    // A category folder with an info file (name or order may be left out: empty).
    std::string Make(const std::string& folder, const std::string& name = {}, const std::string& order = {}) {
        const std::string path = Root() + "/" + folder;
        fs::create_directories(path);
        // The section header always goes into the text, but the file is written only when a name
        // or an order is given, so Make("a") leaves a bare folder with no info file at all.
        std::string text = "[CategoryInfo]\n";
        if (!name.empty()) text += "Name=" + name + "\n";
        if (!order.empty()) text += "Order=" + order + "\n";
        if (!name.empty() || !order.empty()) {
            EXPECT_TRUE(platform::io::WriteFileAtomically(CCategoryInfo::InfoFilePath(path),
                                                          {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
        }
        return path;
    }
    // Reads one key back from the folder's info file; "(none)" comes back when the file or the key
    // is missing, so it never equals a real stored value such as "0".
    static std::string Stored(const std::string& folder, const char* key) {
        return platform::io::ProfileGetString(CCategoryInfo::InfoFilePath(folder), "CategoryInfo", key, "(none)");
    }
    // Flattens the entries to "name:order" strings in loaded order, e.g. name "Home" with order 0
    // gives "Home:0", so a whole list compares in one EXPECT_EQ.
    std::vector<std::string> Names(const CCategoryInfo& info) const {
        std::vector<std::string> out;
        for (const auto& e : info.Entries()) out.push_back(e.name + ":" + std::to_string(e.order));
        return out;
    }
    platform::io::PrivateTempDir temp_;
};

}  // namespace

// An empty root and a path that does not exist both make Load return false.
TEST_F(Categories, EmptyOrMissingRootHasNone) {
    CCategoryInfo info;
    EXPECT_FALSE(info.Load(Root()));
    EXPECT_FALSE(info.Load(Root() + "/missing"));
    ASSERT_TRUE(platform::io::WriteFileAtomically(Root() + "/file.tjm", std::vector<uint8_t>{1}));
    // The link points at a real folder, so Load must refuse it for being a link, not because its
    // target is missing.
    fs::create_directory_symlink("/", Root() + "/link");
    EXPECT_FALSE(info.Load(Root())) << "files and links are not categories";
}

TEST_F(Categories, OrderAndRenumbering) {
    struct Folder {
        const char* folder;
        const char* name;
        const char* order;
    };
    struct Case {
        const char* what;
        std::vector<Folder> folders;
        std::vector<std::string> want;  // name:order after loading
        bool rewritten;
    };
    // In the second case Home (3) sorts before Trips (5), z has no info file and goes last, and
    // all three are renumbered 0, 1, 2 and written back. In the last case "1234567890" loads as
    // 123456789, and since 7 and 123456789 differ, nothing is rewritten.
    const Case cases[] = {
        {"no info files: name order without regard to case, numbered",
         {{"b", "", ""}, {"A", "", ""}, {"c", "", ""}},
         {"A:0", "b:1", "c:2"},
         true},
        {"a folder without info file goes last and all are renumbered",
         {{"x", "Trips", "5"}, {"y", "Home", "3"}, {"z", "", ""}},
         {"Home:0", "Trips:1", "z:2"},
         true},
        {"two equal orders: renumbered by position",
         {{"p", "P", "2"}, {"q", "Q", "2"}, {"r", "R", "1"}},
         {"R:0", "P:1", "Q:2"},
         true},
        {"distinct orders are kept", {{"m", "M", "10"}, {"n", "N", "4"}}, {"N:4", "M:10"}, false},
        {"an order past nine digits reads its first nine", {{"m", "M", "1234567890"}, {"n", "N", "7"}},
         {"N:7", "M:123456789"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one root, so it is emptied first; a folder left from the last case would
        // become an extra category.
        for (const auto& entry : fs::directory_iterator(Root())) fs::remove_all(entry.path());
        for (const Folder& f : c.folders) Make(f.folder, f.name, f.order);
        CCategoryInfo info;
        ASSERT_TRUE(info.Load(Root()));
        EXPECT_EQ(Names(info), c.want);
        EXPECT_TRUE(info.WriteErrors().empty());
        // A rewritten info file holds the new order and a name even for a folder that had none,
        // such as "z", whose name comes back as its folder name.
        for (const auto& e : info.Entries()) {
            if (!c.rewritten) continue;
            EXPECT_EQ(Stored(e.folder, "Order"), std::to_string(e.order));
            EXPECT_EQ(Stored(e.folder, "Name"), e.name);
        }
        // Untouched files keep their text exactly, so "1234567890" is still stored although
        // 123456789 was loaded.
        if (!c.rewritten) {
            for (const Folder& f : c.folders) EXPECT_EQ(Stored(Root() + "/" + f.folder, "Order"), f.order);
        }
    }
}

// An info file that cannot be written is reported; the categories still load.
TEST_F(Categories, InfoFileThatCannotBeWrittenIsReported) {
    // Neither folder has an info file, so Load must write both, and the one for b is blocked.
    Make("a");
    const std::string blocked = Make("b");
    // A folder in the file's place makes every write of b's info file fail.
    fs::create_directory(CCategoryInfo::InfoFilePath(blocked));  // a folder where the file goes
    CCategoryInfo info;
    ASSERT_TRUE(info.Load(Root()));
    EXPECT_EQ(Names(info), (std::vector<std::string>{"a:0", "b:1"}));
    // There is exactly one error and it names b's info file path, yet Load still returns true with
    // both entries numbered.
    ASSERT_EQ(info.WriteErrors().size(), 1u);
    EXPECT_NE(info.WriteErrors()[0].find("/b/_info_.ini"), std::string::npos) << info.WriteErrors()[0];
    std::string why;
    // WriteInfo returns false and gives a reason when one is asked for, while entry 0 still writes
    // without one.
    EXPECT_FALSE(info.WriteInfo(1, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(info.WriteInfo(0));
}

TEST_F(Categories, EditsAndLookups) {
    Make("User0", "First", "0");
    Make("User1", "Second", "1");
    CCategoryInfo info;
    ASSERT_TRUE(info.Load(Root()));
    // Find ignores case and a trailing slash ("user1/" finds User1 at index 1) and returns -1 for
    // an unknown folder, whereas NameInUse compares names with case.
    EXPECT_EQ(info.Find(Root() + "/user1/"), 1);
    EXPECT_EQ(info.Find(Root() + "/User2"), -1);
    EXPECT_TRUE(info.NameInUse("Second"));
    EXPECT_FALSE(info.NameInUse("second"));

    info.Exchange(0, 1);  // folders and names swap, the orders stay with the places
    ASSERT_TRUE(info.WriteInfo(0));
    ASSERT_TRUE(info.WriteInfo(1));
    CCategoryInfo again;
    ASSERT_TRUE(again.Load(Root()));
    // After the swap and both writes, a reload sorts by the stored orders, so "Second" now comes
    // first and sits in folder User1.
    EXPECT_EQ(Names(again), (std::vector<std::string>{"Second:0", "First:1"}));
    EXPECT_EQ(again.At(0).folder, Root() + "/User1");

    // A 300-character name is cut to kMaxNameLength.
    again.SetName(0, std::string(300, 'n'));
    EXPECT_EQ(again.At(0).name.size(), CCategoryInfo::kMaxNameLength);
    // Append drops the trailing slash, leaves the order at kUnsetOrder and needs no existing
    // folder; User2 is made only just before the write.
    again.Append(Root() + "/User2/", "Third");
    EXPECT_EQ(again.At(2).folder, Root() + "/User2");
    EXPECT_EQ(again.At(2).order, CCategoryInfo::kUnsetOrder);
    // The info file of a folder holds no other file after a write (written by rename).
    fs::create_directory(Root() + "/User2");
    ASSERT_TRUE(again.WriteInfo(2));
    // Exactly one entry, the info file, shows the write leaves no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Root() + "/User2"), fs::directory_iterator()), 1);
}
