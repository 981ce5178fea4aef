// The album's file commands on temporary trees: copies and moves with the overwrite
// question, deletes to the trash, category copies, renames, and the cases where nothing
// may be touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>

#include <csignal>
#include <sys/wait.h>
#include <cstring>
#include <unistd.h>

#include "album/data/FileOperation.h"
#include "album/logic/tests/AlbumFixture.h"
#include "panel/content/ContentError.h"
#include "panel/content/Content.h"
#include "panel/content/ContentLoader.h"
#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"

namespace album {
namespace {

using testing::AlbumHarness;
namespace fs = std::filesystem;

constexpr int kYes = 0, kYesAll = 1, kNo = 2, kCancel = 3;

// Makes a folder refuse new entries for as long as it lives: through its permissions, or
// for the superuser, whom permissions do not bind, through the immutable flag.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
        if (geteuid() == 0) {
            immutable_ = true;
            ok_ = SetImmutable(true);
        } else {
            fs::permissions(path_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
            ok_ = true;
        }
    }
    ~ReadOnlyFolder() {
        if (immutable_) SetImmutable(false);
        else fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
    }
    bool ok() const { return ok_; }

private:
    bool SetImmutable(bool on) {
        int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }
    std::string path_;
    bool immutable_ = false;
    bool ok_ = false;
};

std::vector<std::string> CategoryNames(const AlbumHarness& h) {
    std::vector<std::string> names;
    for (const auto& c : h.view.categories) names.push_back(c.name);
    return names;
}

// A category paste that cannot copy every file (here one is past the size a file may reach)
// leaves no part of a category, and says which file failed and why.
TEST(FileCommands, ACategoryPasteThatFailsLeavesNoPartOfACategory) {
    AlbumHarness h;
    h.tree.Write("album/Trips/_info_.ini", "[CategoryInfo]\nName=Trips\nOrder=0\n");
    h.tree.Write("album/Trips/a.tjm", "A");
    h.tree.Write("album/Trips/b.tjm", std::string(64 * 1024, 'b'));
    h.tree.Write("album/Trips/c.tjm", "C");
    ASSERT_TRUE(h.Open(DisplayType::Models));
    h.FocusCategories();
    ASSERT_EQ(h.core->sink().Copy(), 1);
    const auto before = h.tree.List("album");
    {
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto previous = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 16 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        EXPECT_EQ(h.core->sink().Paste(), 0);
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, previous);
    }
    h.WaitListed();
    EXPECT_EQ(CategoryNames(h), (std::vector<std::string>{"Trips"}));
    EXPECT_EQ(h.tree.List("album"), before);
    const auto messages = h.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("b.tjm"), std::string::npos) << messages.back();
    EXPECT_NE(messages.back().find(std::strerror(EFBIG)), std::string::npos) << messages.back();
    // Once the files can be copied the same paste makes the whole category.
    ASSERT_EQ(h.core->sink().Paste(), 1);
    h.WaitListed();
    EXPECT_EQ(CategoryNames(h), (std::vector<std::string>{"Trips", "Trips(1)"}));
    EXPECT_EQ(h.tree.Read("album/COPYOF0/b.tjm").size(), 64u * 1024);
}

// A trash that stands for the paste being killed: the process ends when the first replaced
// file would go to it, after the new files are in place.
class KillingTrash final : public Trash {
public:
    bool Available(std::string*) const override { return true; }
    bool MoveToTrash(const std::string&, std::string*, const std::string&) override { ::_exit(0); }
};

