// Tagged text from script files as the espeak-ng adapter reads it: the pieces, the espeak
// input with its offset map, and the data-table parsers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/speech/espeak/EspeakInput.h"
#include "platform/speech/espeak/PhoneTable.h"
#include "platform/speech/espeak/VoiceTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::speech::Attributes a;
    const platform::speech::EspeakInput in = platform::speech::BuildEspeakInput(text, a);
    if (in.offsets.size() != in.text.size()) std::abort();
    for (uint32_t o : in.offsets)
        if (o > size) std::abort();
    for (char c : in.text)
        if (c == '\0') std::abort();
    if (a.pitch < platform::speech::kPitchMin || a.pitch > platform::speech::kPitchMax) std::abort();
    platform::speech::PhoneTable t;
    if (t.Parse(text)) (void)t.Lookup(text.substr(0, 3));
    std::vector<platform::speech::SpeechMode> modes;
    platform::speech::ParseVoiceTable(text, modes);
    return 0;
}
