/*
 * Builds the list of page effects from Effect.ini in the effect folder, and makes the file from
 * its template when none is found. Entry 0 always comes from [Effect0] and has no script. Each
 * later section is kept only when its script is found by plain name in the folder and all its
 * picture names are plain. The selection indexes the kept records, so a skipped section moves the
 * later ones down by one.
 */
#include "modules/card/settings/EffectList.h"

#include "modules/card/settings/CardDesign.h"
#include "modules/card/settings/CardNames.h"
#include "modules/card/settings/SettingsText.h"

#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"
#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"

namespace card::settings {
namespace {

// Every picture name of the field is a plain name.
bool PlainPictures(const std::string& field) {
    // An empty field means no pictures and passes; a field without "||" is checked as a single
    // name.
    if (field.empty()) return true;
    std::vector<std::string> names;
    if (!SplitString(field, "||", names)) names = {field};
    for (const std::string& n : names)
        if (!IsPlainName(n)) return false;
    return true;
}

}  // namespace

std::string EffectIniTemplate() {
    return "[Main]\r\nEffectCount=1\r\n[Effect0]\r\nEffectName=\"None\"\r\nJSName=\"\"\r\nEffectPic=\"\"\r\n";
}

EffectList EffectList::Load(const std::string& effectFolder, const std::string& current) {
    EffectList list;
    const std::string iniPath = platform::io::FindInFolder(effectFolder, "Effect.ini");
    if (iniPath.empty()) {
        const std::string text = EffectIniTemplate();
        platform::io::WriteFileAtomically(effectFolder + "/Effect.ini",
                                          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        // Without an ini only the no-effect entry exists, and the settings' Effect is to be
        // cleared.
        list.records.push_back({kNoneEntry, "", "", ""});
        list.resetToNone = true;
        return list;
    }
    platform::io::IniFile ini;
    ini.Load(iniPath);
    const int count = ini.GetInt("Main", "EffectCount", 1);
    list.records.push_back({ini.GetString("Effect0", "EffectName", kNoneEntry), "", "", ""});
    // EffectCount includes [Effect0]; the loop stops at 4096 sections whatever the count says.
    for (int n = 1; n < count && n < 4096; ++n) {
        const std::string section = "Effect" + std::to_string(n);
        const std::string script = ini.GetString(section, "JSName");
        const std::string pictures = ini.GetString(section, "EffectPic");
        const std::string path = FindPlainFile(effectFolder, script);
        if (path.empty() || !PlainPictures(pictures)) continue;
        // The match is made on JSName as written, case ignored; the selection takes the index this
        // record is about to get.
        if (!current.empty() && platform::io::EqualsNoCase(script, current)) list.selection = list.records.size();
        list.records.push_back({ini.GetString(section, "EffectName", kNotFound), pictures, path, script});
    }
    // When nothing matches, including an empty `current`, the selection stays 0, and that asks for
    // the setting to be cleared.
    list.resetToNone = list.selection == 0;
    return list;
}

}  // namespace card::settings