// A paste killed before the file it replaced went to the trash is finished when the album
// starts: the item is in place, the old file in the trash, and the user is told so.
TEST(FileCommands, APasteKilledHalfWayIsFinishedAtTheNextStart) {
    AlbumHarness h;
    h.tree.Write("album/Trips/_info_.ini", "[CategoryInfo]\nName=Trips\nOrder=0\n");
    h.tree.Write("album/Holiday/_info_.ini", "[CategoryInfo]\nName=Holiday\nOrder=1\n");
    h.tree.Write("album/Trips/a.tjm", "old");
    h.tree.Write("album/Holiday/a.tjm", "new");
    const pid_t pid = ::fork();
    if (pid == 0) {
        KillingTrash killing;
        CFileOperation(killing).MoveReplacing(h.tree.Path("album/Holiday/a.tjm"), h.tree.Path("album/Trips/a.tjm"));
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the paste was not killed half-way";
    EXPECT_EQ(h.tree.List("album/Trips").size(), 3u) << "its staging folder is left";
    ASSERT_TRUE(h.Open(DisplayType::Models));
    EXPECT_EQ(h.tree.Read("album/Trips/a.tjm"), "new");
    EXPECT_EQ(h.tree.List("album/Trips"), (std::vector<std::string>{"_info_.ini", "a.tjm"}));
    EXPECT_FALSE(h.tree.Exists("album/Holiday/a.tjm"));
    EXPECT_EQ(h.tree.Read("trash/a.tjm"), "old");
    const auto messages = h.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("killed half-way was finished"), std::string::npos) << messages[0];
}

// Hidden staging folders that came with a category from elsewhere (or were planted) change
// nothing outside the album when it starts: they stay as they are and are reported once.
// What a category paste killed while copying left (its hidden copy folder, the empty new
// category) goes; a pasted category that was emptied later stays.
TEST(FileCommands, TheStartRecoversOnlyWhatPastesOfThisUserLeft) {
    AlbumHarness h;
    h.tree.Write("outside/victim.tjm", "victim");
    h.tree.Write("album/Trips/_info_.ini", "[CategoryInfo]\nName=Trips\nOrder=0\n");
    h.tree.Write("album/Trips/a.tjm", "victim");
    const std::string planted = "album/Trips/.album-place-Qz81Lm/";
    h.tree.Write(planted + "placing", "");
    h.tree.Mkdir(planted + "new");
    h.tree.Write(planted + "set", std::string("m") + '\0' + h.tree.Path("outside/victim.tjm") + '\0' + "a.tjm" + '\0');
    // A copy folder holding a staging folder whose record steers a file to a place outside.
    const std::string copy = "album/.album-copy-Jw0Rt5/";
    h.tree.Write(copy + "b.tjm", "b");
    h.tree.Write(copy + ".album-place-Hh4Kq2/new/b.tjm", "planted");
    h.tree.Mkdir(copy + ".album-place-Hh4Kq2/old");
    h.tree.Write(copy + ".album-place-Hh4Kq2/set",
                 std::string("m") + '\0' + h.tree.Path("outside/made.tjm") + '\0' + "b.tjm" + '\0');
    // Left by category pastes killed while copying: before a start and after one wrote an info file.
    h.tree.Mkdir("album/COPYOF0");
    h.tree.Write("album/COPYOF1/_info_.ini", "[CategoryInfo]\nName=COPYOF1\nOrder=1\n");
    h.tree.Write("album/.album-copy-Ab12Cd/a.tjm", "part");
    h.tree.Write("album/COPYOF2/_info_.ini", "[CategoryInfo]\nName=Trips(1)\nOrder=2\n");

    ASSERT_TRUE(h.Open(DisplayType::Models));
    EXPECT_EQ(h.tree.List("outside"), (std::vector<std::string>{"victim.tjm"}));
    EXPECT_EQ(h.tree.Read("outside/victim.tjm"), "victim");
    EXPECT_EQ(h.tree.Read("album/Trips/a.tjm"), "victim");
    EXPECT_TRUE(h.tree.Exists(planted + "set"));
    EXPECT_TRUE(h.tree.Exists(copy + ".album-place-Hh4Kq2/new/b.tjm"));
    EXPECT_TRUE(h.tree.List("trash").empty());
    EXPECT_FALSE(h.tree.Exists("album/COPYOF0"));
    EXPECT_FALSE(h.tree.Exists("album/COPYOF1"));
    EXPECT_FALSE(h.tree.Exists("album/.album-copy-Ab12Cd"));
    EXPECT_TRUE(h.tree.Exists("album/COPYOF2/_info_.ini"));
    // The copy folder holding more than files, the staging folder in it and the one in Trips.
    const auto messages = h.Messages();
    ASSERT_EQ(messages.size(), 3u);
    for (const std::string& left : {copy, copy + ".album-place-Hh4Kq2/", planted}) {
        const std::string said = h.tree.Path(left.substr(0, left.size() - 1)) + ": left as it is";
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                [&](const std::string& m) { return m.find(said) != std::string::npos; }),
                  1)
            << said;
    }
    // Said once: the album prepared again does not say it again.
    ASSERT_TRUE(h.core->PrepareRoot());
    EXPECT_EQ(h.Messages().size(), 3u);
}

