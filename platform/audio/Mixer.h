#pragma once
// An open mixer: destination lines (what is recorded or played) with their source lines,
// and the controls of each line. A selector (multiplexer: one item on; mixer: any) has
// items naming the source lines it chooses from; a volume has a range and step count.
// Values are read and written as one unsigned value per channel and item, channel by
// channel: value (channel c, item i) is at c × items + i.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioTypes.h"

namespace platform::audio {

enum class MixerLineKind { WaveIn, Speakers, Microphone, LineIn, Other };

struct MixerLine {
    uint32_t id = 0;
    std::string name;
    MixerLineKind kind = MixerLineKind::Other;
    uint16_t channels = 1;
    bool destination = false;
};

enum class MixerControlKind { Multiplexer, Mixer, Volume, Other };

struct MixerControl {
    uint32_t id = 0;
    std::string name;
    MixerControlKind kind = MixerControlKind::Other;
    bool uniform = false;       // one value for every channel
    uint32_t multipleItems = 0; // selectors: the item count; 0 for single-item controls
    int64_t minimum = 0, maximum = 0;
    uint32_t steps = 0;
};

struct MixerItem {
    std::string name;
    uint32_t lineId = 0;  // the source line the item chooses
};

class Mixer {
public:
    virtual ~Mixer() = default;
    virtual std::vector<MixerLine> Destinations() = 0;
    virtual AudioResult GetLine(uint32_t lineId, MixerLine* out) = 0;
    virtual AudioResult Controls(uint32_t lineId, std::vector<MixerControl>* out) = 0;
    virtual AudioResult Items(uint32_t controlId, std::vector<MixerItem>* out) = 0;
    virtual AudioResult GetValues(uint32_t controlId, uint32_t channels, uint32_t items, std::vector<uint32_t>* out) = 0;
    virtual AudioResult SetValues(uint32_t controlId, uint32_t channels, uint32_t items,
                                  const std::vector<uint32_t>& values) = 0;
};

}  // namespace platform::audio
