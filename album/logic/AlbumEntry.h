#pragma once
// One listed item of the current category: what the lists show and what the commands
// need. Entries are numbered from 1 (0 is the "Add from Web" row).
#include <memory>
#include <string>
#include <vector>

namespace album {

struct ALBUMCARDITEM;
struct ALBUMFRAMEITEM;

struct AlbumEntry {
    std::string fileName;     // the file with its extension (a card's or frame's ini file)
    std::string displayName;  // models and scripts: the name without extension; cards and frames: Name
    std::string folder;       // the category folder with a trailing slash
    std::string stem;         // models and scripts: displayName; cards and frames: Content without extension
    std::string thumbnailKey; // models and scripts: the file name; cards and frames: the Thumbnail field
    std::vector<std::string> columns;
    std::shared_ptr<const ALBUMCARDITEM> card;    // cards only
    std::shared_ptr<const ALBUMFRAMEITEM> frame;  // frames only

    std::string Path() const { return folder + fileName; }
};

}  // namespace album
