// Plain popup menus, their modal loop and the system menu.
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/win/ControlSupport.h"
#include "platform/win/Controls.h"
#include "platform/win/Internal.h"

namespace platform::win {
using namespace detail;

namespace {

// For MF_POPUP items, id holds the submenu's handle, which GetSubMenu hands back.
struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::string text;
};
// system is set only on menus built by GetSystemMenu; it makes TrackPopupMenu answer with
// WM_SYSCOMMAND.
struct Menu {
    std::vector<MenuItem> items;
    bool system = false;
};

// g_m guards g_menus and g_systemMenus; g_tracking is read and written without it.
std::mutex g_m;
// Keyed by the numeric handle value; the handles are counter values, not addresses.
std::map<uintptr_t, Menu> g_menus;
std::map<HWND, HMENU> g_systemMenus;
// Each new menu takes the next value in steps of 4, starting at 0x5004, and values are never
// reused.
uintptr_t g_next = 0x5000;
// Hit testing, painting and sizing the popup all use these heights, so they must change together.
constexpr int kItemHeight = 18, kSeparatorHeight = 7;

Menu* MenuOf(HMENU h) {
    auto it = g_menus.find(reinterpret_cast<uintptr_t>(h));
    return it == g_menus.end() ? nullptr : &it->second;
}

// By position, a bounds-checked index. By command, the first item with that id, skipping popups
// (whose id is a handle) and separators. Returns -1 when nothing matches.
int IndexOf(Menu* m, UINT item, UINT flags) {
    if (flags & MF_BYPOSITION) return item < m->items.size() ? int(item) : -1;
    for (size_t i = 0; i < m->items.size(); ++i)
        if (!(m->items[i].flags & (MF_POPUP | MF_SEPARATOR)) && m->items[i].id == item) return int(i);
    return -1;
}

// The state of the menu being tracked (one at a time per process, as menus are modal).
struct Tracking {
    std::vector<MenuItem> items;
    int selected = -1;
    int chosen = -1;
    bool done = false;
    HFONT font = nullptr;
};
Tracking* g_tracking = nullptr;

// y is in popup client coordinates, and the layout starts 2 px down, as in WM_PAINT. Separators,
// grayed or disabled items and points below the last item give -1.
int ItemAt(int y) {
    int top = 2;
    for (size_t i = 0; i < g_tracking->items.size(); ++i) {
        int h = (g_tracking->items[i].flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
        if (y >= top && y < top + h) return (g_tracking->items[i].flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) ? -1 : int(i);
        top += h;
    }
    return -1;
}

// Moves the selection to the next enabled item in direction dir, wrapping, and leaves it alone if
// none is enabled. With no selection, down starts at item 0 and up at the last item: n = 4, dir -1
// gives (0 - 1 + 8) % 4 = 3. Adding 2n keeps the left operand non-negative.
void Step(int dir) {
    int n = int(g_tracking->items.size());
    for (int k = 1; k <= n; ++k) {
        int i = ((g_tracking->selected < 0 ? (dir > 0 ? -1 : 0) : g_tracking->selected) + dir * k + n * 2) % n;
        if (!(g_tracking->items[size_t(i)].flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED))) {
            g_tracking->selected = i;
            return;
        }
    }
}

// Window procedure of the "#32768" popup. It reads the items from g_tracking and draws only the
// frame when no menu is being tracked.
LRESULT PopupProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    // The popup never activates, so the owner keeps the focus while the menu is shown.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // WM_PAINT fills the whole client area itself through BF_MIDDLE, so erasing is skipped.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        if (g_tracking) {
            HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            SetBkMode(dc, TRANSPARENT);
            int top = 2;
            for (size_t i = 0; i < g_tracking->items.size(); ++i) {
                const MenuItem& it = g_tracking->items[i];
                if (it.flags & MF_SEPARATOR) {
                    RECT line{4, top + 3, rc.right - 4, top + 5};
                    DrawEdge(dc, &line, EDGE_ETCHED, 0x2);
                    top += kSeparatorHeight;
                    continue;
                }
                RECT r{2, top, rc.right - 2, top + kItemHeight};
                bool sel = int(i) == g_tracking->selected;
                if (sel) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor((it.flags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT
                                             : sel                                 ? COLOR_HIGHLIGHTTEXT
                                                                                   : COLOR_MENUTEXT));
                // A checked item gets a small filled square in the left margin rather than a check
                // glyph.
                if (it.flags & MF_CHECKED) {
                    RECT mark{8, top + 6, 14, top + 12};
                    FillRect(dc, &mark, GetSysColorBrush(sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
                }
                RECT t = r;
                t.left += 20;
                // Text before a tab is the label, drawn after a 20 px margin. Text after the tab
                // is right-aligned 8 px from the edge, as in "&Close\tAlt+F4". With no tab, find
                // gives npos and the whole text is the label. DrawText without DT_NOPREFIX
                // underlines the letter after '&'.
                std::string label = it.text.substr(0, it.text.find('\t'));
                DrawText(dc, label.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER);
                if (auto tab = it.text.find('\t'); tab != std::string::npos) {
                    t.right -= 8;
                    DrawText(dc, it.text.c_str() + tab + 1, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
                }
                top += kItemHeight;
            }
            SelectObject(dc, old);
        }
        EndPaint(h, &ps);
        return 0;
    }
    }
    return DefWindowProc(h, msg, w, l);
}

}  // namespace

