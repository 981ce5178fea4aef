/*
 * Defines the numbers and records for talking to a list view window, whose class name is
 * WC_LISTVIEW. A caller sends an LVM_ message with an LVITEM, LVCOLUMN, LVHITTESTINFO, LVFINDINFO
 * or LVBKIMAGE record, and sets that record's mask bits to say which fields it carries. The
 * control reports back to its parent through WM_NOTIFY. The payload of each notice starts with an
 * NMHDR, and its code is an LVN_ or NM_ value. Custom drawing also runs through the parent: the
 * control sends an NMLVCUSTOMDRAW for each CDDS_ stage, and the parent's CDRF_ answer decides what
 * gets drawn by default and which later stages are sent.
 */
#pragma once
// List views ("SysListView32"): icon, small-icon, list and report views over items with
// text, sub-item texts, an image, a state and a caller value; image lists, columns,
// selection and focus, sorting, custom drawing, label editing and LVN_/NM_ notifications.
#include "platform/win/ImageList.h"
#include "platform/win/User.h"

namespace platform::win {

// Window class name used to create the control; it is a narrow string, matching the char-based
// records below.
inline constexpr const char* WC_LISTVIEW = "SysListView32";

// Styles.
inline constexpr DWORD LVS_ICON = 0x0000;
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SMALLICON = 0x0002;
inline constexpr DWORD LVS_LIST = 0x0003;
// The low two style bits select the view, so the four view styles above exclude each other; mask
// with this before comparing, since LVS_ICON is zero and cannot be tested as a bit.
inline constexpr DWORD LVS_TYPEMASK = 0x0003;
// The remaining LVS_ values are single independent bits that can be ORed with one view value.
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_SORTASCENDING = 0x0010;
inline constexpr DWORD LVS_SORTDESCENDING = 0x0020;
inline constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
inline constexpr DWORD LVS_NOLABELWRAP = 0x0080;
inline constexpr DWORD LVS_AUTOARRANGE = 0x0100;
inline constexpr DWORD LVS_EDITLABELS = 0x0200;
inline constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
inline constexpr DWORD LVS_ALIGNLEFT = 0x0800;
inline constexpr DWORD LVS_NOSCROLL = 0x2000;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr DWORD LVS_NOSORTHEADER = 0x8000;
// Extended styles live in their own DWORD, set through LVM_SETEXTENDEDLISTVIEWSTYLE, so their
// values overlap the window style bits without clashing.
inline constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
inline constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x0002;
inline constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
inline constexpr DWORD LVS_EX_TRACKSELECT = 0x0008;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;
inline constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x0040;
inline constexpr DWORD LVS_EX_TWOCLICKACTIVATE = 0x0080;
// View codes for LVM_SETVIEW and LVM_GETVIEW, numbered the same as the LVS_ type values: details
// is 1 like LVS_REPORT, and list is 3 like LVS_LIST.
inline constexpr DWORD LV_VIEW_ICON = 0;
inline constexpr DWORD LV_VIEW_DETAILS = 1;
inline constexpr DWORD LV_VIEW_SMALLICON = 2;
inline constexpr DWORD LV_VIEW_LIST = 3;

// Messages.
inline constexpr UINT LVM_FIRST = 0x1000;
// Each message is LVM_FIRST plus a fixed offset, so LVM_GETBKCOLOR is 0x1000 and LVM_SETVIEW is
// 0x1000 + 142 = 0x108E.
inline constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0;
inline constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
inline constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
inline constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
inline constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr UINT LVM_GETITEM = LVM_FIRST + 5;
inline constexpr UINT LVM_SETITEM = LVM_FIRST + 6;
inline constexpr UINT LVM_INSERTITEM = LVM_FIRST + 7;
inline constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
inline constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
inline constexpr UINT LVM_FINDITEM = LVM_FIRST + 13;
inline constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
inline constexpr UINT LVM_SETITEMPOSITION = LVM_FIRST + 15;
inline constexpr UINT LVM_GETITEMPOSITION = LVM_FIRST + 16;
inline constexpr UINT LVM_GETSTRINGWIDTH = LVM_FIRST + 17;
inline constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
inline constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
inline constexpr UINT LVM_SCROLL = LVM_FIRST + 20;
inline constexpr UINT LVM_REDRAWITEMS = LVM_FIRST + 21;
inline constexpr UINT LVM_ARRANGE = LVM_FIRST + 22;
inline constexpr UINT LVM_EDITLABEL = LVM_FIRST + 23;
inline constexpr UINT LVM_GETEDITCONTROL = LVM_FIRST + 24;
inline constexpr UINT LVM_GETCOLUMN = LVM_FIRST + 25;
inline constexpr UINT LVM_SETCOLUMN = LVM_FIRST + 26;
inline constexpr UINT LVM_INSERTCOLUMN = LVM_FIRST + 27;
inline constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
inline constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
inline constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
inline constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;
inline constexpr UINT LVM_GETVIEWRECT = LVM_FIRST + 34;
inline constexpr UINT LVM_GETTEXTCOLOR = LVM_FIRST + 35;
inline constexpr UINT LVM_SETTEXTCOLOR = LVM_FIRST + 36;
inline constexpr UINT LVM_GETTEXTBKCOLOR = LVM_FIRST + 37;
inline constexpr UINT LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;
inline constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
inline constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
inline constexpr UINT LVM_GETORIGIN = LVM_FIRST + 41;
inline constexpr UINT LVM_UPDATE = LVM_FIRST + 42;
inline constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
inline constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
inline constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 45;
inline constexpr UINT LVM_SETITEMTEXT = LVM_FIRST + 46;
inline constexpr UINT LVM_SETITEMCOUNT = LVM_FIRST + 47;
inline constexpr UINT LVM_SORTITEMS = LVM_FIRST + 48;
inline constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
inline constexpr UINT LVM_GETITEMSPACING = LVM_FIRST + 51;
inline constexpr UINT LVM_SETICONSPACING = LVM_FIRST + 53;
inline constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
inline constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
inline constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;
inline constexpr UINT LVM_SUBITEMHITTEST = LVM_FIRST + 57;
inline constexpr UINT LVM_SETHOTITEM = LVM_FIRST + 60;
inline constexpr UINT LVM_GETHOTITEM = LVM_FIRST + 61;
inline constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
inline constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;
inline constexpr UINT LVM_SETBKIMAGE = LVM_FIRST + 68;
inline constexpr UINT LVM_GETBKIMAGE = LVM_FIRST + 69;
inline constexpr UINT LVM_SETHOVERTIME = LVM_FIRST + 71;
inline constexpr UINT LVM_GETHOVERTIME = LVM_FIRST + 72;
inline constexpr UINT LVM_SETVIEW = LVM_FIRST + 142;
inline constexpr UINT LVM_GETVIEW = LVM_FIRST + 143;
inline constexpr UINT LVM_CANCELEDITLABEL = LVM_FIRST + 179;

// Notifications (WM_NOTIFY codes).
inline constexpr UINT LVN_FIRST = UINT(-100);
// Notification codes count down from LVN_FIRST, which wraps to a large unsigned number;
// LVN_GETDISPINFO is therefore UINT(-150), and the codes must be compared as UINT values.
inline constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0;
inline constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
inline constexpr UINT LVN_INSERTITEM = LVN_FIRST - 2;
inline constexpr UINT LVN_DELETEITEM = LVN_FIRST - 3;
inline constexpr UINT LVN_DELETEALLITEMS = LVN_FIRST - 4;
inline constexpr UINT LVN_BEGINLABELEDIT = LVN_FIRST - 5;
inline constexpr UINT LVN_ENDLABELEDIT = LVN_FIRST - 6;
inline constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;
inline constexpr UINT LVN_BEGINDRAG = LVN_FIRST - 9;
inline constexpr UINT LVN_ITEMACTIVATE = LVN_FIRST - 14;
inline constexpr UINT LVN_HOTTRACK = LVN_FIRST - 21;
inline constexpr UINT LVN_GETDISPINFO = LVN_FIRST - 50;
inline constexpr UINT LVN_SETDISPINFO = LVN_FIRST - 51;
inline constexpr UINT LVN_KEYDOWN = LVN_FIRST - 55;

// Item and column records.
inline constexpr UINT LVIF_TEXT = 0x0001;
// Mask bits for LVITEM.mask that name the fields a call reads or writes; fields whose bit is clear
// are ignored.
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr UINT LVIF_INDENT = 0x0010;
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVIS_CUT = 0x0004;
inline constexpr UINT LVIS_DROPHILITED = 0x0008;
// These two masks hold indexes rather than flags: the overlay image index sits in bits 8 to 11 and
// the state image index in bits 12 to 15, so state image 2 is stored as 0x2000.
inline constexpr UINT LVIS_OVERLAYMASK = 0x0F00;
inline constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
// Flags for LVM_GETNEXTITEM; LVNI_ALL is zero, so it means no filter rather than a testable bit.
inline constexpr UINT LVNI_ALL = 0x0000;
inline constexpr UINT LVNI_FOCUSED = 0x0001;
inline constexpr UINT LVNI_SELECTED = 0x0002;
inline constexpr UINT LVNI_ABOVE = 0x0100;
inline constexpr UINT LVNI_BELOW = 0x0200;
inline constexpr UINT LVNI_TOLEFT = 0x0400;
inline constexpr UINT LVNI_TORIGHT = 0x0800;
// Selects which image list LVM_SETIMAGELIST or LVM_GETIMAGELIST acts on; the icon view draws from
// the normal list and the other views from the small list.
inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;
inline constexpr int LVSIL_STATE = 2;
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
// Passed as a column width in place of a pixel count; the negative values cannot be confused with
// real widths.
inline constexpr int LVSCW_AUTOSIZE = -1;
inline constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;
// Parts of an item that LVM_GETITEMRECT can return; any code other than icon, label or select
// bounds yields the whole item bounds.
inline constexpr int LVIR_BOUNDS = 0;
inline constexpr int LVIR_ICON = 1;
inline constexpr int LVIR_LABEL = 2;
inline constexpr int LVIR_SELECTBOUNDS = 3;
inline constexpr UINT LVHT_NOWHERE = 0x0001;
inline constexpr UINT LVHT_ONITEMICON = 0x0002;
inline constexpr UINT LVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
// LVHT_ONITEM is the union of the icon, label and state icon bits (0x2 | 0x4 | 0x8), so test for
// it with a bitwise AND rather than equality.
inline constexpr UINT LVHT_ONITEM = 0x000E;
inline constexpr UINT LVHT_ABOVE = 0x0008;
inline constexpr UINT LVHT_BELOW = 0x0010;
inline constexpr UINT LVFI_PARAM = 0x0001;
inline constexpr UINT LVFI_STRING = 0x0002;
inline constexpr UINT LVFI_PARTIAL = 0x0008;
inline constexpr UINT LVFI_WRAP = 0x0020;
// Source and style are separate fields of ulFlags, so a tiled bitmap is LVBKIF_SOURCE_HBITMAP |
// LVBKIF_STYLE_TILE, which is 0x0011.
inline constexpr UINT LVBKIF_SOURCE_NONE = 0x0000;
inline constexpr UINT LVBKIF_SOURCE_HBITMAP = 0x0001;
inline constexpr UINT LVBKIF_SOURCE_URL = 0x0002;
inline constexpr UINT LVBKIF_STYLE_NORMAL = 0x0000;
inline constexpr UINT LVBKIF_STYLE_TILE = 0x0010;
// Sentinel put in pszText to mean that the parent supplies the text through LVN_GETDISPINFO; it is
// not a readable address. It cannot be constexpr because reinterpret_cast is not allowed in
// constant expressions.
inline char* const LPSTR_TEXTCALLBACK = reinterpret_cast<char*>(-1);
// Image index telling the control to ask the parent for the image through LVN_GETDISPINFO each
// time it is needed.
inline constexpr int I_IMAGECALLBACK = -1;
// CtlType value placed in the DRAWITEMSTRUCT when an owner-drawn report view asks its parent to
// draw a row.
inline constexpr UINT ODT_LISTVIEW = 102;

// Item record: mask says which fields are meaningful, and stateMask says which bits of state a set
// or get touches, so other state bits are left alone.
struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    // When text is read, this is a caller-owned buffer of cchTextMax chars; when text is set, it
    // may be LPSTR_TEXTCALLBACK. A parent answering LVN_GETDISPINFO may replace the pointer with
    // its own string.
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
    int iIndent = 0;
};
// Column record; iSubItem names which item text the column shows, so display order and sub-item
// order can differ.
struct LVCOLUMN {
    UINT mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
};
// iItem defaults to -1, the value a hit test leaves when no item is under pt.
struct LVHITTESTINFO {
    POINT pt;
    UINT flags = 0;
    int iItem = -1;
    int iSubItem = 0;
};
// flags select whether psz, lParam or pt is the search key; LVFI_WRAP continues from the start
// when the end is reached.
struct LVFINDINFO {
    UINT flags = 0;
    const char* psz = nullptr;
    LPARAM lParam = 0;
    POINT pt;
    UINT vkDirection = 0;
};
// Background picture record; the offsets are percentages of the client area.
struct LVBKIMAGE {
    UINT ulFlags = 0;
    HBITMAP hbm = nullptr;
    char* pszImage = nullptr;
    UINT cchImageMax = 0;
    int xOffsetPercent = 0;
    int yOffsetPercent = 0;
};
// Every notification payload begins with an NMHDR, so a receiver given the header pointer can cast
// it back to the full record.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
};
// Same layout as NMLISTVIEW plus the modifier keys held at activation, so the shared fields can be
// read through either type.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
    UINT uKeyFlags = 0;
};
// The parent answers LVN_GETDISPINFO by filling item, guided by item.mask.
struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};
// Payload of LVN_KEYDOWN, carrying the virtual key pressed.
struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey = 0;
    UINT flags = 0;
};
using PFNLVCOMPARE = int (*)(LPARAM item1, LPARAM item2, LPARAM sortParam);

