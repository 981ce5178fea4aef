/*
 * Turns the three kinds of input into one AlbumCommand: menu ids, toolbar child names and list
 * keys. RunSinkCommand then sends the command to the sink, except for None and the commands the
 * list carries out itself (Rename, SelectAll), for which it returns false. ToolbarModeFor gives a
 * toolbar's starting state for each display type. The two Prepare functions trim a context-menu
 * popup by removing and graying entries. Their removals by position count from the menu as it
 * stands after the earlier removals, so their order must not change.
 */
#include "album/window/AlbumCommands.h"

#include "album/logic/AlbumCommandSink.h"
#include "album/window/AlbumMenuIds.h"
#include "platform/win/Controls.h"
#include "platform/win/WinKeys.h"

namespace album {

namespace {

using namespace platform::win;

void Remove(HMENU m, unsigned id) { RemoveMenu(m, id, MF_BYCOMMAND); }
void RemoveAt(HMENU m, unsigned pos) { RemoveMenu(m, pos, MF_BYPOSITION); }
// With `gray` false this enables the entry again, which is how paste is turned back on.
void Gray(HMENU m, unsigned id, bool gray = true) { EnableMenuItem(m, id, MF_BYCOMMAND | (gray ? MF_GRAYED : MF_ENABLED)); }

}  // namespace

// A true result means the sink ran the command. With false, the caller handles it itself or
// ignores it.
bool RunSinkCommand(CAlbumCommandSink& sink, AlbumCommand command) {
    switch (command) {
    case AlbumCommand::MoveUp: sink.MoveUp(); return true;
    case AlbumCommand::MoveDown: sink.MoveDown(); return true;
    case AlbumCommand::NewCategory: sink.NewCategory(); return true;
    case AlbumCommand::Cut: sink.Cut(); return true;
    case AlbumCommand::Copy: sink.Copy(); return true;
    case AlbumCommand::Paste: sink.Paste(); return true;
    case AlbumCommand::Delete: sink.Delete(); return true;
    case AlbumCommand::ToggleView: sink.ToggleView(); return true;
    case AlbumCommand::RequestDovazozEditor: sink.RequestDovazozEditor(); return true;
    case AlbumCommand::RequestExpressionEditor: sink.RequestExpressionEditor(); return true;
    case AlbumCommand::RequestPageSmith: sink.RequestPageSmith(); return true;
    case AlbumCommand::None:
    case AlbumCommand::Rename:
    case AlbumCommand::SelectAll: return false;
    }
    // This line is reached only for a value outside the enumerators, such as a cast integer.
    return false;
}

AlbumCommand MenuCommand(unsigned id) {
    switch (id) {
    case menu::kMoveUp: return AlbumCommand::MoveUp;
    case menu::kMoveDown: return AlbumCommand::MoveDown;
    case menu::kNewCategory: return AlbumCommand::NewCategory;
    case menu::kRename: return AlbumCommand::Rename;
    case menu::kCut: return AlbumCommand::Cut;
    case menu::kCopy: return AlbumCommand::Copy;
    case menu::kPaste: return AlbumCommand::Paste;
    case menu::kDelete: return AlbumCommand::Delete;
    case menu::kChangeDisplayMode: return AlbumCommand::ToggleView;
    case menu::kLaunchDovazoz: return AlbumCommand::RequestDovazozEditor;
    case menu::kLaunchExpression: return AlbumCommand::RequestExpressionEditor;
    case menu::kLaunchWeb: return AlbumCommand::RequestPageSmith;
    default: return AlbumCommand::None;
    }
}

// Names are compared exactly: "MoveUP" matches but "moveup" does not. "Fit" depends on the display
// type: Models opens the Dovazoz editor, Scripts the expression editor, and other types get None.
AlbumCommand ToolbarCommand(std::string_view name, DisplayType type) {
    struct Row {
        std::string_view name;
        AlbumCommand command;
    };
    static constexpr Row kRows[] = {
        {"MoveUP", AlbumCommand::MoveUp}, {"MoveDown", AlbumCommand::MoveDown},   {"Cut", AlbumCommand::Cut},
        {"Copy", AlbumCommand::Copy},     {"Del", AlbumCommand::Delete},          {"Paste", AlbumCommand::Paste},
        {"Add", AlbumCommand::NewCategory}, {"Web", AlbumCommand::RequestPageSmith}, {"View", AlbumCommand::ToggleView},
    };
    for (const Row& r : kRows)
        if (r.name == name) return r.command;
    if (name == "Fit") {
        if (type == DisplayType::Models) return AlbumCommand::RequestDovazozEditor;
        if (type == DisplayType::Scripts) return AlbumCommand::RequestExpressionEditor;
    }
    return AlbumCommand::None;  // "Expre" and unknown children
}

ToolbarMode ToolbarModeFor(DisplayType type) {
    ToolbarMode mode;
    // The toolbar starts with every editing child disabled and only "view" enabled.
    mode.disabled = {"moveup", "movedown", "add", "cut", "copy", "paste", "del", "fit"};
    mode.enabled = {"view"};
    // Only Scripts changes the "Fit" child, setting both its face and its state to 1.
    if (type == DisplayType::Scripts) mode.fitFace = mode.fitState = 1;
    if (type == DisplayType::Cards || type == DisplayType::Frames) mode.disabled.push_back("expre");
    return mode;
}

AlbumCommand KeyCommand(ListKind list, int key, const KeyContext& c) {
    // Delete and F2 work in either list without Control.
    if (key == VK_DELETE) return AlbumCommand::Delete;
    if (key == VK_F2) return AlbumCommand::Rename;
    if (!c.ctrl) return AlbumCommand::None;
    switch (key) {
    // Ctrl+A selects all only in the item list and does nothing in the category list.
    case 'A': return list == ListKind::Items ? AlbumCommand::SelectAll : AlbumCommand::None;
    case 'C': return AlbumCommand::Copy;
    case 'X': return AlbumCommand::Cut;
    case 'V': {
        // The item list pastes only when the clipboard holds items, while the category list
        // accepts any clipboard content. Ctrl+V on the item list with a full clipboard that holds
        // no items gives None.
        const bool may = list == ListKind::Items ? c.clipboardHoldsItems : c.clipboardFull;
        return may ? AlbumCommand::Paste : AlbumCommand::None;
    }
    default: return AlbumCommand::None;
    }
}

void PrepareCategoryMenu(HMENU m, const CategoryMenuContext& c) {
    Remove(m, menu::kLaunchWeb);
    Remove(m, menu::kLaunchExpression);
    Remove(m, menu::kLaunchDovazoz);
    // Positions 11 and 9 are counted after the removals above them, so moving these calls would
    // remove different entries.
    RemoveAt(m, 11);
    Remove(m, menu::kChangeDisplayMode);
    RemoveAt(m, 9);
    Remove(m, menu::kCut);
    // Paste starts grayed, and the branches below enable it again where it applies.
    Gray(m, menu::kPaste);
    if (!c.hit) {
        for (unsigned id : {menu::kRename, menu::kMoveUp, menu::kMoveDown, menu::kCopy, menu::kDelete}) Gray(m, id);
        // With no entry under the mouse, paste is enabled only for clipboard content that is not
        // items.
        if (c.clipboardFull && !c.clipboardHoldsItems) Gray(m, menu::kPaste, false);
    } else if (c.clipboardFull) {
        Gray(m, menu::kPaste, false);
    }
}

void PrepareItemMenu(HMENU m, const ItemMenuContext& c) {
    Remove(m, menu::kMoveUp);
    Remove(m, menu::kMoveDown);
    Remove(m, menu::kNewCategory);
    // Position 0 is counted after the three removals above.
    RemoveAt(m, 0);
    Remove(m, menu::kLaunchWeb);
    const bool cardsOrFrames = c.type == DisplayType::Cards || c.type == DisplayType::Frames;
    // Cards, Frames or a hidden editor lose both editor entries and position 7. Models keep only
    // Dovazoz, and any other type (Scripts) keeps only the expression editor.
    if (cardsOrFrames || c.hideLaunchEditor) {
        Remove(m, menu::kLaunchDovazoz);
        Remove(m, menu::kLaunchExpression);
        RemoveAt(m, 7);
    } else if (c.type == DisplayType::Models) {
        Remove(m, menu::kLaunchExpression);
    } else {
        Remove(m, menu::kLaunchDovazoz);
    }
    // Rename is grayed for several selected items and for every Cards or Frames list.
    if (c.multiple || cardsOrFrames) Gray(m, menu::kRename);
    // Some of these ids may already be removed above; graying an id the menu no longer has changes
    // nothing.
    if (!c.hit)
        for (unsigned id : {menu::kRename, menu::kCut, menu::kCopy, menu::kDelete, menu::kLaunchDovazoz,
                            menu::kLaunchExpression})
            Gray(m, id);
    // Whether or not an item was hit, paste is enabled only when the clipboard holds items.
    Gray(m, menu::kPaste, !c.clipboardHoldsItems);
}

}  // namespace album
