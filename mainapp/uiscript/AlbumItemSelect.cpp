#include "mainapp/uiscript/AlbumItemSelect.h"

#include <chrono>
#include <thread>

#include "album/control/AlbumIdentity.h"
#include "album/window/AlbumContent.h"
#include "mainapp/uiscript/UiScriptRunner.h"
#include "platform/io/Paths.h"
#include "platform/win/ListView.h"
#include "platform/win/User.h"

namespace mainapp::uiscript {

namespace win = platform::win;

namespace {

// The album control shown in window's tree (the last one made when there are several).
win::HWND FindShownAlbum(win::HWND window) {
    if (!window || !win::IsWindowVisible(window)) return nullptr;
    win::HWND found = nullptr;
    if (platform::io::EqualsNoCase(win::GetClassNameString(window), album::kAlbumWindowClass)) found = window;
    for (win::HWND c = win::GetWindow(window, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT))
        if (win::HWND inner = FindShownAlbum(c)) found = inner;
    return found;
}

// The album's list of that identifier among window's descendants.
win::HWND FindList(win::HWND window, int id) {
    for (win::HWND c = win::GetWindow(window, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
        if (win::GetClassNameString(c) == win::WC_LISTVIEW && win::GetDlgCtrlID(c) == id) return c;
        if (win::HWND inner = FindList(c, id)) return inner;
    }
    return nullptr;
}

// The first row of a list whose label is name (any case), -1 when none is.
int RowLabelled(win::HWND list, const std::string& name) {
    const int count = list ? int(win::SendMessage(list, win::LVM_GETITEMCOUNT, 0, 0)) : 0;
    for (int row = 0; row < count; ++row) {
        char text[260] = {};
        win::LVITEM item;
        item.pszText = text;
        item.cchTextMax = int(sizeof text);
        win::SendMessage(list, win::LVM_GETITEMTEXT, win::WPARAM(row), reinterpret_cast<win::LPARAM>(&item));
        if (platform::io::EqualsNoCase(text, name)) return row;
    }
    return -1;
}

// Clicks a row as a user would; empty when it is then the list's only selected row.
std::string ClickRow(win::HWND list, int row, const std::string& name, const ScreenClick& click) {
    win::SendMessage(list, win::LVM_ENSUREVISIBLE, win::WPARAM(row), 0);
    PumpUntilIdle();
    win::RECT r{win::LVIR_LABEL, 0, 0, 0};
    if (!win::SendMessage(list, win::LVM_GETITEMRECT, win::WPARAM(row), reinterpret_cast<win::LPARAM>(&r)))
        return "the album's row of " + name + " has no place";
    win::POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    win::ClientToScreen(list, &p);
    click(p.x, p.y);
    const int selected = int(win::SendMessage(list, win::LVM_GETNEXTITEM, win::WPARAM(-1), win::LVNI_SELECTED));
    const int next = selected >= 0 ? int(win::SendMessage(list, win::LVM_GETNEXTITEM, win::WPARAM(selected),
                                                          win::LVNI_SELECTED))
                                   : -1;
    if (selected != row || next >= 0) return "the click did not select " + name + " alone";
    return {};
}

}  // namespace

std::string SelectAlbumItem(win::HWND root, const std::string& name, const ScreenClick& click, int waitMs) {
    win::HWND album = FindShownAlbum(root);
    if (!album) return "no album on this page to select " + name + " in";
    // A category of that name is opened.
    if (win::HWND categories = FindList(album, album::kCategoryListId)) {
        if (const int row = RowLabelled(categories, name); row >= 0) return ClickRow(categories, row, name, click);
    }
    // Else the item: the album lists its items on a worker, so the row may come later.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int row = -1;
    for (;;) {
        row = int(win::SendMessage(album, album::kFindItemRowMessage, 0, reinterpret_cast<win::LPARAM>(name.c_str())));
        if (row > 0 || std::chrono::steady_clock::now() >= until) break;
        PumpFor(20);
    }
    if (row <= 0) return "no item or category " + name + " in the album";
    win::HWND items = FindList(album, album::kItemListId);
    if (!items) return "the album shows no item list";
    return ClickRow(items, row, name, click);
}

}  // namespace mainapp::uiscript
