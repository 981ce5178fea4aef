#pragma once
// A copy of a time range of the editor's content: the clip and undo stores.
#include <cstdint>
#include <memory>
#include <vector>

#include "common/VisualKey.h"
#include "platform/wave/WaveFormat.h"

namespace voxbench {

struct WaveStore {
    // The undo step of a cut keeps the key table but, instead of all the samples, only the
    // bytes the cut took out: `bytes` of them at byte `at`. They are the first
    // `sharedBytes` bytes of `shared` (the clip's samples, which the cut copied anyway)
    // followed by `tail`. With `reinsert` the step puts them back; without (a redo) it
    // takes them out again. The step fits a content of `contentBytes` bytes after the cut.
    struct Removed {
        uint32_t at = 0, bytes = 0, contentBytes = 0;
        const std::vector<uint8_t>* shared = nullptr;
        uint32_t sharedBytes = 0;
        std::unique_ptr<WaveStore> sharedOwner;  // the clip's store once the clip has moved on
        std::vector<uint8_t> tail;
        bool reinsert = true;
    };

    // keyCount + 1 entries: the copied keys (times relative to the start of the range),
    // then one key carrying the expression in force just before the range.
    std::vector<VisualKey> keys;
    std::vector<uint8_t> samples;
    uint32_t byteCount = 0;
    int32_t keyCount = 0;
    double duration = 0;  // ms
    // The whole ms the keys after the range move by when it goes in: the rounded end minus
    // the rounded start, as the range's own keys were taken relative to the rounded start.
    int32_t keySpan = 0;
    WAVEFORMATEX format{};
    std::unique_ptr<Removed> removed;  // set: an undo step of a cut, without samples

    const VisualKey& ExtraKey() const { return keys[size_t(keyCount)]; }
};

}  // namespace voxbench
