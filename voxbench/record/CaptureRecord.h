#pragma once
// One capture buffer of the sound recorder: what the device recorded into it, its data,
// whether it is still with the device and whether it came back while the capture was
// paused (then it stays out of the take).
#include <cstdint>
#include <vector>

#include "platform/audio/AudioTypes.h"

namespace voxbench {

struct CaptureRecord {
    uint32_t bytes = 0;  // recorded into the data
    std::vector<uint8_t> data;
    bool queued = false;
    bool discard = false;
    platform::audio::WaveBuffer header;
};

}  // namespace voxbench
