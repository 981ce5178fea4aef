#pragma once
// What an album item is, told by its file name's extension (any case): a model ".tjm", a
// script ".tps", or neither. Folder names play no part.
#include <string_view>

namespace filemanager {

enum class AlbumPathKind { Model, Script, Other };

AlbumPathKind ClassifyAlbumPath(std::string_view path);

}  // namespace filemanager