TEST(FileCommands, ACopiedCategoryPastedTwiceGetsNumberedNamesAndFolders) {
    AlbumHarness h;
    h.tree.Write("album/Trips/_info_.ini", "[CategoryInfo]\nName=Trips\nOrder=0\n");
    h.tree.Write("album/Trips/a.tjm", "A");
    h.tree.Mkdir("album/Trips/sub");
    h.tree.Write("album/Trips/sub/deep.tjm");
    ASSERT_TRUE(h.Open(DisplayType::Models));
    h.FocusCategories();
    ASSERT_EQ(h.core->sink().Copy(), 1);
    ASSERT_EQ(h.core->sink().Paste(), 1);
    ASSERT_EQ(h.core->sink().Paste(), 1);
    h.WaitListed();
    EXPECT_EQ(CategoryNames(h), (std::vector<std::string>{"Trips", "Trips(1)", "Trips(2)"}));
    EXPECT_EQ(h.view.categories[1].folder, h.album + "/COPYOF0");
    EXPECT_EQ(h.view.categories[2].folder, h.album + "/COPYOF1");
    EXPECT_EQ(h.tree.Read("album/COPYOF1/a.tjm"), "A");
    EXPECT_FALSE(h.tree.Exists("album/COPYOF0/sub"));  // regular files only
    EXPECT_EQ(platform::io::ProfileGetString(h.album + "/COPYOF1/_info_.ini", "CategoryInfo", "Name"), "Trips(2)");
    EXPECT_EQ(h.core->currentCategoryPath(), h.album + "/COPYOF1");
    EXPECT_EQ(h.view.busy, 0);
}

TEST(FileCommands, NewCategoryTakesTheFirstFreeNameAndFolder) {
    AlbumHarness h;
    ASSERT_TRUE(h.Open(DisplayType::Models));  // "New Category" in User0
    EXPECT_EQ(h.core->sink().NewCategory(), 0);  // the item list is not the category list
    h.FocusCategories();
    ASSERT_EQ(h.core->sink().NewCategory(), 1);
    ASSERT_EQ(h.core->sink().NewCategory(), 1);
    EXPECT_EQ(CategoryNames(h), (std::vector<std::string>{"New Category", "New Category(1)", "New Category(2)"}));
    EXPECT_EQ(h.view.categories[2].folder, h.album + "/User2");
    EXPECT_EQ(h.view.editedCategory, 2);
    EXPECT_EQ(h.core->currentCategoryPath(), h.album + "/User2");
}

