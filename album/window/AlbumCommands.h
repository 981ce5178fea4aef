#pragma once
// What the toolbar's buttons, the context menu's entries and the lists' keys ask for, and
// how the context menu is trimmed and grayed for the list and the moment.
#include <string_view>
#include <vector>

#include "album/data/DisplayType.h"
#include "album/logic/AlbumView.h"
#include "platform/win/WinTypes.h"

namespace album {

class CAlbumCommandSink;

enum class AlbumCommand {
    None,
    MoveUp,
    MoveDown,
    NewCategory,
    Rename,  // label editing of the current entry (the list's own)
    Cut,
    Copy,
    Paste,
    Delete,
    ToggleView,
    RequestDovazozEditor,
    RequestExpressionEditor,
    RequestPageSmith,
    SelectAll,  // every item from 1 (the list's own)
};

// The sink's operation for a command; false for None and the lists' own commands.
bool RunSinkCommand(CAlbumCommandSink& sink, AlbumCommand command);

// A context-menu entry's command (None for an id the menu does not have).
AlbumCommand MenuCommand(unsigned id);

// A toolbar click: the child's name as clicked, compared with its letter case.
AlbumCommand ToolbarCommand(std::string_view childName, DisplayType type);

// What a toolbar shows for a display type: the "Fit" child's face and button state, and
// which children start disabled or enabled (names as the toolbar finds them, any case).
struct ToolbarMode {
    int fitFace = 0;
    int fitState = 0;
    std::vector<const char*> disabled;
    std::vector<const char*> enabled;
};
ToolbarMode ToolbarModeFor(DisplayType type);

// Key-down on a list. `ctrl`: a Control key is held.
struct KeyContext {
    bool ctrl = false;
    bool clipboardFull = false;
    bool clipboardHoldsItems = false;
};
AlbumCommand KeyCommand(ListKind list, int virtualKey, const KeyContext& context);

// Trims menu 13024's popup for a right click on the category list: `hit` an entry was
// under the mouse.
struct CategoryMenuContext {
    bool hit = false;
    bool clipboardFull = false;
    bool clipboardHoldsItems = false;
};
void PrepareCategoryMenu(platform::win::HMENU popup, const CategoryMenuContext& context);

// The same for the item list: `hit` an item (not the web entry) was under the mouse,
// `multiple` several items are selected.
struct ItemMenuContext {
    DisplayType type = DisplayType::Models;
    bool hit = false;
    bool multiple = false;
    bool hideLaunchEditor = false;
    bool clipboardHoldsItems = false;
};
void PrepareItemMenu(platform::win::HMENU popup, const ItemMenuContext& context);

}  // namespace album
