/*
 * Builds the mouth of each lip-sync phone from the mapping ini: the count key must name at least
 * three targets, and each phone's row gives width, height and tension weights that become bytes.
 * KernelPhoneMouths prefers the mapping file in the lip-sync data folder and falls back on the
 * built-in text.
 */
#include "kernel/speech/PhoneMouths.h"

#include <algorithm>
#include <vector>

#include "kernel/voice/LipSyncDataFolder.h"
#include "lipsync/PhonemeTable.h"
#include "lipsync/api/DataFolder.h"
#include "lipsync/mapping/MappingReader.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"

namespace kernel {

__attribute__((visibility("hidden"))) extern const char* const kBuiltinMouthMappingText;  // data/OsculaData/WimboMapping.ini

namespace {
// Example: 0.5 becomes 127 (127.5 truncated), while 1.2 and -0.1 clamp to 255 and 0.
uint8_t ToByte(double weight) { return uint8_t(std::clamp(weight * 255.0, 0.0, 255.0)); }
}  // namespace

bool PhoneMouthsFromMapping(std::string_view iniText, platform::speech::PhoneShapes& shapes, std::string* error) {
    platform::io::IniFile ini;
    ini.Parse(std::string(iniText));
    long targets = 0;
    if (!lipsync::ParseMappingCount(
            lipsync::RemoveMappingWhiteSpace(ini.GetString(lipsync::kMappingSection, lipsync::kMappingCountKey)), targets) ||
        targets < 3) {
        if (error) *error = "the mapping has fewer than three targets (width, height, tension)";
        return false;
    }
    platform::speech::PhoneShapes out;
    for (int32_t id = 0; id < lipsync::kAlignedPhonemeCount; ++id) {
        const std::string row =
            lipsync::RemoveMappingWhiteSpace(ini.GetString(lipsync::kMappingSection, lipsync::PhonemeIniKey(id)));
        double w[3] = {};
        size_t pos = 0;
        // Takes the first three comma-separated fields; example: the row "0.5,1" fails on the
        // third, since pos has passed its end, while a fourth field is never read.
        for (double& value : w) {
            const size_t comma = std::min(row.find(',', pos), row.size());
            if (pos >= row.size() || !lipsync::ParseMappingWeight(row.substr(pos, comma - pos), value)) {
                if (error) *error = std::string("the mapping row ") + lipsync::PhonemeIniKey(id) + " lacks three weights";
                return false;
            }
            pos = comma + 1;
        }
        platform::speech::PhoneShape s;
        s.phone = id;
        s.mouth.width = ToByte(w[0]), s.mouth.height = ToByte(w[1]), s.mouth.tension = ToByte(w[2]);
        out[lipsync::PhonemeName(id)] = s;
    }
    // The caller's shapes change only on success.
    shapes = std::move(out);
    return true;
}

platform::speech::PhoneShapes KernelPhoneMouths() {
    platform::speech::PhoneShapes shapes;
    std::string error;
    const std::string folder = LipSyncDataFolder();
    if (!folder.empty()) {
        const std::string path = folder + "/WimboMapping.ini";
        std::vector<uint8_t> bytes;
        if (platform::io::ReadFileBytes(path, bytes)) {
            if (PhoneMouthsFromMapping(std::string(bytes.begin(), bytes.end()), shapes, &error)) return shapes;
            // An unreadable file falls back silently; a file that fails to parse is reported with
            // its reason.
            platform::diag::Print("TTS: " + path + ": " + error + "; the built-in mapping is used\n");
        }
    }
    // Should this also fail, shapes stays empty and is returned as is.
    PhoneMouthsFromMapping(kBuiltinMouthMappingText, shapes, &error);
    return shapes;
}

}  // namespace kernel