TEST(FileCommands, MovingACategoryExchangesPlacesAndKeepsItSelected) {
    AlbumHarness h;
    h.tree.Write("album/a/_info_.ini", "[CategoryInfo]\nName=A\nOrder=0\n");
    h.tree.Write("album/b/_info_.ini", "[CategoryInfo]\nName=B\nOrder=1\n");
    ASSERT_TRUE(h.Open(DisplayType::Models));
    h.FocusCategories();
    EXPECT_EQ(h.core->sink().MoveUp(), 1);  // already first: nothing
    EXPECT_EQ(CategoryNames(h), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(h.core->sink().MoveDown(), 1);
    EXPECT_EQ(CategoryNames(h), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(h.view.currentCategory, 1);
    EXPECT_EQ(h.core->currentCategoryPath(), h.album + "/a");
    EXPECT_EQ(platform::io::ProfileGetString(h.album + "/a/_info_.ini", "CategoryInfo", "Order"), "1");
}

TEST(FileCommands, DeletingItemsAsksOnceAndTrashesExactlyTheirFiles) {
    AlbumHarness h;
    for (const char* name : {"c1.ini", "c1.cnt", "c1_play.jpg", "c1.jpg", "c10.ini", "c10.cnt", "c2.ini", "c2.cnt"})
        h.tree.Write(std::string("album/Cards/") + name, "");
    h.tree.Write("album/Cards/c1.ini", "[CardInfo]\nName=One\nContent=c1.cnt\nThumbnail=c1.jpg\n");
    h.tree.Write("album/Cards/c10.ini", "[CardInfo]\nName=Ten\nContent=c10.cnt\n");
    h.tree.Write("album/Cards/c2.ini", "[CardInfo]\nName=Two\nContent=c2.cnt\n");
    ASSERT_TRUE(h.Open(DisplayType::Cards));
    h.SelectItems({"One", "Two"});
    h.view.answers = {6};
    ASSERT_EQ(h.core->sink().Delete(), 1);
    h.WaitListed();
    EXPECT_EQ(h.Messages(), (std::vector<std::string>{"Delete 2 items"}));
    EXPECT_EQ(h.tree.List("album/Cards"), (std::vector<std::string>{"_info_.ini", "c10.cnt", "c10.ini"}));
    EXPECT_EQ(h.trash.Trashed().size(), 6u);
    EXPECT_EQ(h.view.Labels(), (std::vector<std::string>{"Add from Web", "Ten"}));
    EXPECT_FALSE(h.view.ButtonEnabled("Del"));
}

TEST(FileCommands, DeletingOneItemNamesItAndNoKeepsIt) {
    AlbumHarness h;
    h.tree.Write("album/Cat/a.tjm");
    ASSERT_TRUE(h.Open(DisplayType::Models));
    h.SelectItems({"a"});
    h.view.answers = {7};
    EXPECT_EQ(h.core->sink().Delete(), 1);
    EXPECT_EQ(h.Messages(), (std::vector<std::string>{"Delete a"}));
    EXPECT_TRUE(h.tree.Exists("album/Cat/a.tjm"));
    EXPECT_TRUE(h.trash.Trashed().empty());
}

TEST(FileCommands, WithoutATrashNothingIsDeletedOrReplaced) {
    AlbumHarness h(false);
    h.tree.Write("album/One/a.tjm", "new");
    h.tree.Write("album/Two/a.tjm", "old");
    ASSERT_TRUE(h.Open(DisplayType::Models));
    h.OpenCategory("album/One");
    h.SelectItems({"a"});
    h.view.answers = {6};
    EXPECT_EQ(h.core->sink().Delete(), 0);
    EXPECT_TRUE(h.tree.Exists("album/One/a.tjm"));
    ASSERT_EQ(h.core->sink().Copy(), 1);
    h.core->SetCurrentCategory(1);
    h.OpenCategory("album/Two");
    h.view.answers = {kYes};
    EXPECT_EQ(h.core->sink().Paste(), 0);
    h.WaitListed();
    EXPECT_EQ(h.tree.Read("album/Two/a.tjm"), "old");
    h.FocusCategories();
    h.view.answers = {6};
    EXPECT_EQ(h.core->sink().Delete(), 0);
    EXPECT_TRUE(h.tree.Exists("album/Two"));
    std::vector<std::string> messages = h.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), DefaultAlbumText(13040)), 3) << messages.size();
}