// Popup menus and menu bars share one representation, and each starts empty.
HMENU CreatePopupMenu() {
    std::lock_guard lock(g_m);
    uintptr_t h = g_next += 4;
    g_menus[h] = Menu{};
    return reinterpret_cast<HMENU>(h);
}
HMENU CreateMenu() { return CreatePopupMenu(); }

// Only this menu's entry is erased; menus that its popup items refer to stay in g_menus.
BOOL DestroyMenu(HMENU menu) {
    std::lock_guard lock(g_m);
    return g_menus.erase(reinterpret_cast<uintptr_t>(menu)) ? TRUE : FALSE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, const char* text) {
    std::lock_guard lock(g_m);
    Menu* m = MenuOf(menu);
    if (!m) return FALSE;
    // Separators never keep text, and a null text is stored as an empty string.
    m->items.push_back({flags, id, text && !(flags & MF_SEPARATOR) ? text : ""});
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) {
    std::lock_guard lock(g_m);
    Menu* m = MenuOf(menu);
    int i = m ? IndexOf(m, item, flags) : -1;
    if (i < 0) return FALSE;
    m->items.erase(m->items.begin() + i);
    return TRUE;
}

// Only the MF_GRAYED and MF_DISABLED bits of flags are applied. Returns the previous bits, or
// UINT(-1) when the item is not found.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    std::lock_guard lock(g_m);
    Menu* m = MenuOf(menu);
    int i = m ? IndexOf(m, item, flags) : -1;
    if (i < 0) return UINT(-1);
    UINT old = m->items[size_t(i)].flags & (MF_GRAYED | MF_DISABLED);
    m->items[size_t(i)].flags = (m->items[size_t(i)].flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

// Same pattern for MF_CHECKED alone; returns the previous check bit, or DWORD(-1).
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    std::lock_guard lock(g_m);
    Menu* m = MenuOf(menu);
    int i = m ? IndexOf(m, item, flags) : -1;
    if (i < 0) return DWORD(-1);
    DWORD old = m->items[size_t(i)].flags & MF_CHECKED;
    m->items[size_t(i)].flags = (m->items[size_t(i)].flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

int GetMenuItemCount(HMENU menu) {
    std::lock_guard lock(g_m);
    Menu* m = MenuOf(menu);
    return m ? int(m->items.size()) : -1;
}

// Out-of-range positions and popup items give UINT(-1), since a popup's id is a handle.
UINT GetMenuItemID(HMENU menu, int pos) {
    std::lock_guard lock(g_m);
    Menu* m = MenuOf(menu);
    if (!m || pos < 0 || size_t(pos) >= m->items.size() || (m->items[size_t(pos)].flags & MF_POPUP)) return UINT(-1);
    return UINT(m->items[size_t(pos)].id);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    std::lock_guard lock(g_m);
    Menu* m = MenuOf(menu);
    int i = m ? IndexOf(m, item, flags) : -1;
    return i < 0 ? UINT(-1) : m->items[size_t(i)].flags;
}

// Inverse of the popup-item convention: the stored id is the submenu's handle.
HMENU GetSubMenu(HMENU menu, int pos) {
    std::lock_guard lock(g_m);
    Menu* m = MenuOf(menu);
    if (!m || pos < 0 || size_t(pos) >= m->items.size() || !(m->items[size_t(pos)].flags & MF_POPUP)) return nullptr;
    return reinterpret_cast<HMENU>(m->items[size_t(pos)].id);
}

BOOL RemoveMenu(HMENU menu, UINT item, UINT flags) { return DeleteMenu(menu, item, flags); }

// With no buffer or a size of 0 or less, returns the full text length. Otherwise it copies at most
// size - 1 chars, terminates the buffer and returns the count copied. Example: "&Close\tAlt+F4"
// (13 chars) with size 6 gives "&Clos" and returns 5.
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
    std::lock_guard lock(g_m);
    Menu* m = MenuOf(menu);
    int i = m ? IndexOf(m, item, flags) : -1;
    if (i < 0) {
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    const std::string& text = m->items[size_t(i)].text;
    if (!buffer || size <= 0) return int(text.size());
    const size_t n = std::min(text.size(), size_t(size) - 1);
    text.copy(buffer, n);
    buffer[n] = 0;
    return int(n);
}

// Each window has one system menu, built on first request. revert throws the current one away and
// builds a fresh copy under a new handle.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!IsWindow(hwnd)) return nullptr;
    {
        std::lock_guard lock(g_m);
        auto it = g_systemMenus.find(hwnd);
        if (it != g_systemMenus.end() && !revert) return it->second;
        // Both the menu and the mapping are erased, so the old handle stops working.
        if (it != g_systemMenus.end()) g_menus.erase(reinterpret_cast<uintptr_t>(it->second)), g_systemMenus.erase(it);
    }
    // The lock is released first: CreatePopupMenu and AppendMenu take g_m themselves, and
    // std::mutex is not recursive.
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    std::lock_guard lock(g_m);
    MenuOf(m)->system = true;
    g_systemMenus[hwnd] = m;
    return m;
}

// Runs its own modal loop on a copy of the items until an item is chosen or the menu is cancelled.
// Returns 0 on cancel and the command id with TPM_RETURNCMD; otherwise it returns TRUE after
// sending WM_COMMAND or WM_SYSCOMMAND. It fails while another menu is being tracked.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    Tracking t;
    bool system;
    {
        std::lock_guard lock(g_m);
        Menu* m = MenuOf(menu);
        if (!m || m->items.empty() || g_tracking) return FALSE;
        t.items = m->items;
        system = m->system;
    }
    if (owner && !(flags & TPM_NONOTIFY)) {
        SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
        // The high word of lParam tells the owner whether this is the system menu.
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, system ? 1 : 0));
        std::lock_guard lock(g_m);
        if (Menu* m = MenuOf(menu)) t.items = m->items;  // the owner may have changed it
    }
    // Height is a 2 px frame at top and bottom plus every item's height. Width is at least 120 px,
    // otherwise the widest full text, tab and '&' included, plus 48.
    int height = 4, width = 120;
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        for (const MenuItem& it : t.items) {
            height += (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
            SIZE sz;
            GetTextExtentPoint32(dc, it.text.c_str(), int(it.text.size()), &sz);
            width = std::max<int>(width, sz.cx + 48);
        }
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    // Points at the local t; it is cleared before the function returns, once the popup is
    // destroyed.
    g_tracking = &t;
    HWND popup = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "#32768", "", WS_POPUP, x, y,
                                width, height, owner, nullptr, nullptr, nullptr);
    ShowWindow(popup, SW_SHOWNA);
    // With capture, clicks outside the popup come to it and can cancel the menu.
    SetCapture(popup);
    MSG m;
    // The loop also ends if the popup is destroyed elsewhere.
    while (!t.done && IsWindow(popup)) {
        int r = GetMessage(&m, nullptr, 0, 0);
        // WM_QUIT is posted again so the caller's own loop still ends; on -1 the loop just stops.
        if (r <= 0) {
            if (r == 0) PostQuitMessage(int(m.wParam));
            break;
        }
        // A message-filter hook that returns nonzero consumes the message.
        if (CallMsgFilter(&m, MSGF_MENU)) continue;
        bool ours = m.hwnd == popup;
        switch (m.message) {
        case WM_MOUSEMOVE:
            if (ours) {
                int i = ItemAt(GET_Y_LPARAM(m.lParam));
                RECT rc;
                GetClientRect(popup, &rc);
                // ItemAt checks only y, so points left or right of the popup are rejected here.
                if (!PtInRect(&rc, {GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)})) i = -1;
                if (i != t.selected) t.selected = i, InvalidateRect(popup, nullptr, FALSE);
            }
            continue;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            RECT rc;
            GetClientRect(popup, &rc);
            // A press inside does nothing; the choice is made on release.
            if (!PtInRect(&rc, {GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)})) t.done = true;  // outside: cancel
            continue;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            // Right-button releases are ignored unless TPM_RIGHTBUTTON is given.
            if (m.message == WM_RBUTTONUP && !(flags & TPM_RIGHTBUTTON)) continue;
            int i = ItemAt(GET_Y_LPARAM(m.lParam));
            RECT rc;
            GetClientRect(popup, &rc);
            if (i >= 0 && PtInRect(&rc, {GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)})) t.chosen = i, t.done = true;
            continue;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // The key itself is never dispatched; translating only queues the WM_CHAR that the
            // mnemonic check below reads.
            TranslateMessage(&m);  // mnemonics arrive as characters
            if (m.wParam == VK_DOWN) Step(1);
            if (m.wParam == VK_UP) Step(-1);
            // Escape or Alt cancels the menu.
            if (m.wParam == VK_ESCAPE || m.wParam == VK_MENU) t.done = true;
            if (m.wParam == VK_RETURN && t.selected >= 0) t.chosen = t.selected, t.done = true;
            InvalidateRect(popup, nullptr, FALSE);
            continue;
        case WM_CHAR: {
            // A mnemonic chooses its item.
            for (size_t i = 0; i < t.items.size(); ++i) {
                // Only the first '&' of each text counts. The loop does not stop at a match, so
                // when several enabled items share a letter, the last one wins.
                auto amp = t.items[i].text.find('&');
                if (amp != std::string::npos && amp + 1 < t.items[i].text.size() &&
                    std::tolower(uint8_t(t.items[i].text[amp + 1])) == std::tolower(int(m.wParam)) &&
                    !(t.items[i].flags & (MF_GRAYED | MF_DISABLED)))
                    t.chosen = int(i), t.done = true;
            }
            continue;
        }
        }
        // Other keyboard messages stay inside the menu; everything else, such as paint and timers,
        // is dispatched normally.
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (GetCapture() == popup) ReleaseCapture();
    DestroyWindow(popup);
    g_tracking = nullptr;
    // Pairs with WM_ENTERMENULOOP and follows the same TPM_NONOTIFY rule.
    if (owner && !(flags & TPM_NONOTIFY)) SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
    if (t.chosen < 0) return 0;
    // The id comes from the copy, so it is the item as it was shown.
    UINT id = UINT(t.items[size_t(t.chosen)].id);
    if (flags & TPM_RETURNCMD) return BOOL(id);
    if (owner) {
        if (system)
            SendMessage(owner, WM_SYSCOMMAND, id, 0);
        else
            SendMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    }
    return TRUE;
}

namespace detail {
// Registers the popup class that TrackPopupMenu creates.
void RegisterMenuClass() { RegisterControl("#32768", PopupProc, CS_SAVEBITS); }
}  // namespace detail

}  // namespace platform::win
