// The album panel's input: the lists' notices, their keys and their context menus.
#include <cstring>

#include "album/logic/AlbumCommandSink.h"
#include "album/logic/AlbumStrings.h"
#include "album/window/AlbumContent.h"
#include "album/window/AlbumMenuIds.h"
#include "platform/win/Controls.h"
#include "platform/win/User.h"
#include "platform/win/WinKeys.h"

namespace album {

using namespace platform::win;

namespace {

// True only for a change into the selected state: the state field must have changed, the new state
// must hold LVIS_SELECTED and the old one must not. A notice that repeats a selected state, or
// only moves focus, does not count.
bool BecameSelected(const NMLISTVIEW* nm) {
    return (nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED);
}
// The mirror of BecameSelected: true only when a state change drops LVIS_SELECTED from a row that
// had it.
bool LostSelection(const NMLISTVIEW* nm) {
    return (nm->uChanged & LVIF_STATE) && !(nm->uNewState & LVIS_SELECTED) && (nm->uOldState & LVIS_SELECTED);
}

// The entry under the mouse, -1 when none.
int EntryUnderCursor(HWND list, POINT* screen) {
    // `screen` keeps the cursor in screen coordinates for the caller, which opens the menu there;
    // only the hit-test copy is turned into list client coordinates.
    GetCursorPos(screen);
    LVHITTESTINFO hit;
    hit.pt = *screen;
    ScreenToClient(list, &hit.pt);
    // LVM_HITTEST returns the row under the point, or -1 when the point lies on no row.
    return int(SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

}  // namespace

// A notice belongs to a list when either its control id or its sending window matches; anything
// else, or a null header, is left unhandled with 0.
int CAlbumContent::OnListNotify(int id, NMHDR* header) {
    if (!header) return 0;
    if (id == kCategoryListId || header->hwndFrom == categoryList_) return OnCategoryNotify(header);
    if (id == kItemListId || header->hwndFrom == itemList_) return OnItemNotify(header);
    return 0;
}

int CAlbumContent::OnCategoryNotify(NMHDR* header) {
    CAlbumCommandSink& sink = core_.sink();
    switch (header->code) {
    case LVN_ITEMCHANGED: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
        // The notice is ignored in four cases: while the album itself changes the lists, while the
        // category menu borrows the selection, for a change that is not a fresh selection, and for
        // the category already current (so it is not opened twice).
        if (quiet_ || menuOpen_ || !BecameSelected(nm) || nm->iItem == core_.currentCategory()) return 1;
        core_.SetCurrentCategory(nm->iItem);
        sink.OpenCurrentCategory();
        return 1;
    }
    // A click on another row opens it, as a selection would; CategorySelected is told on every
    // click, including one on empty space (iItem -1) or on the current row.
    case NM_CLICK: {
        auto* nm = reinterpret_cast<NMITEMACTIVATE*>(header);
        if (nm->iItem >= 0 && nm->iItem != core_.currentCategory()) {
            core_.SetCurrentCategory(nm->iItem);
            sink.OpenCurrentCategory();
        }
        sink.CategorySelected();
        return 1;
    }
    // A double click puts the list's selection back on the current category.
    case NM_DBLCLK: SelectCategory(core_.currentCategory()); return 1;
    case NM_SETFOCUS: sink.CategoryListFocused(); return 1;
    case NM_KILLFOCUS: sink.CategoryListKillFocus(); return 1;
    case NM_RCLICK: CategoryContextMenu(); return 1;
    case LVN_KEYDOWN: OnKey(ListKind::Categories, reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey); return 1;
    case LVN_BEGINDRAG: return 1;  // the lists take no part in drag and drop
    // Returning 0 lets the list start in-place editing of a category name.
    case LVN_BEGINLABELEDIT: return 0;
    case LVN_ENDLABELEDIT: {
        auto* di = reinterpret_cast<NMLVDISPINFO*>(header);
        // Returning 0 leaves the old label in place.
        if (!di->item.pszText) return 0;  // cancelled
        // The album refuses an empty or over-long name with its message, else renames
        // the category, writes its info file and shows the lists again.
        sink.RenameCategory(di->item.iItem, di->item.pszText);
        return 0;  // the album shows the new name itself
    }
    default: return 0;
    }
}

int CAlbumContent::OnItemNotify(NMHDR* header) {
    CAlbumCommandSink& sink = core_.sink();
    switch (header->code) {
    case LVN_ITEMCHANGED: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
        // Selection changes made by the album itself are swallowed here, so filling or reselecting
        // the list is not taken as the user's doing.
        if (quiet_) return 1;
        if (BecameSelected(nm)) {
            // Row 0 is the web entry and never reaches ItemSelected.
            if (nm->iItem == 0) {
                SetItemSelected(0, false);  // the web entry never stays selected
            } else {
                sink.ItemSelected();
            }
        } else if (LostSelection(nm) && SelectedItems().empty()) {
            sink.NoItemSelected();
        }
        return 1;
    }
    case NM_CLICK: {
        auto* nm = reinterpret_cast<NMITEMACTIVATE*>(header);
        const size_t selected = SelectedItems().size();
        // One item shows it; several tell the host so with an empty selection.
        if (nm->iItem < 0 && selected == 0) {
            sink.NoItemSelected();
        } else if (selected >= 1) {
            sink.ShowItem();
        }
        return 1;
    }
    case NM_DBLCLK: {
        auto* nm = reinterpret_cast<NMITEMACTIVATE*>(header);
        // The web entry leads to the internet only when no row is selected; a double click on a
        // real row (above 0) is passed on, and one on empty space (-1) does nothing.
        if (nm->iItem == 0 && SelectedItems().empty()) {
            sink.GoToInternet();
        } else if (nm->iItem > 0) {
            sink.ItemDoubleClicked();
        }
        return 1;
    }
    case NM_SETFOCUS: sink.ItemListFocused(); return 1;
    case NM_RCLICK: ItemContextMenu(); return 1;
    case LVN_KEYDOWN: OnKey(ListKind::Items, reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey); return 1;
    case LVN_BEGINDRAG: return 1;
    case LVN_BEGINLABELEDIT: {
        auto* di = reinterpret_cast<NMLVDISPINFO*>(header);
        const DisplayType type = core_.displayType();
        // Nonzero refuses the edit: the web entry and negative rows are never renamed, and no
        // label can be edited in Cards or Frames display.
        const bool refuse = di->item.iItem <= 0 || type == DisplayType::Cards || type == DisplayType::Frames;
        return refuse ? 1 : 0;
    }
    case LVN_ENDLABELEDIT: {
        auto* di = reinterpret_cast<NMLVDISPINFO*>(header);
        if (!di->item.pszText) return 0;
        // An empty name is refused here with the message, and the album is not asked.
        if (!*di->item.pszText) {
            MessageBox(resources_->Load(text::kNameEmpty), resources_->Load(text::kRenameCaption), MB_OK);
            return 0;
        }
        sink.RenameItem(di->item.iItem, 0, di->item.pszText);
        // Returning 0 leaves the list's own text unchanged, so the new name shows only once the
        // rename sets it.
        return 0;
    }
    default: return 0;
    }
}

void CAlbumContent::OnKey(ListKind list, int key) {
    KeyContext context;
    // GetKeyState's high bit, read as a negative value, means Ctrl is down.
    context.ctrl = GetKeyState(VK_CONTROL) < 0;
    context.clipboardFull = core_.clipboard().full;
    // Items on the clipboard count only when it is also full.
    context.clipboardHoldsItems = core_.clipboard().full && core_.clipboard().holdsItems;
    RunCommand(list, KeyCommand(list, key, context));
}

// Rename and SelectAll need the list windows, so they are handled here; every other command goes
// to RunSinkCommand with the album's sink.
void CAlbumContent::RunCommand(ListKind list, AlbumCommand command) {
    switch (command) {
    case AlbumCommand::Rename:
        if (list == ListKind::Categories) {
            EditCategoryLabel(CurrentCategory());
        } else {
            // The focused row is preferred; when that is the web entry or missing, the first
            // selected row is used, else -1. Example: focus on row 0 with rows 3 and 5 selected
            // edits row 3.
            const int focused = itemList_ ? int(SendMessage(itemList_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED)) : -1;
            const std::vector<int> selected = SelectedItems();
            EditItemLabel(focused > 0 ? focused : selected.empty() ? -1 : selected.front());
        }
        return;
    case AlbumCommand::SelectAll:
        // Starts at 1 so the web entry is never selected. Rows are added to the selection without
        // clearing others, and quiet_ stays 0, so the list's change notices reach the album as
        // clicks would.
        for (int i = 1; i < ItemCount(); ++i) SelectAsClicked(i);
        return;
    default: RunSinkCommand(core_.sink(), command); return;
    }
}

void CAlbumContent::SelectAsClicked(int item) {
    LVITEM it;
    // Only the selected bit is written through stateMask; focus and other state stay as they are.
    it.state = LVIS_SELECTED;
    it.stateMask = LVIS_SELECTED;
    SendMessage(itemList_, LVM_SETITEMSTATE, WPARAM(item), reinterpret_cast<LPARAM>(&it));
}

void CAlbumContent::CategoryContextMenu() {
    if (!categoryList_) return;
    FocusList(ListKind::Categories);
    int remembered = CurrentCategory();
    POINT at;
    const int hit = EntryUnderCursor(categoryList_, &at);
    const bool changed = hit >= 0 && hit != remembered;
    // While menuOpen_ is set, OnCategoryNotify ignores the selection change from SelectCategory
    // below, so a right click does not open the category; the current category is set directly
    // instead.
    menuOpen_ = true;
    if (hit >= 0) {
        SelectCategory(hit);
        core_.SetCurrentCategory(hit);
    }
    HMENU menu = resources_->LoadMenu(menu::kMenu);
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    UINT chosen = 0;
    if (popup) {
        CategoryMenuContext context;
        context.hit = hit >= 0;
        context.clipboardFull = core_.clipboard().full;
        context.clipboardHoldsItems = core_.clipboard().holdsItems;
        PrepareCategoryMenu(popup, context);
        // TPM_RETURNCMD returns the chosen id (0 when dismissed) instead of posting WM_COMMAND, so
        // the command runs here while menuOpen_ still holds.
        chosen = UINT(TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, categoryList_, nullptr));
    }
    if (popup) DestroyMenu(popup);
    if (menu) DestroyMenu(menu);
    const AlbumCommand command = MenuCommand(chosen);
    RunCommand(ListKind::Categories, command);
    menuOpen_ = false;
    // The right click only borrowed the selection for its command.
    if (changed && (command == AlbumCommand::None || command == AlbumCommand::Paste || command == AlbumCommand::Copy) &&
        remembered >= 0 && remembered < int(SendMessage(categoryList_, LVM_GETITEMCOUNT, 0, 0))) {
        // The old selection is put back only when the click moved it, the command was none, copy
        // or paste, and the old row still exists. Example: current 2, right click on 5, Copy: row
        // 5 is copied, then row 2 is current again.
        SelectCategory(remembered);
        core_.SetCurrentCategory(remembered);
    }
}

