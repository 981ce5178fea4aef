/*
 * Fixed size choices and the system face names as list entries, plus lookups from a face or size
 * to its entry index.
 */
#include "modules/card/view/FontToolbarLists.h"

#include <strings.h>

#include "platform/win/FontFaces.h"

namespace card::view {

std::vector<std::string> FontSizeEntries() {
    std::vector<std::string> out;
    for (int size : kFontSizes) out.push_back(std::to_string(size));
    return out;
}

std::vector<std::string> FontFaceEntries() { return platform::win::FontFaceNames(); }

int FaceEntryIndex(const std::vector<std::string>& faces, const std::string& face) {
    // Case is ignored and the first match wins, so duplicates give the earlier index.
    for (size_t i = 0; i < faces.size(); ++i)
        if (::strcasecmp(faces[i].c_str(), face.c_str()) == 0) return int(i);
    return -1;
}

int SizeEntryIndex(int size) {
    for (int i = 0; i < kFontSizeCount; ++i)
        if (kFontSizes[i] == size) return i;
    return -1;
}

}  // namespace card::view
