// Finds and loads libQvSpeechEspeak.so, and makes the espeak-ng engine through it.
#include <mutex>

#include "platform/io/OwnLibrary.h"
#include "platform/speech/espeak/EspeakLibrary.h"

namespace platform::speech {
namespace {

using Loaded = platform::io::OwnLibraryTable<EspeakTable>;

const Loaded& Load() {
    static Loaded loaded;
    static std::once_flag once;
    std::call_once(once, [] {
#ifdef QV_SPEECH_ESPEAK_BUILD_PATH
        const char* buildPath = QV_SPEECH_ESPEAK_BUILD_PATH;
#else
        const char* buildPath = nullptr;
#endif
        loaded = platform::io::LoadOwnLibraryTable<EspeakTable>(
            kEspeakLibrary, "QvSpeechEspeakTable", reinterpret_cast<const void*>(&MakeEspeakEngine), buildPath,
            "speech library", "the speech library is not available");
    });
    return loaded;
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
