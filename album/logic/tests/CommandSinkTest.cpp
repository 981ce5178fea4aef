// The command sink's button states and reports: selections, focus, the view switch, the
// editor requests, and what a card or frame selection reports.
#include <gtest/gtest.h>

#include "album/data/AlbumCardItem.h"
#include "album/data/AlbumFrameItem.h"
#include "album/logic/tests/AlbumFixture.h"
#include "common/JoinedRecord.h"
#include "platform/io/IniFile.h"

namespace album {
namespace {

using testing::AlbumHarness;

// Writes two models into the category folder Cat and opens the Models album. A failed ASSERT_TRUE
// in this void helper only returns from the helper, so the calling test goes on.
void TwoModels(AlbumHarness& h) {
    h.tree.Write("album/Cat/a.tjm");
    h.tree.Write("album/Cat/b.tjm");
    ASSERT_TRUE(h.Open(DisplayType::Models));
}

// Row 0 is the web entry. Its label appears as "Add from Web" in the card tests below.
TEST(CommandSink, TheWebEntryNeverCountsAsASelection) {
    AlbumHarness h;
    TwoModels(h);
    h.SelectItems({"a"});
    EXPECT_EQ(h.core->sink().ItemSelected(), 1);
    for (const char* name : {"Copy", "Cut", "Del", "Fit"}) EXPECT_TRUE(h.view.ButtonEnabled(name)) << name;
    // Adds the web entry to a selection that already holds "a". The selected count drops from 1 to
    // 0, the item buttons go off, and the reported selection becomes the empty path.
    h.view.SetItemSelected(0, true);
    EXPECT_EQ(h.core->sink().ItemSelected(), 0);
    for (const char* name : {"Copy", "Cut", "Del", "Fit"}) EXPECT_FALSE(h.view.ButtonEnabled(name)) << name;
    EXPECT_EQ(h.notify.Of("SelectItem").back(), "");
    // Copy still finds one item and puts only the model's file name on the clipboard.
    EXPECT_EQ(h.core->sink().Copy(), 1);  // the web entry is left out
    EXPECT_EQ(h.core->clipboard().a, (std::vector<std::string>{"a.tjm"}));
}

// One selected model reports its full path and enables Fit. Two selected models report an empty
// path and turn off Fit and Web.
TEST(CommandSink, ShowItemReportsTheSelection) {
    AlbumHarness h;
    TwoModels(h);
    h.SelectItems({"b"});
    h.core->sink().ShowItem();
    EXPECT_EQ(h.notify.Of("SelectItem").back(), h.album + "/Cat/b.tjm");
    EXPECT_TRUE(h.view.ButtonEnabled("Fit"));
    h.core->sink().ItemDoubleClicked();
    EXPECT_EQ(h.notify.Of("DoubleClickItem").back(), h.album + "/Cat/b.tjm");
    h.SelectItems({"a", "b"});
    h.core->sink().ShowItem();
    EXPECT_EQ(h.notify.Of("SelectItem").back(), "");
    EXPECT_FALSE(h.view.ButtonEnabled("Fit"));
    EXPECT_FALSE(h.view.ButtonEnabled("Web"));
}

// With the category list focused, the category buttons are on and Cut and Fit are off.
TEST(CommandSink, FocusDecidesWhichButtonsWork) {
    AlbumHarness h;
    TwoModels(h);
    h.FocusCategories();
    for (const char* name : {"MoveUP", "MoveDown", "Del", "Copy", "Add"}) EXPECT_TRUE(h.view.ButtonEnabled(name)) << name;
    for (const char* name : {"Cut", "Fit"}) EXPECT_FALSE(h.view.ButtonEnabled(name)) << name;
    // Paste is turned off by hand first, so the check below shows that Copy itself turned it on.
    h.view.EnableButton("Paste", false);
    ASSERT_EQ(h.core->sink().Copy(), 1);  // the category
    EXPECT_FALSE(h.core->clipboard().items);
    EXPECT_TRUE(h.view.ButtonEnabled("Paste"));
    // Moving focus to the item list turns off the category-only buttons MoveUP, MoveDown and Add.
    h.core->sink().ItemListFocused();
    for (const char* name : {"MoveUP", "MoveDown", "Add"}) EXPECT_FALSE(h.view.ButtonEnabled(name)) << name;
    // Paste is reset before focusing again, so this ItemListFocused must leave it off while the
    // clipboard holds a category.
    h.view.EnableButton("Paste", false);
    h.core->sink().ItemListFocused();
    EXPECT_FALSE(h.view.ButtonEnabled("Paste"));  // a category is no item
    // Back on the category list, the clipboard's category can be pasted, so Paste returns.
    h.core->sink().CategoryListFocused();
    EXPECT_TRUE(h.view.ButtonEnabled("Paste"));
    EXPECT_EQ(h.core->sink().IsClipboardFull(), 1);
    EXPECT_EQ(h.core->sink().ClipboardHoldsItems(), 0);
    h.core->sink().DisableAllButtons();
    for (const char* name : {"MoveUP", "MoveDown", "Add", "Copy", "Cut", "Del", "Fit"})
        EXPECT_FALSE(h.view.ButtonEnabled(name)) << name;
}

// Copy and Delete return 0 before either list is active. Cut on the category list returns 0 and
// leaves the clipboard empty.
TEST(CommandSink, CutAndDeleteWorkOnTheItemListOnly) {
    AlbumHarness h;
    TwoModels(h);
    EXPECT_EQ(h.core->sink().Copy(), 0);  // no list active
    EXPECT_EQ(h.core->sink().Delete(), 0);
    h.FocusCategories();
    EXPECT_EQ(h.core->sink().Cut(), 0);
    EXPECT_FALSE(h.core->clipboard().full);
}

// The View button's state pair follows the toggle: (1, 1) in the report view and (0, 0) after the
// second toggle.
TEST(CommandSink, ToggleViewFlipsTheViewAndTheButtonFace) {
    AlbumHarness h;
    TwoModels(h);
    h.core->sink().ToggleView();
    EXPECT_TRUE(h.view.reportView);
    EXPECT_EQ(h.view.buttonStates["View"], std::make_pair(1, 1));
    h.core->sink().ToggleView();
    EXPECT_FALSE(h.view.reportView);
    EXPECT_EQ(h.view.buttonStates["View"], std::make_pair(0, 0));
}

TEST(CommandSink, RequestsGoToTheNotifyInterface) {
    AlbumHarness h;
    TwoModels(h);
    CAlbumCommandSink& sink = h.core->sink();
    sink.RequestExpressionEditor();
    sink.RequestDovazozEditor();
    sink.RequestPageSmith();
    sink.RequestMail();
    sink.GoToInternet();
    // Takes the last five notices. Each request passes an empty argument, so each reads "Kind:" in
    // the "Name:argument" form.
    std::vector<std::string> tail(h.notify.heard.end() - 5, h.notify.heard.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"ExpressionEditor:", "DovazozEditor:", "PageSmith:", "SendMail:",
                                              "GoToInternet:"}));
}

