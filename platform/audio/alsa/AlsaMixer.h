#pragma once
// The mixer of an ALSA card over its simple elements: one recording destination whose
// selector is the card's capture source (a multiplexer of its items) or, without one, the
// capture switches (a mixer of several on at once); each item is a source line whose
// volume is the matching capture volume.
#include <memory>
#include <string>

#include "platform/audio/Mixer.h"

namespace platform::audio {

// BadDevice when the card cannot be opened or has no capture control.
AudioResult OpenAlsaMixer(const std::string& card, std::unique_ptr<Mixer>* out);
// The card of a PCM device name: "hw:1,0" and "plughw:1" give "hw:1"; others stay.
std::string AlsaMixerCardOf(const std::string& pcmName);

}  // namespace platform::audio
