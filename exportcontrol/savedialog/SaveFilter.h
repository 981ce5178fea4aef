#pragma once
// The type list of the media save dialog: description and pattern pairs, the media type of
// each position, the position to preselect and the default extension.
#include <functional>
#include <string>
#include <vector>

namespace exportcontrol {

struct SaveFilter {
    std::string text;            // "description\0pattern\0...\0" (an empty string ends it)
    std::vector<short> types;    // types[position - 1]: the media type of a position
    int position = 1;            // the 1-based position to preselect
    std::string defaultExtension;  // pattern of the last entry added before the walk reached the type

    // The media type of a 1-based position; 0 when there is none.
    short TypeAt(int pos) const { return pos >= 1 && size_t(pos) <= types.size() ? types[size_t(pos) - 1] : 0; }
};

// Walks the types 1 to 7: WAV, BMP and AVI always have an entry, WMV only with the install
// folder's "Profile" folder, RealMedia only with its "HelixBin" folder, GIF and MOV never.
// A requested type that is offered is preselected; one that is not preselects the entry
// before it. `text` gives the ExprRes descriptions.
SaveFilter BuildSaveFilter(short type, bool hasProfile, bool hasHelixBin, const std::function<std::string(int)>& text);

}  // namespace exportcontrol