TEST(FileCommands, DeletingACategoryTrashesItsFolderAndSelectsTheOneBefore) {
    AlbumHarness h;
    h.tree.Write("album/a/_info_.ini", "[CategoryInfo]\nName=A\nOrder=0\n");
    h.tree.Write("album/b/_info_.ini", "[CategoryInfo]\nName=B\nOrder=1\n");
    h.tree.Write("album/b/x.tjm");
    ASSERT_TRUE(h.Open(DisplayType::Models, h.album + "/b"));
    h.FocusCategories();
    h.view.answers = {6};
    ASSERT_EQ(h.core->sink().Delete(), 1);
    h.WaitListed();
    EXPECT_EQ(h.Messages(), (std::vector<std::string>{"Delete [B] category ?"}));
    EXPECT_FALSE(h.tree.Exists("album/b"));
    EXPECT_EQ(h.trash.Trashed(), (std::vector<std::string>{h.album + "/b"}));
    EXPECT_EQ(CategoryNames(h), (std::vector<std::string>{"A"}));
    EXPECT_EQ(h.core->currentCategoryPath(), h.album + "/a");
}

// Models a and b copied from One into Two, which holds both; the answers given to the
// overwrite question decide which are replaced.
TEST(FileCommands, TheOverwriteQuestionsAnswersDecideWhatIsReplaced) {
    struct Case {
        const char* name;
        std::deque<int> answers;
        int questions;
        const char* a;
        const char* b;
        size_t trashed;
    } cases[] = {
        {"yes yes", {kYes, kYes}, 2, "new a", "new b", 2},
        {"yes-all", {kYesAll}, 1, "new a", "new b", 2},
        {"no yes", {kNo, kYes}, 2, "old a", "new b", 1},
        {"cancel", {kCancel}, 1, "old a", "old b", 0},
    };
    for (const Case& c : cases) {
        AlbumHarness h;
        h.tree.Write("album/One/a.tjm", "new a");
        h.tree.Write("album/One/b.tjm", "new b");
        h.tree.Write("album/Two/a.tjm", "old a");
        h.tree.Write("album/Two/b.tjm", "old b");
        ASSERT_TRUE(h.Open(DisplayType::Models));
        h.SelectItems({"a", "b"});
        ASSERT_EQ(h.core->sink().Copy(), 1);
        h.core->SetCurrentCategory(1);
        h.OpenCategory("album/Two");
        h.view.answers = c.answers;
        h.core->sink().Paste();
        h.WaitListed();
        EXPECT_EQ(static_cast<int>(h.view.messages.size()), c.questions) << c.name;
        EXPECT_EQ(h.view.messages[0].text, "The file 'a' already in this category, do you want to overwrite it ?");
        EXPECT_EQ(h.view.messages[0].buttonCount, 4);
        EXPECT_EQ(h.tree.Read("album/Two/a.tjm"), c.a) << c.name;
        EXPECT_EQ(h.tree.Read("album/Two/b.tjm"), c.b) << c.name;
        EXPECT_EQ(h.trash.Trashed().size(), c.trashed) << c.name;
        EXPECT_EQ(h.tree.Read("album/One/a.tjm"), "new a");
        EXPECT_EQ(h.tree.List("album/Two"), (std::vector<std::string>{"_info_.ini", "a.tjm", "b.tjm"})) << c.name;
    }
}

TEST(FileCommands, CutAndPasteMovesTheFilesAndEmptiesTheClipboard) {
    AlbumHarness h;
    h.tree.Write("album/One/a.tjm", "A");
    h.tree.Mkdir("album/Two");
    ASSERT_TRUE(h.Open(DisplayType::Models));
    h.SelectItems({"a"});
    ASSERT_EQ(h.core->sink().Cut(), 1);
    h.core->SetCurrentCategory(1);
    h.OpenCategory("album/Two");
    ASSERT_EQ(h.core->sink().Paste(), 1);
    h.WaitListed();
    EXPECT_FALSE(h.tree.Exists("album/One/a.tjm"));
    EXPECT_EQ(h.tree.Read("album/Two/a.tjm"), "A");
    EXPECT_FALSE(h.core->clipboard().full);
    EXPECT_FALSE(h.view.ButtonEnabled("Paste"));
    EXPECT_EQ(h.view.Labels(), (std::vector<std::string>{"Add from Web", "a"}));
}

