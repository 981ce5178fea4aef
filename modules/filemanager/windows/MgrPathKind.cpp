/*
 * Sorts an album path by its file name's extension alone: the name after the last slash or
 * backslash must end in a four-character ".tps" or ".tjm", in any case.
 */
#include "modules/filemanager/windows/MgrPathKind.h"

#include <strings.h>

namespace filemanager {

AlbumPathKind ClassifyAlbumPath(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // A name without a dot, or starting with one like ".tps", is Other.
    if (dot == std::string_view::npos || dot == 0) return AlbumPathKind::Other;
    const std::string_view ext = name.substr(dot);
    if (ext.size() != 4) return AlbumPathKind::Other;
    if (strncasecmp(ext.data(), ".tps", 4) == 0) return AlbumPathKind::Script;
    if (strncasecmp(ext.data(), ".tjm", 4) == 0) return AlbumPathKind::Model;
    return AlbumPathKind::Other;
}

}  // namespace filemanager