// The card's Name and Description become the row's columns. Its Thumbnail is resolved against the
// card's category folder.
TEST(CommandSink, ACardSelectionReportsItsRecordAndAFrameItsFourteenFields) {
    AlbumHarness h;
    h.tree.Write("album/Cards/c1.ini",
                 "[CardInfo]\nThumbnail=c1.jpg\nName=Birthday\nContent=c1.cnt\nDescription=For you\nMusic=m.mid\n");
    ASSERT_TRUE(h.Open(DisplayType::Cards));
    EXPECT_EQ(h.view.Labels(), (std::vector<std::string>{"Add from Web", "Birthday"}));
    EXPECT_EQ(h.view.items[1].columns, (std::vector<std::string>{"Birthday", "For you"}));
    EXPECT_EQ(h.view.items[1].thumbnailKey, h.album + "/Cards/c1.jpg");
    h.SelectItems({"Birthday"});
    // Fit is turned off by hand. Showing a card must leave it off, unlike showing a single model,
    // which turned it on.
    h.view.EnableButton("Fit", false);
    h.core->sink().ShowItem();
    ASSERT_NE(h.notify.lastCard, nullptr);
    EXPECT_EQ(h.notify.lastCard->music, "m.mid");
    // The card notice's argument is a joined record. It splits into 14 fields, the last of them
    // the card's category folder.
    std::vector<std::string> fields = common::SplitFields(h.notify.Of("SelectCard").back());
    ASSERT_EQ(fields.size(), 14u);
    EXPECT_EQ(fields.back(), h.album + "/Cards");
    EXPECT_FALSE(h.view.ButtonEnabled("Fit"));

    // A second harness with its own temporary tree, so the frame album does not see the card.
    AlbumHarness f;
    f.tree.Write("album/Frames/f1.ini", "[FrameInfo]\nThumbnail=f1.bmp\nName=Gold\nContent=f1.cnt\n");
    ASSERT_TRUE(f.Open(DisplayType::Frames));
    f.SelectItems({"Gold"});
    f.core->sink().ShowItem();
    fields = common::SplitFields(f.notify.Of("SelectFrame").back());
    ASSERT_EQ(fields.size(), 14u);  // the frame's ini names no font: the default font's six values
    EXPECT_EQ(fields[1], "Gold");
    EXPECT_EQ(fields[6], "Arial");
    EXPECT_EQ(fields.back(), f.album + "/Frames");
}

TEST(CommandSink, CardsAndFramesCannotBeRenamed) {
    AlbumHarness h;
    h.tree.Write("album/Cards/c1.ini", "[CardInfo]\nName=Birthday\nContent=c1.cnt\n");
    ASSERT_TRUE(h.Open(DisplayType::Cards));
    // Row 1, column 0 is the card's label. The rename is refused with a message box and the ini
    // file keeps its name.
    EXPECT_EQ(h.core->sink().RenameItem(1, 0, "Other"), 0);
    EXPECT_EQ(h.Messages(), (std::vector<std::string>{"Cannot Change its name"}));
    EXPECT_TRUE(h.tree.Exists("album/Cards/c1.ini"));
}

// An empty name returns 13023 and a 201-character name returns 13024, each with one message box.
// 200 characters is accepted, so the limit is 200 inclusive.
TEST(CommandSink, CategoryLabelsAreCheckedAndWritten) {
    AlbumHarness h;
    TwoModels(h);
    CAlbumCommandSink& sink = h.core->sink();
    EXPECT_EQ(sink.RenameCategory(0, ""), 13023);
    EXPECT_EQ(sink.RenameCategory(0, std::string(201, 'n').c_str()), 13024);
    EXPECT_EQ(sink.RenameCategory(0, std::string(200, 'n').c_str()), 0);
    EXPECT_EQ(sink.RenameCategory(0, "Holidays"), 0);
    EXPECT_EQ(h.view.categories[0].name, "Holidays");
    // An accepted label is written as Name under CategoryInfo in the category folder's _info_.ini,
    // as well as shown in the view.
    EXPECT_EQ(platform::io::ProfileGetString(h.album + "/Cat/_info_.ini", "CategoryInfo", "Name"), "Holidays");
    EXPECT_EQ(h.Messages(), (std::vector<std::string>{"Rename Error . The name cannot be empty !",
                                                     "Rename Error. The name is too long!"}));
}

}  // namespace
}  // namespace album
