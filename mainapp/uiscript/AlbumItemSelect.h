#pragma once
// The UI script's "select NAME": the album control shown under a window (a page, its open
// sub-page) is asked which row holds the item NAME, and the row is clicked as a user would,
// so the album tells its host as it does for a real click.
#include <functional>
#include <string>

#include "platform/win/WinTypes.h"

namespace mainapp::uiscript {

// Clicks the left button at a screen point and serves what follows.
using ScreenClick = std::function<void(int x, int y)>;

// Empty when NAME (shown name, stem or file name, any case) is now the album's only
// selected row; else why not. Waits up to waitMs for the album to list the item.
std::string SelectAlbumItem(platform::win::HWND root, const std::string& name, const ScreenClick& click,
                            int waitMs = 10000);

}  // namespace mainapp::uiscript
