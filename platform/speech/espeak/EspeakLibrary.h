#pragma once
// espeak-ng is loaded with the library of our own over it, libQvSpeechEspeak.so, when the
// first engine is made: programs that never speak do not load espeak-ng and the sound,
// codec and system libraries behind it. MakeEspeakEngine goes through this table.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/speech/SpeechEngine.h"

namespace platform::speech {

struct EspeakTable {
    uint32_t size = sizeof(EspeakTable);  // a library of another build is refused
    std::unique_ptr<SpeechEngine> (*makeEngine)(PhoneShapes, std::string*) = nullptr;
};

inline constexpr const char* kEspeakLibrary = "libQvSpeechEspeak.so";

}  // namespace platform::speech
