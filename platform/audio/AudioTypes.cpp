/*
 * Gives the shared sound types their text and checks: a message for each result, the format test
 * every backend applies, and the mapping from a recording rate and channel count to its capability
 * bit.
 */
#include "platform/audio/AudioTypes.h"

namespace platform::audio {

// The final return covers values outside the enumerators, such as a cast integer.
const char* AudioResultText(AudioResult result) {
    switch (result) {
    case AudioResult::Ok: return "no error";
    case AudioResult::Error: return "the sound device failed";
    case AudioResult::BadDevice: return "no such sound device, or it cannot be opened";
    case AudioResult::BadFormat: return "the sound device does not take this format";
    case AudioResult::NoMemory: return "out of memory";
    case AudioResult::InvalidHandle: return "the sound stream is closed";
    case AudioResult::InvalidParameter: return "invalid parameter";
    case AudioResult::StillPlaying: return "buffers are still queued";
    case AudioResult::Unprepared: return "the buffer is not prepared";
    }
    return "unknown result";
}

// A header must be self-consistent, not just in range. For 16-bit stereo at 44100 Hz, block = 2 ×
// 16 / 8 = 4, so nBlockAlign must be 4 and nAvgBytesPerSec must be 176400.
bool IsPlayableFormat(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f.nChannels < 1 || f.nChannels > 2) return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
    if (f.nSamplesPerSec < 1000 || f.nSamplesPerSec > 192000) return false;
    const uint32_t block = f.nChannels * f.wBitsPerSample / 8u;
    return f.nBlockAlign == block && f.nAvgBytesPerSec == block * f.nSamplesPerSec;
}

}  // namespace platform::audio

namespace platform::audio {

// Bit depth is not an argument; every bit stands for a 16-bit format. For example, (22050, 2)
// gives kRecord22kStereo16, while (48000, 1) or three channels give 0.
uint32_t RecordFormatBit(uint32_t rate, uint16_t channels) {
    if (channels != 1 && channels != 2) return 0;
    const bool mono = channels == 1;
    switch (rate) {
    case 11025: return mono ? kRecord11kMono16 : kRecord11kStereo16;
    case 22050: return mono ? kRecord22kMono16 : kRecord22kStereo16;
    case 44100: return mono ? kRecord44kMono16 : kRecord44kStereo16;
    default: return 0;
    }
}

}  // namespace platform::audio
