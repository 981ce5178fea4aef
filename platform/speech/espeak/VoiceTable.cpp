/*
 * Parses the tab-separated voice table into speech modes. BuiltinVoiceModes parses the embedded
 * text once, on first use. FindVoiceMode picks a mode by id and features, falling back to the
 * first row.
 */
#include "platform/speech/espeak/VoiceTable.h"

#include <sstream>

#include "platform/speech/espeak/EspeakData.h"

namespace platform::speech {

bool ParseVoiceTable(std::string_view text, std::vector<SpeechMode>& modes, std::string* error) {
    modes.clear();
    std::istringstream in{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream row(line);
        // Empty fields between tabs are kept as empty strings.
        for (std::string f; std::getline(row, f, '\t');) fields.push_back(f);
        SpeechMode m;
        // Only the identifier and the voice are checked; language, gender and name may be empty.
        if (fields.size() != 5 || !ParseModeId(fields[0], m.id) || fields[1].empty()) {
            if (error) *error = "voice table line " + std::to_string(number) + ": expected identifier, voice, language, gender, name";
            modes.clear();
            return false;
        }
        m.voice = fields[1], m.language = fields[2], m.gender = fields[3], m.name = fields[4];
        m.features = kFeatureVisual;
        modes.push_back(std::move(m));
    }
    return true;
}

const std::vector<SpeechMode>& BuiltinVoiceModes() {
    static const std::vector<SpeechMode> modes = [] {
        std::vector<SpeechMode> m;
        // A malformed row leaves this list empty, and then FindVoiceMode returns null.
        ParseVoiceTable(kEspeakVoiceTableText, m);
        return m;
    }();
    return modes;
}

const SpeechMode* FindVoiceMode(const std::vector<SpeechMode>& modes, const ModeId& id, uint32_t features) {
    for (const SpeechMode& m : modes)
        if (m.id == id && (m.features & features) == features) return &m;
    // The fallback ignores the wanted features.
    return modes.empty() ? nullptr : &modes.front();
}

}  // namespace platform::speech
