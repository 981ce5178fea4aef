#pragma once
// A frame chosen in the frame album, taken over into the page's frame settings: the item
// text is checked completely before anything changes.
#include "modules/messenger/settings/FrameSettingsFile.h"

#include <string>

namespace messenger::settings {

// Messages of a refused frame item text.
constexpr int kFrameTextError = 5062;    // not a frame item text of 14 fields
constexpr int kFramePathError = 5102;    // no folder, or a folder without files
constexpr int kFrameLayoutError = 5103;  // the layout is not a file in the folder
constexpr int kFrameRegionError = 5104;  // the window shape
constexpr int kFrameMaskError = 5105;    // the mask

struct FrameChoice {
    std::string folder;     // the frame's folder as the text gives it
    std::string thumbnail;  // the item's thumbnail path
};

// Takes the frame of `itemText` into `settings` (frame name, layout, window shape and mask
// paths, image type, font and colours) and answers 0, or answers the message of the first
// problem and leaves `settings` as it was.
int SelectFrameItem(const std::string& itemText, FrameSettings& settings, FrameChoice* choice = nullptr);

}  // namespace messenger::settings
