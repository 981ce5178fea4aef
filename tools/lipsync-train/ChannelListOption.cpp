/*
 * Reads a comma-separated list of channel names into channels. It splits the text at each comma
 * and compares every item with ChannelName of each channel. It rejects empty items, unknown names
 * and repeats.
 */
#include "tools/lipsync-train/ChannelListOption.h"

#include <algorithm>

namespace lipsync::training {

// Assumes the enumeration's values run from 0 to kChannelCount-1 without gaps.
std::vector<Channel> AllChannels() {
    std::vector<Channel> all;
    for (int k = 0; k < kChannelCount; ++k) all.push_back(static_cast<Channel>(k));
    return all;
}

bool ParseChannelList(const std::string& text, std::vector<Channel>& channels, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = "channel list \"" + text + "\": " + why;
        return false;
    };
    std::vector<Channel> parsed;
    size_t start = 0;
    // An empty text, "gsm,,mp3" or a trailing comma all produce an empty item and fail.
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (name.empty()) return fail("an empty name");
        bool known = false;
        for (Channel channel : AllChannels()) {
            if (name != ChannelName(channel)) continue;
            if (std::find(parsed.begin(), parsed.end(), channel) != parsed.end()) return fail(name + " twice");
            parsed.push_back(channel);
            known = true;
        }
        if (!known) return fail("no channel " + name);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // channels is written only on success; every failure returns before this line.
    channels = std::move(parsed);
    return true;
}

}  // namespace lipsync::training
