#pragma once
// The basic controls (classes "BUTTON", "STATIC", "EDIT", "SCROLLBAR", "LISTBOX",
// "COMBOBOX", "msctls_progress32", "msctls_trackbar32", "tooltips_class32"), menus and
// the system menu. List views and image lists: ListView.h.
#include <string>

#include "platform/win/User.h"

namespace platform::win {

inline constexpr const char* TOOLTIPS_CLASS = "tooltips_class32";
inline constexpr const char* PROGRESS_CLASS = "msctls_progress32";
inline constexpr const char* TRACKBAR_CLASS = "msctls_trackbar32";

struct TOOLINFO {
    UINT cbSize = sizeof(TOOLINFO);
    UINT uFlags = 0;
    HWND hwnd = nullptr;  // owner of the tool
    UINT_PTR uId = 0;     // the tool window with TTF_IDISHWND, else an identifier
    RECT rect;            // in the owner's client coordinates (without TTF_IDISHWND)
    HINSTANCE hinst = nullptr;
    const char* lpszText = nullptr;
    LPARAM lParam = 0;
};

// Common controls have nothing to load here; kept for callers that start them.
inline BOOL InitCommonControls() { return TRUE; }

// Scroll bar controls (SB_CTL) and standard scroll bars.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max);

// Menus.
HMENU CreatePopupMenu();
HMENU CreateMenu();
BOOL DestroyMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, const char* text);
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The popup at that position; NULL when the item there opens none.
HMENU GetSubMenu(HMENU menu, int pos);
// Takes an item out (a popup it opens is kept, as by DeleteMenu here).
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);
// The item's text (size - 1 bytes at most); its length, 0 when there is no such item.
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
// Runs the menu modally (message filter code MSGF_MENU). With TPM_RETURNCMD the chosen
// command is returned; else it is sent to `owner` as WM_COMMAND (WM_SYSCOMMAND for the
// system menu) and the result is nonzero when something was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
// The window's system menu (Restore, Minimise, Close); revert rebuilds it.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

}  // namespace platform::win
