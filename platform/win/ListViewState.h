#pragma once
// State and geometry shared by the list view's message handling and its drawing. Only
// the list view's own sources include this.
#include <string>
#include <vector>

#include "platform/win/ControlSupport.h"
#include "platform/win/ListView.h"

namespace platform::win::detail {

struct ListViewItem {
    std::vector<std::string> texts;  // [0] the label, then sub-items by number
    bool textCallback = false;
    int image = 0;
    UINT state = 0;
    LPARAM param = 0;
};

struct ListViewColumn {
    std::string text;
    int width = 60;
    int fmt = LVCFMT_LEFT;
    int subItem = 0;
};

struct ListViewState {
    std::vector<ListViewItem> items;
    std::vector<ListViewColumn> columns;
    HIMAGELIST normal = nullptr, small = nullptr, stateImages = nullptr;
    DWORD exStyle = 0;
    COLORREF bk = CLR_DEFAULT, text = CLR_DEFAULT, textBk = CLR_DEFAULT;
    HBITMAP bkImage = nullptr;
    bool ownBkImage = false, tileBkImage = false;
    int top = 0;  // first visible row
    int mark = -1, hot = -1;
    SIZE spacing;  // icon view cell; 0: from the image list and the font
    DWORD hoverTime = DWORD(-1);
    HFONT font = nullptr;
    bool focus = false, redraw = true;
    HWND bar = nullptr;
    // Label editing.
    HWND edit = nullptr;
    int editItem = -1;
    bool ending = false;
    int pendingEdit = -1;  // item whose label a second click asked to edit (after the double-click time)
    int pressItem = -1;
    bool pressWasSelected = false;
    bool afterDoubleClick = false;  // the release of a double click is no click of its own
};

DWORD ListViewStyle(HWND h);
inline DWORD ListViewView(HWND h) { return ListViewStyle(h) & LVS_TYPEMASK; }

// Where things are, for the current view, font, image lists and scroll position.
struct ListViewGeometry {
    int view = 0;
    int width = 0, height = 0;  // the item area (the scroll bar excluded)
    int header = 0;             // report header height
    int cellW = 0, cellH = 0;   // one item (rows of the report and list views: full width)
    int perRow = 1;
    int rows = 0, page = 1;     // all rows and whole rows in view
    int fontH = 0;
    int imageW = 0, imageH = 0;  // the image list of this view
};
ListViewGeometry MeasureListView(HWND h, const ListViewState* st);
// An item's rectangle (LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL, LVIR_SELECTBOUNDS) in client
// coordinates; in report view `sub` > 0 gives that column's cell.
RECT ListViewItemRect(HWND h, const ListViewState* st, const ListViewGeometry& g, int item, int code, int sub = 0);
// The item (and its part, LVHT_*) at a client point; -1 when none.
int ListViewHitTest(HWND h, const ListViewState* st, const ListViewGeometry& g, POINT pt, UINT* flags, int* sub);
// The range of items at least partly in view.
void ListViewVisibleRange(const ListViewState* st, const ListViewGeometry& g, int* first, int* last);
// A column's left edge (report view).
int ListViewColumnLeft(const ListViewState* st, int column);
// The text and image of an item as shown, asking the parent for callback values.
std::string ListViewText(HWND h, const ListViewState* st, int item, int sub);
int ListViewImage(HWND h, const ListViewState* st, int item);
void PaintListView(HWND h, HDC dc, ListViewState* st);

}  // namespace platform::win::detail
