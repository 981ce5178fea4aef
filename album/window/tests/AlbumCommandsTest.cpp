// The album's commands as its toolbar, context menu and keys give them: the toolbar's
// names and the "Fit" button by display type, the menu trimmed for each list and moment
// (the album's own menu, no resource bundle), and the keys of both lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "album/window/AlbumCommands.h"
#include "album/window/AlbumMenuIds.h"
#include "album/window/ResourceDll.h"
#include "platform/win/Controls.h"
#include "platform/win/WinKeys.h"

using namespace album;
using namespace platform::win;

namespace {

// The popup's entries as "text" or "text (gray)", separators as "-".
std::vector<std::string> Entries(HMENU popup) {
    // Walks the popup by position so that separators, which carry no command, are listed too; a
    // grayed entry gets a suffix so one string records both its text and its state.
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        const UINT state = GetMenuState(popup, UINT(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            out.push_back("-");
            continue;
        }
        // GetMenuString cuts off any text longer than the buffer.
        char text[64];
        GetMenuString(popup, UINT(i), text, sizeof text, MF_BYPOSITION);
        out.push_back(std::string(text) + ((state & MF_GRAYED) ? " (gray)" : ""));
    }
    return out;
}

// Menu 13024 from the album's own resources, trimmed by `prepare`.
template <class Prepare>
std::vector<std::string> Trimmed(Prepare prepare) {
    // The empty folder makes the constructor skip the bundle search, so these tests see only the
    // album's built-in menu, whatever sits beside the test program.
    CResourceDll resources("");  // no bundle
    HMENU menu = resources.LoadMenu(menu::kMenu);
    // EXPECT rather than ASSERT, because ASSERT macros cannot be used in a function that returns a
    // value; the early return gives an empty list, which then fails the caller's comparison.
    EXPECT_NE(menu, nullptr);
    if (!menu) return {};
    // Position 0 is the menu's only popup and holds every entry; prepare edits it in place.
    HMENU popup = GetSubMenu(menu, 0);
    prepare(popup);
    auto out = Entries(popup);
    DestroyMenu(popup);
    DestroyMenu(menu);
    return out;
}

// With nothing trimmed, the texts, their order and the separators must match the built-in menu
// description exactly.
TEST(AlbumMenu, TheAlbumsOwnMenuHoldsEveryCommandInOrder) {
    EXPECT_EQ(Trimmed([](HMENU) {}),
              (std::vector<std::string>{"Move Up", "Move Down", "New Category", "-", "Rename", "Cut", "Copy", "Paste",
                                        "Delete", "-", "Change Display Mode", "-", "Launch Dovazoz Editor",
                                        "Launch Expression Editor", "Launch Web Editor"}));
    // A second pass checks that each entry except the separators maps to an album command, and
    // streams the id so a failure names it.
    CResourceDll resources("");
    EXPECT_FALSE(resources.hasLibrary());
    HMENU menu = resources.LoadMenu(menu::kMenu);
    HMENU popup = GetSubMenu(menu, 0);
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        const UINT id = GetMenuItemID(popup, i);
        if (!(GetMenuState(popup, UINT(i), MF_BYPOSITION) & MF_SEPARATOR)) {
            EXPECT_NE(MenuCommand(id), AlbumCommand::None) << id;
        }
    }
    DestroyMenu(popup);
    DestroyMenu(menu);
}

