/*
 * Builds the type list of the save dialog by walking a fixed table in order. For each row it
 * appends a description and pattern pair to a NUL-separated string and records the row's media
 * type. When the walk reaches the requested type, it takes the preselected position and default
 * extension from the entries added so far.
 */
#include "exportcontrol/savedialog/SaveFilter.h"

#include "exportcontrol/savedialog/MediaType.h"
#include "exportcontrol/savedialog/ResourceIds.h"

namespace exportcontrol {

SaveFilter BuildSaveFilter(short type, bool hasProfile, bool hasHelixBin, const std::function<std::string(int)>& text) {
    struct Entry {
        short type;
        int description;
        const char* pattern;
    };
    // GIF and MOV rows have no pattern, so they are never offered. They still take part in the
    // position check below.
    static constexpr Entry kEntries[] = {
        {kMediaWav, kStrFilterWav, "*.wav"}, {kMediaBmp, kStrFilterBmp, "*.bmp"}, {kMediaGif, 0, nullptr},
        {kMediaAvi, kStrFilterAvi, "*.avi"}, {kMediaWmv, kStrFilterWmv, "*.wmv"}, {kMediaRealMedia, kStrFilterRm, "*.rm"},
        {kMediaMov, 0, nullptr},
    };
    SaveFilter f;
    for (const Entry& e : kEntries) {
        // A row is offered only if it has a pattern. WMV also needs hasProfile, and RealMedia also
        // needs hasHelixBin.
        const bool offered = e.pattern && (e.type != kMediaWmv || hasProfile) && (e.type != kMediaRealMedia || hasHelixBin);
        if (offered) {
            f.text += text(e.description);
            f.text += '\0';
            f.text += e.pattern;
            f.text += '\0';
            f.types.push_back(e.type);
        }
        // The requested type is checked after the row is pushed. If it was offered, the position
        // points at it. If not, the position points at the entry added before it. Example: WMV
        // without a profile leaves types {WAV, BMP, AVI}, so the position is 3, AVI.
        if (e.type == type) {
            f.position = static_cast<int>(f.types.size());
            if (!f.types.empty()) {
                // Finds the pattern by the type of the last offered entry. If the requested type
                // is never reached, the position stays 1 and the extension stays empty.
                for (const Entry& last : kEntries)
                    if (last.type == f.types.back()) f.defaultExtension = last.pattern;
            }
        }
    }
    // This extra NUL follows the last pattern's NUL, so the list ends in two NULs.
    f.text += '\0';
    return f;
}

}  // namespace exportcontrol
