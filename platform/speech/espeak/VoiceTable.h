#pragma once
// The speech modes of the espeak-ng adapter, read from data/speech/espeak-voices.tsv
// (identifier, voice, language, gender, name; tab-separated; the first row is the default).
#include <string>
#include <string_view>
#include <vector>

#include "platform/speech/SpeechEngine.h"

namespace platform::speech {

// Rows of the table text ('#' and blank lines skipped); every mode gets kFeatureVisual.
// False with the line number for a malformed row.
bool ParseVoiceTable(std::string_view text, std::vector<SpeechMode>& modes, std::string* error = nullptr);

// The modes built into the adapter.
const std::vector<SpeechMode>& BuiltinVoiceModes();

// The mode with `id` and the wanted features, else the first (default) mode; null when
// there are no modes.
const SpeechMode* FindVoiceMode(const std::vector<SpeechMode>& modes, const ModeId& id, uint32_t features);

}  // namespace platform::speech
