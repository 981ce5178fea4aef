/*
 * Builds the messenger page's starting state from the settings file and the installed frames,
 * models and scripts. LoadFrameState reads the file with ReadFrameSettings and looks up the stored
 * layout, window shape and mask under the frames folder. When any of them is missing, or they are
 * not in one folder, RepairFrame switches all three to the first complete frame and writes that
 * back. Unless `handedOver` is set, the model and then the script are each looked up in the user's
 * album, then in the program folder's album, and finally taken as the first file of their type,
 * and such a choice is written back. The remaining values are copied from what was read.
 */
#include "modules/messenger/settings/FrameState.h"

#include "modules/card/settings/CardNames.h"
#include "modules/card/settings/FileSearch.h"
#include "modules/card/settings/SettingsText.h"
#include "modules/messenger/settings/FrameInfo.h"
#include "modules/messenger/settings/FrameSettingMap.h"

namespace messenger::settings {
namespace {

using card::settings::FileCheck;
using card::settings::FindFirstFileOfType;
using card::settings::FindPlainFile;
using card::settings::FindStoredFile;
using card::settings::FindStoredPath;
using card::settings::FolderOf;
using card::settings::BaseNameOf;
using card::settings::Quoted;
using card::settings::StoredName;
using card::settings::StoredPathName;

// Points the settings at the first complete frame: its layout, window shape and mask, the
// frame name its base name. False when there is none.
bool RepairFrame(const std::string& frames, const std::string& settingsPath, FrameSettings& s) {
    const std::string first = FindFirstFileOfType(frames, "cnt", FileCheck::Frame);
    if (first.empty()) return false;
    // Drops the extension. For example, "classic\f1.cnt" gives the stem "classic\f1", which is
    // written as "classic\f1.rgn" and "classic\f1_m.jpg".
    const std::string stored = StoredName(first);
    const std::string stem = stored.substr(0, stored.rfind('.'));
    const std::string folder = FolderOf(first), base = BaseNameOf(first);
    WriteFrameKeys(settingsPath, {{SettingsKey("layout"), Quoted(stored)},
                                  {SettingsKey("region"), Quoted(stem + ".rgn")},
                                  {SettingsKey("mask"), Quoted(stem + "_m.jpg")},
                                  {SettingsKey("frame name"), base}});
    s.layoutPath = first;
    // A frame may come without its window shape: the player then builds it from the picture.
    const std::string region = FindPlainFile(folder, base + ".rgn");
    // When no region file is found, the path is still built in the layout's folder, so regionPath
    // is never empty after a repair.
    s.regionPath = region.empty() ? folder + base + ".rgn" : region;
    s.maskPath = FindPlainFile(folder, base + "_m.jpg");
    s.frameName = base;
    return true;
}

}  // namespace

std::string FramesFolder(const card::settings::CardFolders& folders) { return folders.Sub("frame"); }

FrameState LoadFrameState(const card::settings::CardFolders& folders, const std::string& settingsPath,
                          bool handedOver, bool& ok) {
    FrameState state;
    FrameSettings& s = state.settings;
    // `ok` becomes true only at the end, so the NoFrame return below leaves it false.
    ok = false;
    const std::string frames = FramesFolder(folders);

    const StoredFrameSettings stored = ReadFrameSettings(settingsPath);
    // Layout, window shape and mask: each must be found where the file says, else the first
    // complete frame takes their place (once).
    s.layoutPath = FindStoredFile(frames, stored.content);
    s.regionPath = FindStoredFile(frames, stored.rgn);
    s.maskPath = FindStoredFile(frames, stored.mask);
    s.frameName = stored.frameName;
    // The layout must be found, and the region and mask must share its folder. For example, a mask
    // found under another frame's folder sends the whole frame to repair.
    const bool oneFolder = !s.layoutPath.empty() && FolderOf(s.regionPath) == FolderOf(s.layoutPath) &&
                           FolderOf(s.maskPath) == FolderOf(s.layoutPath);
    if (!oneFolder || s.regionPath.empty() || s.maskPath.empty()) {
        // A repair replaces layout, region and mask together, never just the missing one.
        if (!RepairFrame(frames, settingsPath, s)) {
            state.availability = FrameAvailability::NoFrame;
            return state;
        }
    }

    // With `handedOver`, modelPath and scriptPath keep their defaults in `state`, and nothing is
    // written for them.
    if (!handedOver) {
        // Each row names the FrameSettings field it fills through a pointer to member, so one loop
        // handles both the model and the script.
        const struct {
            std::string FrameSettings::*path;
            const std::string& stored;
            std::string userRoot, root, ext;
            const char* key;
            FrameAvailability missing;
        } kinds[] = {
            {&FrameSettings::modelPath, stored.tjmFile, folders.userModels, folders.Models(), "tjm", SettingsKey("model"),
             FrameAvailability::NoModel},
            {&FrameSettings::scriptPath, stored.tpsFile, folders.userScripts, folders.Scripts(), "tps",
             SettingsKey("script"),
             FrameAvailability::NoScript},
        };
        for (const auto& k : kinds) {
            // A name from the user's own albums first, then the program folder's; a full path
            // names that file.
            std::string path = k.userRoot.empty() ? std::string() : FindStoredPath(k.userRoot, k.stored);
            if (path.empty()) path = FindStoredPath(k.root, k.stored);
            if (path.empty()) {
                // The first-file fallback searches only the program folder's album, and the name
                // written back is relative to that album.
                path = FindFirstFileOfType(k.root, k.ext, FileCheck::None);
                if (path.empty()) {
                    // The availability is set only while it is still Ready. When both are missing
                    // it reads NoModel, and `ok` still ends true.
                    if (state.availability == FrameAvailability::Ready) state.availability = k.missing;
                } else {
                    WriteFrameKeys(settingsPath, {{k.key, Quoted(StoredPathName(k.root, path))}});
                }
            }
            s.*k.path = path;
        }
    }
    s.loop = stored.loop;
    s.autoPlay = stored.autoPlay;
    s.fontSize = stored.fontSize;
    s.fontStyle = stored.fontStyle;
    s.background = stored.background;
    s.foreground = stored.foreground;
    s.transparent = stored.transparent;
    s.fontName = stored.fontName;
    // An image type that IsImageType refuses becomes ".jpg".
    s.imageType = card::settings::IsImageType(stored.image) ? stored.image : ".jpg";
    s.link.clear();
    s.format = stored.format;
    s.edit = stored.edit;
    ok = true;
    return state;
}

}  // namespace messenger::settings