// On the category list the entries after Delete are removed, and so is Cut. Move Up, Move Down,
// Rename, Copy and Delete are enabled only when a category was clicked; New Category is always
// enabled.
TEST(AlbumMenu, CategoryListMenus) {
    struct Case {
        const char* what;
        CategoryMenuContext context;
        std::vector<std::string> entries;
    };
    // The flags read as: a category under the click, the clipboard full, the clipboard holding
    // items. Copied items paste only onto a category, while a copied category also pastes onto
    // empty space.
    const std::vector<Case> cases = {
        {"empty space, nothing copied", {false, false, false},
         {"Move Up (gray)", "Move Down (gray)", "New Category", "-", "Rename (gray)", "Copy (gray)", "Paste (gray)",
          "Delete (gray)"}},
        {"empty space, a category copied", {false, true, false},
         {"Move Up (gray)", "Move Down (gray)", "New Category", "-", "Rename (gray)", "Copy (gray)", "Paste",
          "Delete (gray)"}},
        {"empty space, items copied", {false, true, true},
         {"Move Up (gray)", "Move Down (gray)", "New Category", "-", "Rename (gray)", "Copy (gray)", "Paste (gray)",
          "Delete (gray)"}},
        {"a category, nothing copied", {true, false, false},
         {"Move Up", "Move Down", "New Category", "-", "Rename", "Copy", "Paste (gray)", "Delete"}},
        {"a category, items copied", {true, true, true},
         {"Move Up", "Move Down", "New Category", "-", "Rename", "Copy", "Paste", "Delete"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Trimmed([&](HMENU p) { PrepareCategoryMenu(p, c.context); }), c.entries) << c.what;
}

// On the item list, Move Up, Move Down, New Category and the first separator are removed, and only
// the launch entry for the display type is kept: Dovazoz for models, Expression for scripts, none
// for cards and frames.
TEST(AlbumMenu, ItemListMenus) {
    struct Case {
        const char* what;
        ItemMenuContext context;
        std::vector<std::string> entries;
    };
    // The fields are display type, an item clicked, several selected, editors hidden, items
    // copied. Rename is gray for a multiple selection and for cards and frames, and the launch
    // entry is gray on empty space.
    const std::vector<Case> cases = {
        {"a model", {DisplayType::Models, true, false, false, false},
         {"Rename", "Cut", "Copy", "Paste (gray)", "Delete", "-", "Change Display Mode", "-", "Launch Dovazoz Editor"}},
        {"a script, items copied", {DisplayType::Scripts, true, false, false, true},
         {"Rename", "Cut", "Copy", "Paste", "Delete", "-", "Change Display Mode", "-", "Launch Expression Editor"}},
        {"two models", {DisplayType::Models, true, true, false, false},
         {"Rename (gray)", "Cut", "Copy", "Paste (gray)", "Delete", "-", "Change Display Mode", "-",
          "Launch Dovazoz Editor"}},
        {"empty space of a script album", {DisplayType::Scripts, false, false, false, false},
         {"Rename (gray)", "Cut (gray)", "Copy (gray)", "Paste (gray)", "Delete (gray)", "-", "Change Display Mode",
          "-", "Launch Expression Editor (gray)"}},
        {"a card", {DisplayType::Cards, true, false, false, false},
         {"Rename (gray)", "Cut", "Copy", "Paste (gray)", "Delete", "-", "Change Display Mode"}},
        {"a frame", {DisplayType::Frames, true, false, false, true},
         {"Rename (gray)", "Cut", "Copy", "Paste", "Delete", "-", "Change Display Mode"}},
        {"a model, editors hidden by the host", {DisplayType::Models, true, false, true, false},
         {"Rename", "Cut", "Copy", "Paste (gray)", "Delete", "-", "Change Display Mode"}},
    };
    // When no launch entry remains, the separator before it is removed as well, so the menu ends
    // at Change Display Mode.
    for (const Case& c : cases)
        EXPECT_EQ(Trimmed([&](HMENU p) { PrepareItemMenu(p, c.context); }), c.entries) << c.what;
}

// A click name must match exactly, capitals included, so "MoveUP" runs but "moveup" does not; Fit
// opens the editor for the display type and does nothing for cards and frames.
TEST(AlbumToolbar, ClicksMatchNamesWithTheirCaseAndFitFollowsTheDisplayType) {
    struct Case {
        const char* name;
        DisplayType type;
        AlbumCommand command;
    };
    // "Expre" names a child that appears in the disabled lists, but clicking it runs nothing.
    const Case cases[] = {
        {"MoveUP", DisplayType::Models, AlbumCommand::MoveUp},
        {"MoveDown", DisplayType::Cards, AlbumCommand::MoveDown},
        {"Cut", DisplayType::Models, AlbumCommand::Cut},
        {"Copy", DisplayType::Models, AlbumCommand::Copy},
        {"Del", DisplayType::Frames, AlbumCommand::Delete},
        {"Paste", DisplayType::Scripts, AlbumCommand::Paste},
        {"Add", DisplayType::Models, AlbumCommand::NewCategory},
        {"Web", DisplayType::Cards, AlbumCommand::RequestPageSmith},
        {"View", DisplayType::Models, AlbumCommand::ToggleView},
        {"Fit", DisplayType::Models, AlbumCommand::RequestDovazozEditor},
        {"Fit", DisplayType::Scripts, AlbumCommand::RequestExpressionEditor},
        {"Fit", DisplayType::Cards, AlbumCommand::None},
        {"Fit", DisplayType::Frames, AlbumCommand::None},
        {"Expre", DisplayType::Scripts, AlbumCommand::None},
        {"moveup", DisplayType::Models, AlbumCommand::None},  // clicks keep their case
        {"DEL", DisplayType::Models, AlbumCommand::None},
        {"nope", DisplayType::Models, AlbumCommand::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToolbarCommand(c.name, c.type), c.command) << c.name << " " << int(c.type);
}

// The mode lists use lower-case names, which the toolbar finds without regard to case. Every type
// disables the same eight commands, cards and frames also disable "expre", and "view" is the only
// child enabled.
TEST(AlbumToolbar, ModesByDisplayType) {
    const std::vector<std::string> commands = {"moveup", "movedown", "add", "cut", "copy", "paste", "del", "fit"};
    for (DisplayType t : {DisplayType::Models, DisplayType::Scripts, DisplayType::Cards, DisplayType::Frames}) {
        const ToolbarMode mode = ToolbarModeFor(t);
        std::vector<std::string> disabled(mode.disabled.begin(), mode.disabled.end());
        std::vector<std::string> want = commands;
        if (t == DisplayType::Cards || t == DisplayType::Frames) want.push_back("expre");
        EXPECT_EQ(disabled, want) << int(t);
        EXPECT_EQ(std::vector<std::string>(mode.enabled.begin(), mode.enabled.end()), std::vector<std::string>{"view"});
        // Only the script album gives Fit face and state 1; every other type uses 0.
        EXPECT_EQ(mode.fitFace, t == DisplayType::Scripts ? 1 : 0) << int(t);
        EXPECT_EQ(mode.fitState, t == DisplayType::Scripts ? 1 : 0) << int(t);
    }
}

// Delete, F2, Ctrl+C and Ctrl+X work in both lists, and Ctrl+A only in the item list. Ctrl+V needs
// a full clipboard, and in the item list it must also hold items; plain letters and Enter give
// nothing.
TEST(AlbumKeys, KeysOfBothLists) {
    struct Case {
        ListKind list;
        UINT key;
        bool ctrl, full, items;
        AlbumCommand command;
    };
    const ListKind C = ListKind::Categories, I = ListKind::Items;
    const Case cases[] = {
        {C, VK_DELETE, false, false, false, AlbumCommand::Delete},
        {I, VK_DELETE, false, false, false, AlbumCommand::Delete},
        {C, VK_F2, false, false, false, AlbumCommand::Rename},
        {I, VK_F2, false, false, false, AlbumCommand::Rename},
        {I, 'A', true, false, false, AlbumCommand::SelectAll},
        {C, 'A', true, false, false, AlbumCommand::None},
        {I, 'A', false, false, false, AlbumCommand::None},
        {C, 'C', true, false, false, AlbumCommand::Copy},
        {I, 'C', true, false, false, AlbumCommand::Copy},
        {C, 'X', true, false, false, AlbumCommand::Cut},
        {I, 'X', true, false, false, AlbumCommand::Cut},
        {C, 'V', true, false, false, AlbumCommand::None},
        {C, 'V', true, true, false, AlbumCommand::Paste},   // a category copied
        {C, 'V', true, true, true, AlbumCommand::Paste},    // items: the category list pastes when full
        {I, 'V', true, true, false, AlbumCommand::None},    // the item list only pastes items
        {I, 'V', true, true, true, AlbumCommand::Paste},
        {I, 'C', false, false, false, AlbumCommand::None},
        {I, VK_RETURN, false, false, false, AlbumCommand::None},
    };
    for (const Case& c : cases) {
        // Only the three flags the cases vary are set; the other KeyContext members keep their
        // defaults.
        KeyContext k;
        k.ctrl = c.ctrl, k.clipboardFull = c.full, k.clipboardHoldsItems = c.items;
        EXPECT_EQ(KeyCommand(c.list, int(c.key), k), c.command) << int(c.list) << " " << c.key << " " << c.ctrl;
    }
}

}  // namespace
