#pragma once
// The UI script's "select NAME": in the album control shown under a window (a page, its open
// sub-page) the category or item NAME is found and its row clicked as a user would, so the
// album tells its host as it does for a real click.
#include <functional>
#include <string>

#include "platform/win/WinTypes.h"

namespace mainapp::uiscript {

// Clicks the left button at a screen point and serves what follows.
using ScreenClick = std::function<void(int x, int y)>;

// NAME is a category (its shown name, any case), opened by a click on it, or else an item
// of the open category (its shown name, stem or file name, any case). Empty when the row
// is then its list's only selected row; else why not. Waits up to waitMs for the album to
// list the item.
std::string SelectAlbumItem(platform::win::HWND root, const std::string& name, const ScreenClick& click,
                            int waitMs = 10000);

}  // namespace mainapp::uiscript
