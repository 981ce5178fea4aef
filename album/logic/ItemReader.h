#pragma once
// Reads one file of a category into an entry (record and column texts). Called on the
// lister's worker thread, so it touches no window.
#include <string>

#include "album/logic/AlbumEntry.h"
#include "album/data/DisplayType.h"

namespace album {

class AlbumStrings;

class ItemReader {
public:
    virtual ~ItemReader() = default;
    // false: the file is left out of the list.
    virtual bool Read(DisplayType type, const std::string& folder, const std::string& fileName,
                      AlbumEntry* out) = 0;
};

}  // namespace album
