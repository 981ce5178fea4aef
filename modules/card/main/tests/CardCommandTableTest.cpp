// The card page's command table: its rows in the layout's order, codes and child names
// found both ways.
#include <gtest/gtest.h>

#include "modules/card/main/CardCommands.h"

using namespace card::main;

namespace {

TEST(CardCommandTable, RowsInTableOrderWithTheirChildren) {
    const auto table = CardCommandTable();
    // Rows follow the layout's order, which places 25 and 26 before 22 to 24. The table has one
    // more row than codes, and that row is kMappingEnd.
    const int codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 25, 26, 22, 23, 24,
                         27, 28, 29};
    ASSERT_EQ(table.size(), std::size(codes) + 1);
    for (size_t i = 0; i < std::size(codes); ++i) {
        EXPECT_EQ(table[i].code, codes[i]) << i;
        // Every listed row has childIndex -1, and its name is the one CardCommandChild gives for
        // its code.
        EXPECT_EQ(table[i].childIndex, -1) << i;  // required rows
        EXPECT_STREQ(table[i].name, CardCommandChild(codes[i]));
    }
    EXPECT_EQ(table.back().code, panel::kMappingEnd);
}

TEST(CardCommandTable, ChildNamesAndCodes) {
    const struct {
        int code;
        const char* child;
    } cases[] = {{kCmdMore, "More"},          {kCmdBrowse, "Browse"},   {kCmdChooseCard, "chCard"},
                 {kCmdChooseModel, "chTjm"},  {kCmdChooseScript, "chTps"}, {kCmdPreview, "chMsg"},
                 {kCmdMusic, "Music"},        {kCmdMusicList, "#Music"}, {kCmdEffectList, "#Effect"},
                 {kCmdLoop, "%Loop"},         {kCmdAutoPlay, "%AutoPlay"}, {kCmdSaveDefault, "SaveD"},
                 {kCmdSave, "Save"},          {kCmdSend, "Send"},       {kCmdBack, "back"},
                 {kCmdBackTitle, "#back"},    {kCmdHelp, "HELP"},       {kCmdMini, "MINI"},
                 {kCmdClose, "CLOSE"},        {kCmdFontTool, "FontTool"}, {kCmdReset, "reset"},
                 {kCmdHead, "#head"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(CardCommandChild(c.code), c.child);
        // Each pair is checked both ways: code to child name and child name back to code.
        EXPECT_EQ(CardCommandOf(c.child), c.code) << c.child;
    }
    // Names are matched without regard to case. An unknown name or a null gives -1.
    EXPECT_EQ(CardCommandOf("BACK"), kCmdBack);  // names without regard to case
    EXPECT_EQ(CardCommandOf("Album"), -1);
    EXPECT_EQ(CardCommandOf(nullptr), -1);
    // 30 lies past the last code, 29, and -1 lies before the first; both give no child name.
    EXPECT_EQ(CardCommandChild(30), nullptr);
    EXPECT_EQ(CardCommandChild(-1), nullptr);
}

}  // namespace
