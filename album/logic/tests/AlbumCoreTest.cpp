// The album's state: the root and its first category, the preselected category, opening
// and refreshing, multiple selection.
#include <gtest/gtest.h>

#include "album/data/CategoryInfo.h"
#include "album/logic/tests/AlbumFixture.h"
#include "platform/io/IniFile.h"

namespace album {
namespace {

using testing::AlbumHarness;

TEST(AlbumCore, AnEmptyOrMissingRootGetsTheFirstCategory) {
    // Runs once with no album folder and once with an empty one; both must end with a single
    // category.
    for (bool make : {false, true}) {
        AlbumHarness h;
        if (make) h.tree.Mkdir("album");
        ASSERT_TRUE(h.Open(DisplayType::Models)) << make;
        ASSERT_EQ(h.view.categories.size(), 1u);
        EXPECT_EQ(h.view.categories[0].name, "New Category");
        EXPECT_EQ(h.view.categories[0].folder, h.album + "/User0");
        // The created folder is User0 and the category's name is written to its _info_.ini.
        EXPECT_EQ(platform::io::ProfileGetString(h.album + "/User0/_info_.ini", "CategoryInfo", "Name"), "New Category");
        EXPECT_EQ(h.view.currentCategory, 0);
        // Opening tells the notify sink which category was selected, with its folder as argument.
        EXPECT_EQ(h.notify.Of("SelectCategory"), (std::vector<std::string>{h.album + "/User0"}));
    }
}

TEST(AlbumCore, TheRootIsTheFolderOfTheIniFileWhateverItsName) {
    AlbumHarness h;
    h.tree.Mkdir("album/Cat");
    // A backslash separator and an odd file name still give the folder above as the root.
    h.core->SetCategoryIniFile(h.album + "\\anything.txt");
    EXPECT_EQ(h.core->root(), h.album);
}

TEST(AlbumCore, ThePreselectedCategoryIsFoundWithoutRegardToCase) {
    struct Case {
        std::string preselect;
        std::string expected;
    } cases[] = {
        {"/ALBUM/beta", "Beta"},    {"/album/Beta/", "Beta"},   {"/album/./Beta", "Beta"},
        {"/album\\Beta", "Beta"},   {"/album/Gamma", "Alpha"},  {"", "Alpha"},
    };
    for (const Case& c : cases) {
        AlbumHarness h;
        h.tree.Mkdir("album/Alpha");
        h.tree.Mkdir("album/Beta");
        // An empty case stays empty, so no preselection is made; the others are absolute paths on
        // the temp root.
        std::string preselect = c.preselect.empty() ? "" : h.tree.root() + c.preselect;
        ASSERT_TRUE(h.Open(DisplayType::Models, preselect));
        EXPECT_EQ(h.core->currentCategoryPath(), h.album + "/" + c.expected) << c.preselect;
        EXPECT_EQ(h.view.categories[h.view.currentCategory].name, c.expected) << c.preselect;
    }
}

TEST(AlbumCore, OpeningAFolderThatIsNotThereChangesNothing) {
    AlbumHarness h;
    h.tree.Write("album/Cat/a.tjm");
    ASSERT_TRUE(h.Open(DisplayType::Models));
    // Neither a missing folder nor an empty path opens; the current category and its two rows
    // stay.
    EXPECT_FALSE(h.core->OpenCategory(h.album + "/Nope"));
    EXPECT_FALSE(h.core->OpenCategory(""));
    EXPECT_EQ(h.core->currentCategoryPath(), h.album + "/Cat");
    // Two labels: the web entry and a.
    EXPECT_EQ(h.view.Labels().size(), 2u);
}

TEST(AlbumCore, RefreshListsANewFileAndForgetsThumbnails) {
    AlbumHarness h;
    h.tree.Write("album/Cat/a.tjm");
    ASSERT_TRUE(h.Open(DisplayType::Models));
    h.tree.Write("album/Cat/b.tjm");
    // Refresh relists and clears the thumbnail cache; RefreshItems below relists without clearing
    // it, so the count stays 1.
    ASSERT_TRUE(h.core->Refresh());
    h.WaitListed();
    EXPECT_EQ(h.view.Labels(), (std::vector<std::string>{"Add from Web", "a", "b"}));
    EXPECT_EQ(h.view.thumbnailClears, 1);
    h.tree.Write("album/Cat/c.tjm");
    ASSERT_TRUE(h.core->RefreshItems());
    h.WaitListed();
    EXPECT_EQ(h.view.Labels().size(), 4u);
    EXPECT_EQ(h.view.thumbnailClears, 1);
}

TEST(AlbumCore, TwoSelectedItemsAreAMultipleSelection) {
    AlbumHarness h;
    h.tree.Write("album/Cat/a.tjm");
    h.tree.Write("album/Cat/b.tjm");
    ASSERT_TRUE(h.Open(DisplayType::Models));
    // One selected item is not a multiple selection.
    h.SelectItems({"a"});
    EXPECT_FALSE(h.core->IsMultiSelected());
    h.SelectItems({"a", "b"});
    EXPECT_TRUE(h.core->IsMultiSelected());
    // With two selected, ShowItem reports an empty item to the sink.
    h.core->sink().ShowItem();
    EXPECT_EQ(h.notify.Of("SelectItem").back(), "");
}

TEST(AlbumCore, AnItemIsFoundByItsNameItsStemOrItsFile) {
    AlbumHarness h;
    h.tree.Write("album/Cards/c1.ini", "[CardInfo]\nName=Birthday\nContent=party.cnt\n");
    h.tree.Write("album/Cards/c2.ini", "[CardInfo]\nName=Party time\nContent=c2.cnt\n");
    ASSERT_TRUE(h.Open(DisplayType::Cards));
    ASSERT_EQ(h.core->EntryCount(), 2);
    // Rows count from 1 after the web entry. A card matches by its Name without case, by its
    // Content file's stem, or by its own file's stem or name; partial names, the whole Content
    // file name and unknown names give -1.
    const std::pair<const char*, int> cases[] = {
        {"Birthday", 1}, {"BIRTHDAY", 1}, {"party", 1},  {"c1", 1},       {"C1.INI", 1}, {"party time", 2},
        {"c2", 2},       {"", -1},        {"party.cnt", -1}, {"Birth", -1}, {"c3", -1},
    };
    for (const auto& [name, row] : cases) EXPECT_EQ(h.core->FindRow(name), row) << name;
}

TEST(AlbumCore, CategoriesWithoutInfoOrWithEqualOrdersAreRenumbered) {
    AlbumHarness h;
    h.tree.Mkdir("album/plain");
    // Two categories share Order 3 and one has no info file; they must come out Ex, Why, plain,
    // with orders written back so Why gets 1 and plain 2.
    h.tree.Write("album/x/_info_.ini", "[CategoryInfo]\nName=Ex\nOrder=3\n");
    h.tree.Write("album/y/_info_.ini", "[CategoryInfo]\nName=Why\nOrder=3\n");
    ASSERT_TRUE(h.Open(DisplayType::Models));
    ASSERT_EQ(h.view.categories.size(), 3u);
    std::vector<std::string> names;
    for (const auto& c : h.view.categories) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Ex", "Why", "plain"}));
    EXPECT_EQ(platform::io::ProfileGetString(h.album + "/plain/_info_.ini", "CategoryInfo", "Order"), "2");
    EXPECT_EQ(platform::io::ProfileGetString(h.album + "/y/_info_.ini", "CategoryInfo", "Order"), "1");
}

}  // namespace
}  // namespace album
