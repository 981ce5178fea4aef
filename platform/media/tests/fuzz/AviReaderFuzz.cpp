// Fuzz target for the AVI reader: any bytes either fail to open or give chunks that can
// all be read back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/AviReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::media::AviReader reader;
    if (!reader.OpenMemory({data, size})) return 0;
    std::vector<uint8_t> chunk;
    const auto& streams = reader.Streams();
    for (size_t s = 0; s < streams.size(); ++s)
        for (size_t i = 0; i < streams[s].chunks.size(); ++i)
            if (!reader.ReadChunk(s, i, chunk)) __builtin_trap();
    return 0;
}
