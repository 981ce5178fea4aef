// Finds and loads libQvSpeechEspeak.so, and makes the espeak-ng engine through it.
#include "platform/io/OwnLibrary.h"
#include "platform/speech/espeak/EspeakLibrary.h"

namespace platform::speech {
namespace {

using Loaded = platform::io::OwnLibraryTable<EspeakTable>;

#ifndef QV_SPEECH_ESPEAK_BUILD_PATH
#define QV_SPEECH_ESPEAK_BUILD_PATH nullptr
#endif

const Loaded& Load() {
    return platform::io::OwnLibraryTableOnce<EspeakTable>(
        kEspeakLibrary, "QvSpeechEspeakTable", reinterpret_cast<const void*>(&MakeEspeakEngine),
        QV_SPEECH_ESPEAK_BUILD_PATH, "speech library", "the speech library is not available");
}

}  // namespace

std::unique_ptr<SpeechEngine> MakeEspeakEngine(PhoneShapes shapes, std::string* error) {
    const Loaded& loaded = Load();
    if (!loaded.table) {
        if (error) *error = loaded.error;
        return nullptr;
    }
    return loaded.table->makeEngine(std::move(shapes), error);
}

}  // namespace platform::speech
