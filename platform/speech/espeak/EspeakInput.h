#pragma once
// Tagged text as espeak-ng reads it: the tags become espeak-ng's embedded commands
// (Ctrl-A, a value, a letter), and every byte of the result remembers the offset in the
// tagged text that a word starting there is reported at. Also the adapter's attribute
// units and their mapping onto espeak-ng's parameters.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::speech {

// The adapter's attribute bounds and defaults, in the units models and tagged text store:
// pitch in Hz, speed in words per minute, volume as two 16-bit halves.
inline constexpr uint32_t kPitchMin = 50, kPitchMax = 250, kPitchDefault = 150;
inline constexpr uint32_t kSpeedMin = 80, kSpeedMax = 450, kSpeedDefault = 175;
inline constexpr uint32_t kVolumeDefault = 0xFFFFFFFFu;

// Onto espeak-ng: pitch 0..100 (linear over the Hz range, 150 Hz is espeak's 50), rate in
// words per minute (the same unit and bounds), amplitude 0..100 from the louder half
// (100 is espeak's normal level).
int EspeakPitch(uint32_t pitchHz);
int EspeakRate(uint32_t wordsPerMinute);
int EspeakVolume(uint32_t volume);

struct Attributes {
    uint32_t pitch = kPitchDefault, speed = kSpeedDefault, volume = kVolumeDefault;
    void SetPitch(uint32_t p) { pitch = std::clamp(p, kPitchMin, kPitchMax); }
    void SetSpeed(uint32_t s) { speed = std::clamp(s, kSpeedMin, kSpeedMax); }
};

struct EspeakInput {
    std::string text;               // for espeak_Synth with espeakCHARS_8BIT
    std::vector<uint32_t> offsets;  // per byte of text: the tagged-text offset of a word there
};

// Tags change `attributes` as they pass ("\rst\" restores the defaults); control
// characters of the text become blanks, so that the text itself can give no commands.
EspeakInput BuildEspeakInput(std::string_view tagged, Attributes& attributes);
// Applies the tags of `tags` to `attributes` (text is ignored).
void ApplyTags(std::string_view tags, Attributes& attributes);

}  // namespace platform::speech
