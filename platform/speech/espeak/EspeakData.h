#pragma once
// Data files built into the espeak-ng adapter (generated from data/ at build time).
namespace platform::speech {
extern const char* const kEspeakPhoneTableText;  // data/phones/espeak-to-phone.tsv
extern const char* const kEspeakVoiceTableText;  // data/speech/espeak-voices.tsv
}  // namespace platform::speech