// Custom drawing (NM_CUSTOMDRAW): the stages and the answers that steer them.
inline constexpr DWORD CDDS_PREPAINT = 0x00000001;
// The low word holds the paint stage; item stages add CDDS_ITEM, so CDDS_ITEMPREPAINT is
// 0x00010001.
inline constexpr DWORD CDDS_POSTPAINT = 0x00000002;
inline constexpr DWORD CDDS_PREERASE = 0x00000003;
inline constexpr DWORD CDDS_POSTERASE = 0x00000004;
inline constexpr DWORD CDDS_ITEM = 0x00010000;
inline constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
inline constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
// Set together with the item bits for report-view cells, giving CDDS_ITEMPREPAINT | CDDS_SUBITEM =
// 0x00030001.
inline constexpr DWORD CDDS_SUBITEM = 0x00020000;
// Answers the parent returns from NM_CUSTOMDRAW; they are bits and may be combined, and zero asks
// for default drawing only.
inline constexpr LRESULT CDRF_DODEFAULT = 0x00;
inline constexpr LRESULT CDRF_NEWFONT = 0x02;
inline constexpr LRESULT CDRF_SKIPDEFAULT = 0x04;
inline constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
inline constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
// Shares the value 0x20 with CDRF_NOTIFYITEMDRAW; its meaning comes from the stage. Returned at
// the whole-paint stage it asks for item notices, and returned at an item stage in report view it
// asks for one notice per cell.
inline constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x20;
inline constexpr LRESULT CDRF_NOTIFYPOSTERASE = 0x40;
// Bits of uItemState that describe the item being drawn.
inline constexpr UINT CDIS_SELECTED = 0x0001;
inline constexpr UINT CDIS_GRAYED = 0x0002;
inline constexpr UINT CDIS_DISABLED = 0x0004;
inline constexpr UINT CDIS_CHECKED = 0x0008;
inline constexpr UINT CDIS_FOCUS = 0x0010;
inline constexpr UINT CDIS_DEFAULT = 0x0020;
inline constexpr UINT CDIS_HOT = 0x0040;
// dwItemSpec carries the item index and lItemlParam the item's caller value; rc is the area of the
// stage being drawn.
struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage = 0;
    HDC hdc = nullptr;
    RECT rc;
    ULONG_PTR dwItemSpec = 0;
    UINT uItemState = 0;
    LPARAM lItemlParam = 0;
};
// clrText and clrTextBk arrive holding the control's colors, and the parent may overwrite them.
// CLR_DEFAULT leaves the text in system colors, and iSubItem names the cell during sub-item
// stages.
struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText = 0;
    COLORREF clrTextBk = 0;
    int iSubItem = 0;
};

}  // namespace platform::win