// The folder the items were cut from, spelled otherwise when pasting.
TEST(FileCommands, CutAndPasteIntoItsOwnFolderLeavesTheFiles) {
    for (const char* spelling : {"album/One", "album/One/", "album//One", "link"}) {
        AlbumHarness h;
        h.tree.Write("album/One/a.tjm", "A");
        fs::create_directory_symlink(h.tree.Path("album/One"), h.tree.Path("link"));
        ASSERT_TRUE(h.Open(DisplayType::Models));
        h.SelectItems({"a"});
        ASSERT_EQ(h.core->sink().Cut(), 1);
        h.OpenCategory(spelling);
        EXPECT_EQ(h.core->sink().Paste(), 0) << spelling;
        h.WaitListed();
        EXPECT_EQ(h.Messages(), (std::vector<std::string>{DefaultAlbumText(13013)})) << spelling;
        EXPECT_EQ(h.tree.List("album/One"), (std::vector<std::string>{"_info_.ini", "a.tjm"})) << spelling;
        EXPECT_TRUE(h.trash.Trashed().empty());
    }
}

TEST(FileCommands, ACardCopiedIntoItsOwnCategoryIsRefused) {
    AlbumHarness h;
    h.tree.Write("album/Cards/c1.ini", "[CardInfo]\nName=One\nContent=c1.cnt\n");
    h.tree.Write("album/Cards/c1.cnt");
    ASSERT_TRUE(h.Open(DisplayType::Cards));
    h.SelectItems({"One"});
    ASSERT_EQ(h.core->sink().Copy(), 1);
    EXPECT_EQ(h.core->sink().Paste(), 0);
    EXPECT_EQ(h.Messages(), (std::vector<std::string>{DefaultAlbumText(13012)}));
    EXPECT_EQ(h.tree.List("album/Cards"), (std::vector<std::string>{"_info_.ini", "c1.cnt", "c1.ini"}));
}

TEST(FileCommands, AModelCopiedIntoItsOwnCategoryGetsANumberedName) {
    AlbumHarness h;
    h.tree.Write("album/Cat/a.tjm", "A");
    ASSERT_TRUE(h.Open(DisplayType::Models));
    h.SelectItems({"a"});
    ASSERT_EQ(h.core->sink().Copy(), 1);
    ASSERT_EQ(h.core->sink().Paste(), 1);
    h.WaitListed();
    EXPECT_EQ(h.tree.Read("album/Cat/a (2).tjm"), "A");
    EXPECT_EQ(h.view.Labels(), (std::vector<std::string>{"Add from Web", "a (2)", "a"}));
}

// Copies the shipped card `stem` of `category` (its record and every file beside it that
// starts with the stem) into the tree's folder `to`.
void ShippedCard(const AlbumHarness& h, const std::string& category, const std::string& stem, const std::string& to) {
    const fs::path from = fs::path(QV_STAGED_DATA) / "card" / category;
    h.tree.Mkdir(to);
    for (const auto& e : fs::directory_iterator(from))
        if (e.path().filename().string().rfind(stem, 0) == 0)
            fs::copy_file(e.path(), h.tree.Path(to + "/" + e.path().filename().string()));
}

// Whether the card page can load the card: its layout and the layout's pictures as the page
// reads them; the reason when not.
std::string LoadsOnTheCardPage(const std::string& folder, const std::string& layout) {
    panel::LoadedContent loaded;
    try {
        panel::ReadContent(folder.c_str(), layout.c_str(), folder.c_str(), "bmp", panel::kNoWindowRegion, nullptr,
                           loaded);
    } catch (const panel::CContentError& e) {
        return "error " + std::to_string(e.code()) + ": " + loaded.detail;
    }
    loaded.Free();
    return {};
}

