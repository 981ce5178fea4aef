#pragma once
#include <cstdint>
#include <string>

namespace lipsync::training {

// The channels a user's recording may have come through, for training copies: each keeps the
// timing of the speech (the labels stay), changes its sound.
enum class Channel {
    Telephone,  // the 300-3400 Hz band
    Gsm,        // a GSM 06.10 round trip at 8000 Hz
    Amr,        // an AMR-NB round trip at 8000 Hz, 4.75 to 7.95 kbit/s
    Mp3,        // an MP3 round trip at 16000 Hz, 16 to 32 kbit/s (gapless, so no delay)
    Reverb,     // a room: reverberation of 20 to 80 %
    Pitch,      // the voice 1.5 semitones lower to 1.5 higher, same duration
};
inline constexpr int kChannelCount = 6;

const char* ChannelName(Channel channel);

// Writes `in` (a 16-bit WAV file) through the channel to `out` (16-bit mono WAV at the rate of
// `in`, as many samples as `in`); the variant (bit rate, room, shift) follows from `seed`.
// Uses sox and ffmpeg; `scratch` is a private folder for the intermediate files. False with
// a reason (the program's own message) when a program is missing or fails.
bool MakeChannelCopy(Channel channel, const std::string& in, const std::string& out, uint64_t seed,
                     const std::string& scratch, std::string* error);

}  // namespace lipsync::training
