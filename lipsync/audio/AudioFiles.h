#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lipsync/ErrorType.h"
#include "lipsync/audio/AudioSource.h"

namespace lipsync {

// Sound file kinds.
inline constexpr int32_t kAudioUnknown = -1;
inline constexpr int32_t kAudioWave = 0;
inline constexpr int32_t kAudioAiff = 1;
inline constexpr int32_t kAudioSphere = 2;

// Limits every reader keeps.
inline constexpr uint32_t kMaxAudioChannels = 64;
inline constexpr uint64_t kMaxSampleBytes = uint64_t(1) << 31;

struct AudioFileInfo {
    int32_t type = 0;
    int32_t bits = 0;
    uint32_t rate = 0;
    uint32_t channels = 0;
    uint32_t sampleCount = 0;  // sample frames
    bool pcm = false;
    // Where the sample frames start in the file, for a reader that takes them piece by
    // piece (WAV; 0 for the other kinds).
    uint64_t dataOffset = 0;
};

// Raw interleaved sample bytes as the file holds them (16-bit little-endian, 8-bit
// unsigned) with their format.
struct LoadedAudio {
    int32_t bits = 0;
    uint32_t rate = 0;
    uint32_t channels = 0;
    uint32_t sampleCount = 0;
    std::vector<uint8_t> bytes;
};

// The plain file functions. Each fails for a null or empty path; on failure the outputs
// are cleared. getAudioFileType answers kAudioUnknown in the same situations.
int32_t getAudioFileType(const char* path);
bool getAudioFileInfo(const char* path, AudioFileInfo& info);
bool loadAudioFile(const char* path, LoadedAudio& audio);
bool getWaveFileInfo(const char* path, AudioFileInfo& info);
bool loadWaveFile(const char* path, LoadedAudio& audio);
bool getAiffFileInfo(const char* path, AudioFileInfo& info);
bool loadAiffFile(const char* path, LoadedAudio& audio);
bool getSphereFileInfo(const char* path, AudioFileInfo& info);
bool loadSphereFile(const char* path, LoadedAudio& audio);

// The readers on a byte source: eetSuccess, or eetReadFailure for a short read,
// eetDataFailure for data that breaks the format.
int32_t AudioTypeOf(AudioSource& source);
EErrorType ReadWaveInfo(AudioSource& source, AudioFileInfo& info);
EErrorType ReadWave(AudioSource& source, LoadedAudio& audio);
EErrorType ReadAiffInfo(AudioSource& source, AudioFileInfo& info);
EErrorType ReadAiff(AudioSource& source, LoadedAudio& audio);
EErrorType ReadSphereInfo(AudioSource& source, AudioFileInfo& info);
EErrorType ReadSphere(AudioSource& source, LoadedAudio& audio);
// Why ReadSphere refuses the source's header, as a phrase that follows "it" ("declares a
// sample rate of 22050 Hz (...)"); empty when it reads it.
std::string SphereHeaderRefusal(AudioSource& source);

// The file's length; 0xFFFFFFFF when it cannot be found or does not fit.
uint32_t FileSizeOf(const char* path);
// Reverses 2, 4, 8 or 10 bytes in place; any other width or null leaves them alone.
void SwapByteOrder(void* bytes, int32_t width);
// A big-endian 80-bit IEEE 754 extended value.
double ExtendedToDouble(const uint8_t bytes[10]);

}  // namespace lipsync