// The shipped card copied, cut and pasted over an older card of its name: the target gets
// every file of the card (its layout's pictures too), loads on the card page, and keeps
// nothing of the card it replaced; a cut leaves nothing behind.
TEST(FileCommands, ShippedCardsCopiedMovedAndPastedOverLoadOnTheCardPage) {
    struct Case {
        const char* name;
        bool cut;
        bool overOld;
    } cases[] = {
        {"copy", false, false},
        {"cut", true, false},
        {"copy over", false, true},
        {"cut over", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlbumHarness h;
        ShippedCard(h, "birthday", "cballoon", "album/A");
        h.tree.Mkdir("album/B");
        if (c.overOld) {
            // An older card of the name, whose record names a thumbnail the new one has not.
            ShippedCard(h, "birthday", "cballoon", "album/B");
            h.tree.Write("album/B/cballoon_bg.bmp", "old layout picture");
            h.tree.Write("album/B/cballoon_old.jpg", "old thumbnail");
            platform::io::IniFile ini;
            ASSERT_TRUE(ini.Load(h.tree.Path("album/B/cballoon.ini")));
            ini.SetString("CardInfo", "Thumbnail", "cballoon_old.jpg");
            ASSERT_TRUE(ini.Save(h.tree.Path("album/B/cballoon.ini")));
        }
        h.tree.Write("album/B/cballoon2.ini", "[CardInfo]\nName=Other\nContent=cballoon2.cnt\n");
        ASSERT_TRUE(h.Open(DisplayType::Cards));
        const std::vector<std::string> source = h.tree.List("album/A");
        h.SelectItems({"Happy birthday"});
        ASSERT_EQ(c.cut ? h.core->sink().Cut() : h.core->sink().Copy(), 1);
        h.core->SetCurrentCategory(1);
        h.OpenCategory("album/B");
        h.view.answers = {kYes};
        ASSERT_EQ(h.core->sink().Paste(), 1) << (h.view.messages.empty() ? "" : h.view.messages.back().text);
        h.WaitListed();
        std::vector<std::string> expected = source;  // with the category's _info_.ini
        expected.push_back("cballoon2.ini");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(h.tree.List("album/B"), expected);
        EXPECT_EQ(LoadsOnTheCardPage(h.tree.Path("album/B"), "cballoon.cnt"), "");
        for (const std::string& name : source) {
            if (name == "_info_.ini") continue;
            std::vector<uint8_t> shipped;
            ASSERT_TRUE(platform::io::ReadFileBytes(std::string(QV_STAGED_DATA) + "/card/birthday/" + name, shipped));
            EXPECT_EQ(h.tree.Read("album/B/" + name), std::string(shipped.begin(), shipped.end())) << name;
        }
        EXPECT_NE(h.tree.Read("album/B/cballoon_bg.bmp"), "old layout picture");
        EXPECT_EQ(h.tree.List("album/A"), c.cut ? std::vector<std::string>{"_info_.ini"} : source);
        // The old card's 17 files (its own thumbnail among them) and the file its new thumbnail replaced.
        EXPECT_EQ(h.trash.Trashed().size(), c.overOld ? 18u : 0u);
    }
}

TEST(FileCommands, OverwritingIntoAReadOnlyFolderKeepsTheOldFileAndReports) {
    AlbumHarness h;
    h.tree.Write("album/One/a.tjm", "new");
    h.tree.Write("album/Two/a.tjm", "old");
    ASSERT_TRUE(h.Open(DisplayType::Models));
    h.SelectItems({"a"});
    ASSERT_EQ(h.core->sink().Copy(), 1);
    h.core->SetCurrentCategory(1);
    h.OpenCategory("album/Two");
    {
        ReadOnlyFolder readOnly(h.tree.Path("album/Two"));
        if (!readOnly.ok()) GTEST_SKIP() << "this file system cannot make a folder read-only for the superuser";
        h.view.answers = {kYes};
        EXPECT_EQ(h.core->sink().Paste(), 0);
        h.WaitListed();
    }
    EXPECT_EQ(h.tree.Read("album/Two/a.tjm"), "old");
    ASSERT_EQ(h.view.messages.size(), 2u);
    EXPECT_NE(h.view.messages[1].text.find("a.tjm"), std::string::npos) << h.view.messages[1].text;
}

TEST(FileCommands, RenamesThatCannotBeDoneLeaveTheFile) {
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"a/b", "Rename Failed"}, {"..", "Rename Failed"}, {"x\\y", "Rename Failed"}, {".", "Rename Failed"},
        {"", "Rename Failed"},    {"b", "File Already Exists"}, {"tab\there", "Rename Failed"},
    };
    for (const Case& c : cases) {
        AlbumHarness h;
        h.tree.Write("album/Cat/a.tjm", "A");
        h.tree.Write("album/Cat/b.tjm", "B");
        ASSERT_TRUE(h.Open(DisplayType::Models));
        EXPECT_EQ(h.core->sink().RenameItem(1, 0, c.name), 0) << c.name;
        EXPECT_EQ(h.Messages(), (std::vector<std::string>{c.message})) << c.name;
        EXPECT_EQ(h.view.messages[0].caption, "Parlamo 3.0 Zolan Edition");
        EXPECT_EQ(h.tree.List("album/Cat"), (std::vector<std::string>{"_info_.ini", "a.tjm", "b.tjm"})) << c.name;
        EXPECT_EQ(h.view.Labels()[1], "a");
    }
}

