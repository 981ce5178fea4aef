// Feeds arbitrary bytes to the aiff reader: the type test, the info step and the loader;
// a successful load must always hold enough bytes for the samples it reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "lipsync/audio/AudioFiles.h"
#include "lipsync/audio/TDigitalAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lipsync;
    std::span<const uint8_t> bytes(data, size);
    {
        AudioSource source(bytes);
        AudioTypeOf(source);
    }
    {
        AudioSource source(bytes);
        AudioFileInfo info;
        ReadAiffInfo(source, info);
    }
    AudioSource source(bytes);
    LoadedAudio audio;
    if (ReadAiff(source, audio) == eetSuccess && (audio.bits == 8 || audio.bits == 16)) {
        std::vector<double> samples;
        if (!ExtractFirstChannel(audio.bits, audio.channels, audio.sampleCount, audio.bytes, samples)) std::abort();
    }
    return 0;
}
