/*
 * Turns a frame list item into frame settings. The item text is parsed, and its folder must hold
 * at least one file. The layout, window shape and mask are then looked up there in turn, and each
 * failure maps to one message code. Settings and the optional choice change only when every step
 * passes.
 */
#include "modules/messenger/settings/FrameSelection.h"

#include "modules/card/settings/CardNames.h"
#include "modules/card/settings/SettingsText.h"
#include "modules/messenger/settings/FrameInfo.h"
#include "modules/common/FrameItemText.h"

#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace messenger::settings {
namespace {

using modules::FrameItemProblem;

// The folder without its trailing separators (of either kind).
std::string FolderPath(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    // The loop keeps at least one character, so a bare "/" stays as it is.
    return folder;
}

bool HoldsAFile(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    bool found = false;
    // Only a regular file counts; the dot entries and subfolders are skipped, and the first file
    // found ends the scan.
    while (const dirent* e = ::readdir(d)) {
        struct stat st {};
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

int MessageOf(FrameItemProblem p) {
    switch (p) {
        case FrameItemProblem::NoFolder: return kFramePathError;
        case FrameItemProblem::NoLayout: return kFrameLayoutError;
        case FrameItemProblem::NoRegion: return kFrameRegionError;
        case FrameItemProblem::NoMask: return kFrameMaskError;
        // Any problem without its own message, such as a missing separator or a wrong field count,
        // is reported as a text error.
        default: return kFrameTextError;
    }
}

// The layout, window shape and mask found in the frame's folder, judged in that order.
int FindFrameFiles(const std::string& folderField, const std::string names[3], std::string found[3]) {
    const std::string folder = FolderPath(folderField);
    // The emptiness test is on the field as given, and the file test is on the stripped path.
    if (folderField.empty() || !HoldsAFile(folder)) return kFramePathError;
    const int messages[3] = {kFrameLayoutError, kFrameRegionError, kFrameMaskError};
    for (int i = 0; i < 3; ++i) {
        found[i] = card::settings::FindPlainFile(folder, names[i]);
        // The first missing file decides the message, so a frame lacking both layout and mask
        // reports the layout.
        if (found[i].empty()) return messages[i];
    }
    return 0;
}

}  // namespace

int SelectFrameItem(const std::string& itemText, FrameSettings& settings, FrameChoice* choice) {
    if (itemText.empty()) return kFrameTextError;
    FrameItemProblem problem = FrameItemProblem::None;
    const auto item = modules::ParseFrameItemText(itemText, &problem);
    std::string found[3];
    if (!item) {
        // A refused field is reported only after the folder and the files before it.
        std::vector<std::string> fields;
        // Only when the text still splits into 14 fields can the folder (field 13) and file names
        // (fields 2 to 4) be checked ahead of the refused field.
        if (problem == FrameItemProblem::NoSeparator || problem == FrameItemProblem::FieldCount ||
            !card::settings::SplitString(itemText, "||", fields) || fields.size() != 14)
            return MessageOf(problem);
        const std::string names[3] = {fields[2], fields[3], fields[4]};
        const int message = FindFrameFiles(fields[13], names, found);
        return message ? message : MessageOf(problem);
    }
    const std::string names[3] = {item->layout, item->region, item->mask};
    if (const int message = FindFrameFiles(item->folder, names, found)) return message;

    settings.frameName = item->name;
    settings.layoutPath = found[0];
    settings.regionPath = found[1];
    settings.maskPath = found[2];
    settings.imageType = item->imageType;
    // The face is cut to the same kMaxFaceLength limit that GetFrameInfo uses.
    settings.fontName = item->fontFace.substr(0, kMaxFaceLength);
    settings.fontSize = item->fontSize;
    settings.fontStyle = item->fontStyle;
    settings.background = int(item->background);
    settings.foreground = int(item->foreground);
    settings.transparent = item->transparent;
    if (choice) *choice = {item->folder, item->thumbnail};
    return 0;
}

}  // namespace messenger::settings
