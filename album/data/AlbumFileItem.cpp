/*
 * Builds a file record from a folder and a file name, cutting each text to kFieldSize - 1
 * characters; the display name drops the last extension, and a non-empty folder gets one trailing
 * '/'.
 */
#include "album/data/AlbumFileItem.h"

#include "album/data/IniSectionReader.h"

namespace album {

ALBUMFILEITEM MakeFileItem(const std::string& folder, const std::string& fileName) {
    ALBUMFILEITEM item;
    const size_t max = ALBUMFILEITEM::kFieldSize - 1;
    item.fileName = CutToField(fileName, max);
    const size_t dot = item.fileName.rfind('.');
    // The dot is searched in the cut name, so "a.b.tjm" gives "a.b".
    item.displayName = dot == std::string::npos ? item.fileName : item.fileName.substr(0, dot);
    std::string f = folder;
    // An empty folder stays empty, so Path() is then the bare file name.
    if (!f.empty() && f.back() != '/') f += '/';
    item.folder = CutToField(f, max);
    return item;
}

}  // namespace album
