#pragma once
// The record of a model or script of the album.
#include <cstddef>
#include <string>

namespace album {

struct ALBUMFILEITEM {
    static constexpr size_t kFieldSize = 260;  // each text holds at most kFieldSize - 1 characters

    std::string fileName;     // with its extension
    std::string displayName;  // the file name without its extension
    std::string folder;       // the category folder, with a trailing '/'

    std::string Path() const { return folder + fileName; }
};

// The record of a file in a category folder; texts cut to their field size.
ALBUMFILEITEM MakeFileItem(const std::string& folder, const std::string& fileName);

}  // namespace album