TEST(FileCommands, ARenameNeverReplacesAFileTheListDoesNotShow) {
    AlbumHarness h;
    h.tree.Write("album/Cat/a.tjm", "A");
    ASSERT_TRUE(h.Open(DisplayType::Models));
    h.tree.Write("album/Cat/late.tjm", "L");  // made after the listing
    EXPECT_EQ(h.core->sink().RenameItem(1, 0, "late"), 0);
    EXPECT_EQ(h.Messages(), (std::vector<std::string>{"File Already Exists"}));
    EXPECT_EQ(h.tree.Read("album/Cat/late.tjm"), "L");
    EXPECT_EQ(h.tree.Read("album/Cat/a.tjm"), "A");
}

TEST(FileCommands, ARenameMovesTheFileAndTheLabel) {
    AlbumHarness h;
    h.tree.Write("album/Cat/a.tjm", "A");
    ASSERT_TRUE(h.Open(DisplayType::Models));
    EXPECT_EQ(h.core->sink().RenameItem(1, 0, nullptr), 0);
    EXPECT_EQ(h.core->sink().RenameItem(0, 0, "web"), 0);
    ASSERT_EQ(h.core->sink().RenameItem(1, 0, "Zed"), 1);
    EXPECT_EQ(h.tree.Read("album/Cat/Zed.tjm"), "A");
    EXPECT_FALSE(h.tree.Exists("album/Cat/a.tjm"));
    EXPECT_EQ(h.view.Labels()[1], "Zed");
    EXPECT_EQ(h.view.invalidated, (std::vector<std::string>{h.album + "/Cat/a.tjm"}));
    // The row's picture follows the file to its new name.
    EXPECT_EQ(h.view.items[1].thumbnailKey, h.album + "/Cat/Zed.tjm");
    h.SelectItems({"Zed"});
    h.core->sink().ShowItem();
    EXPECT_EQ(h.notify.Of("SelectItem").back(), h.album + "/Cat/Zed.tjm");
    EXPECT_TRUE(h.Messages().empty());
}

}  // namespace
}  // namespace album
