#pragma once
// The album's clipboard, and with the same layout its delete list: what was copied, cut
// or is to be deleted, items or one category.
#include <string>
#include <vector>

#include "album/data/DisplayType.h"

namespace album {

enum class ClipOperation { None = 0, Copy = 1, Cut = 2, Delete = 3 };

struct AlbumClipboard {
    ClipOperation operation = ClipOperation::None;
    bool items = true;   // false: one category
    DisplayType type = DisplayType::Models;
    // Items: A the file name (models, scripts) or the stem (cards, frames), B the display
    // name, C the folder with a trailing slash. A category: A the last part of its folder,
    // B its name, C its folder.
    std::vector<std::string> a, b, c;
    // Items: the item's own file (models and scripts as A; cards and frames their record).
    std::vector<std::string> files;
    int categoryIndex = -1;
    bool full = false;
    bool holdsItems = false;

    void Clear() { *this = AlbumClipboard{}; }
    size_t size() const { return a.size(); }
};

}  // namespace album
