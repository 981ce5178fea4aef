#pragma once
// Where a job's voice and keys come from: .tps scripts through CScriptFile, PCM wave
// files, and back out to a .tps script.
#include <cstdint>
#include <string>

#include "kernel/voice/JobVoice.h"
#include "scriptfile/ScriptFile.h"

namespace kernel {

// Wave voices: RIFF WAVE, PCM 8 or 16 bits, 1 to 8 channels, consistent block alignment,
// 8000..48000 Hz, a non-empty data chunk; a trailing partial block is ignored. The
// samples are folded to 16-bit mono. Frees the old voice first; the keys are emptied.
// True on success, else false with a one-line reason.
bool LoadWaveVoice(const std::string& path, JobVoice& voice, KeyTable& keys, std::string* error = nullptr);

// The longest voice a script may bring: what the voice editor takes (twice the voice it
// makes itself, for the codec's and the lip-sync fit's padding).
constexpr int64_t kLongestScriptVoiceMs = 600000;

// Loads a "px0" or "ps3" script (already probed as not "ps2") through `script`: text,
// nodes, keys and the decoded voice. A voice longer than kLongestScriptVoiceMs is refused
// from the script's header, before it is decoded, with the reason in `error`. False leaves
// an empty voice.
bool LoadScriptVoice(CScriptFile& script, const std::string& path, JobVoice& voice, KeyTable& keys,
                     std::string* error = nullptr);

// Writes the keys, voice, text and nodes as a "PX0" script, the voice encoded at
// `quality`. False without PCM or when encoding or writing fails.
bool SaveScriptVoice(CScriptFile& script, const std::string& path, int quality, const JobVoice& voice,
                     const KeyTable& keys);

}  // namespace kernel