void CAlbumContent::ItemContextMenu() {
    if (!itemList_) return;
    POINT at;
    const int hit = EntryUnderCursor(itemList_, &at);
    if (hit == 0) return;  // the web entry has no menu
    const std::vector<int> selected = SelectedItems();
    // A right click on an unselected row makes it the only selection and shows it; a right click
    // inside a selection keeps the whole selection for the command.
    if (hit > 0 && std::find(selected.begin(), selected.end(), hit) == selected.end()) {
        SelectOnlyItem(hit);
        core_.sink().ShowItem();
    }
    FocusList(ListKind::Items);
    HMENU menu = resources_->LoadMenu(menu::kMenu);
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    UINT chosen = 0;
    if (popup) {
        ItemMenuContext context;
        context.type = core_.displayType();
        context.hit = hit > 0;
        // Counted after the reselection above, so it reflects what the command will act on.
        context.multiple = SelectedItems().size() > 1;
        context.hideLaunchEditor = core_.hideLaunchEditor();
        context.clipboardHoldsItems = core_.clipboard().full && core_.clipboard().holdsItems;
        PrepareItemMenu(popup, context);
        chosen = UINT(TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, itemList_,
                                     nullptr));
    }
    if (popup) DestroyMenu(popup);
    if (menu) DestroyMenu(menu);
    const AlbumCommand command = MenuCommand(chosen);
    if (command == AlbumCommand::Rename) {
        // Rename from this menu edits the row that was right-clicked, not the focused one.
        EditItemLabel(hit);
    } else {
        RunCommand(ListKind::Items, command);
    }
}

}  // namespace album
