#pragma once
// A copy of a time range of the editor's content: the clip and undo stores.
#include <cstdint>
#include <vector>

#include "common/VisualKey.h"
#include "platform/wave/WaveFormat.h"

namespace voxbench {

struct WaveStore {
    // keyCount + 1 entries: the copied keys (times relative to the start of the range),
    // then one key carrying the expression in force just before the range.
    std::vector<VisualKey> keys;
    std::vector<uint8_t> samples;
    uint32_t byteCount = 0;
    int32_t keyCount = 0;
    double duration = 0;  // ms
    WAVEFORMATEX format{};

    const VisualKey& ExtraKey() const { return keys[size_t(keyCount)]; }
};

}  // namespace voxbench
