#pragma once
#include <string>
#include <vector>

#include "tools/lipsync-train/ChannelCopy.h"

namespace lipsync::training {

// Reads "NAME,NAME,..." (the channels' names: telephone, gsm, amr, mp3, reverb, pitch) into
// `channels`, in the order given, each at most once. False with a message, and `channels`
// unchanged, for an empty list, an unknown or repeated name, or an empty item.
bool ParseChannelList(const std::string& text, std::vector<Channel>& channels, std::string* error);

// Every channel, in the order of the enumeration.
std::vector<Channel> AllChannels();

}  // namespace lipsync::training
