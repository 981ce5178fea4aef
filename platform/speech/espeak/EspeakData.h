#pragma once
// Data files built into the espeak-ng adapter (generated from data/ at build time); each
// library that links the adapter keeps its own copy.
namespace platform::speech {
__attribute__((visibility("hidden"))) extern const char* const kEspeakPhoneTableText;  // data/phones/espeak-to-phone.tsv
__attribute__((visibility("hidden"))) extern const char* const kEspeakVoiceTableText;  // data/speech/espeak-voices.tsv
}  // namespace platform::speech
