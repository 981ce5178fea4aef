#pragma once
// Types shared by every direction of the sound layer (wave-out, wave-in and the mixer): results, directions, device descriptions, the buffer header and
// the format check.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/wave/WaveFormat.h"

namespace platform::audio {

enum class AudioResult {
    Ok,
    Error,            // the device failed
    BadDevice,        // no such device, or it cannot be opened
    BadFormat,        // a format the layer or the device does not take
    NoMemory,
    InvalidHandle,    // the stream is closed
    InvalidParameter, // a missing buffer or callback
    StillPlaying,     // buffers are still queued
    Unprepared,       // the buffer was not prepared
};
const char* AudioResultText(AudioResult result);

enum class AudioDirection { Output, Input };

struct AudioDeviceInfo {
    std::string id;    // what Open takes; "" is always the backend's default device
    std::string name;  // for people
    AudioDirection direction = AudioDirection::Output;
};

// Buffer header flags.
inline constexpr uint32_t kWaveBufferDone = 0x01;      // the device has finished with it
inline constexpr uint32_t kWaveBufferPrepared = 0x02;
inline constexpr uint32_t kWaveBufferInQueue = 0x10;

// One buffer handed to a stream. The caller owns it and its data; between Write and the
// done notice the stream reads the data and the caller must not touch either. The flags
// change on the stream's thread and are read on others, hence atomic.
struct WaveBuffer {
    char* data = nullptr;
    uint32_t bytes = 0;
    uint32_t bytesRecorded = 0;  // input streams
    uintptr_t user = 0;          // the caller's value, never touched
    std::atomic<uint32_t> flags{0};

    WaveBuffer() = default;
    WaveBuffer(const WaveBuffer&) = delete;
    WaveBuffer& operator=(const WaveBuffer&) = delete;
    bool Has(uint32_t flag) const { return (flags.load() & flag) != 0; }
};

// Wave-in capabilities: a mask of the 16-bit PCM formats a recorder chooses from.
inline constexpr uint32_t kRecord11kMono16 = 0x0004;
inline constexpr uint32_t kRecord11kStereo16 = 0x0008;
inline constexpr uint32_t kRecord22kMono16 = 0x0040;
inline constexpr uint32_t kRecord22kStereo16 = 0x0080;
inline constexpr uint32_t kRecord44kMono16 = 0x0400;
inline constexpr uint32_t kRecord44kStereo16 = 0x0800;
inline constexpr uint32_t kAllRecordFormats = kRecord11kMono16 | kRecord11kStereo16 | kRecord22kMono16 |
                                              kRecord22kStereo16 | kRecord44kMono16 | kRecord44kStereo16;
// The bit of a 16-bit format of 11,025, 22,050 or 44,100 Hz and 1 or 2 channels; 0 for any other.
uint32_t RecordFormatBit(uint32_t rate, uint16_t channels);

// The formats every backend takes: PCM, 1 or 2 channels, 8 or 16 bits, 1000 to 192000
// samples a second, with block alignment and byte rate that agree.
bool IsPlayableFormat(const WAVEFORMATEX& format);

}  // namespace platform::audio
