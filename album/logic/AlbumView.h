#pragma once
// Every window operation the album's logic needs: the category list, the item list, the
// toolbar, message boxes, the busy cursor and the way to the UI thread. The album's windows
// implement it; tests use a recording fake. All calls but Post come on the UI thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "panel/dialogs/MessageButtonList.h"

namespace album {

// One row of the category list; the icons are looked for in the category's folder
// ("icon_n.ico" and "icon_r.ico") and the view falls back to its own.
struct CategoryRow {
    std::string name;
    std::string folder;  // without trailing slash
};

// One row of the item list. Row 0 is the "Add from Web" entry.
struct ItemRow {
    int index = 0;                     // position in the list (0 the web entry)
    std::vector<std::string> columns;  // column 0 is the label
    std::string thumbnailKey;          // folder + name the thumbnail cache knows it by; empty for row 0
};

enum class ListKind { Categories, Items };

class AlbumView {
public:
    virtual ~AlbumView() = default;

    // ---- Category list ---------------------------------------------------------------
    virtual void FillCategories(const std::vector<CategoryRow>& rows) = 0;
    // Selects only that row, makes it current and scrolls it into view (-1: none).
    virtual void SelectCategory(int index) = 0;
    // The current row, -1 when none.
    virtual int CurrentCategory() const = 0;
    virtual void EditCategoryLabel(int index) = 0;
    // Moves the keyboard focus to that list.
    virtual void FocusList(ListKind list) = 0;

    // ---- Item list --------------------------------------------------------------------
    // Deletes every row and sets the columns for the kind (their titles through the
    // album's strings); the view's image lists are emptied too.
    virtual void ClearItems() = 0;
    // Appends rows (in index order) after the ones there.
    virtual void InsertItems(const std::vector<ItemRow>& rows) = 0;
    virtual int ItemCount() const = 0;
    // Indexes of the selected rows, ascending.
    virtual std::vector<int> SelectedItems() const = 0;
    virtual void SetItemSelected(int index, bool selected) = 0;
    // Selects only that row, makes it the current one and scrolls it into view.
    virtual void SelectOnlyItem(int index) = 0;
    virtual void SetItemText(int index, const std::string& text) = 0;
    // The row's picture is now the one of `thumbnailKey` (a renamed file's new path).
    virtual void SetItemThumbnail(int index, const std::string& thumbnailKey) = 0;
    virtual void EditItemLabel(int index) = 0;
    // true: report view with full-row selection; false: icon view.
    virtual void SetReportView(bool report) = 0;
    virtual void RepaintItems() = 0;
    // The thumbnail cache: forget every picture, or the one of a path (case ignored).
    virtual void ClearThumbnails() = 0;
    virtual void InvalidateThumbnail(const std::string& path) = 0;

    // ---- Toolbar (names without regard to case) ------------------------------------------
    // false when the toolbar has no child of that name (or no toolbar exists yet).
    virtual bool EnableButton(std::string_view name, bool enable) = 0;
    virtual void SetButtonState(std::string_view name, int state, int face) = 0;

    // ---- Message boxes ------------------------------------------------------------------
    // A skinned box of a standard type (MB_OK 0, MB_YESNO 4 ...); answers IDOK 1, IDYES 6,
    // IDNO 7, IDCANCEL 2.
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned type) = 0;
    // A box with the caller's button rows; answers the chosen row's id. `skipSkin`: the
    // overwrite question's own skin.
    virtual int MessageBox(const std::string& text, const std::string& caption,
                           const std::vector<panel::MSGBUTTONLIST>& buttons, bool skipSkin) = 0;

    // ---- Cursor and threads ---------------------------------------------------------------
    virtual void SetBusy(bool busy) = 0;
    // Runs `task` later on the UI thread; may be called from any thread.
    virtual void Post(std::function<void()> task) = 0;
};

}  // namespace album
