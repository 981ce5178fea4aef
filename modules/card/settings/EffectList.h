#pragma once
// The page effects from "Effect.ini" in the effect folder: [Main] EffectCount, and per
// effect n a section [Effect<n>] with EffectName, JSName (the script) and EffectPic
// (picture names joined by "||"). Entry 0 is the no-effect entry. An effect whose script
// is missing, or whose names leave the folder, is left out; lines, records and the
// selection stay in step.
#include <string>
#include <vector>

namespace card::settings {

struct EffectRecord {
    std::string name;
    std::string pictures;    // the picture field, names joined by "||"; empty for none
    std::string scriptPath;  // the script in the effect folder; empty for none
    std::string scriptName;  // JSName
};

struct EffectList {
    std::vector<EffectRecord> records;
    size_t selection = 0;
    bool resetToNone = false;  // the settings' Effect is to become ""

    // Reads (and, when missing, makes) "Effect.ini"; `current` is the settings' Effect.
    static EffectList Load(const std::string& effectFolder, const std::string& current);
};

std::string EffectIniTemplate();

}  // namespace card::settings
