/*
 * Opens sound files by path and hands them to the format readers. Each path function clears its
 * outputs, opens an AudioSource and fails on a null or empty path or a failed open. The generic
 * info and load functions first read the 12-byte header to pick the format, then call that
 * format's function, which opens the file again. The file also holds the byte-level helpers: file
 * size, in-place byte reversal and decoding of 80-bit extended values.
 */
#include "lipsync/audio/AudioFiles.h"

#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <utility>

#include "lipsync/audio/ChunkHeader.h"

namespace lipsync {
namespace {
using namespace detail;

bool validPath(const char* path) { return path && *path; }

// Collapses the reader's error code to a bool; on failure the reader has already cleared info.
template <class Reader>
bool infoFromFile(const char* path, AudioFileInfo& info, Reader reader) {
    info = AudioFileInfo{};
    if (!validPath(path)) return false;
    AudioSource source(path);
    if (!source.IsOpen()) return false;  // eetOpenFailure
    return reader(source, info) == eetSuccess;
}

template <class Reader>
bool loadFromFile(const char* path, LoadedAudio& audio, Reader reader) {
    audio = LoadedAudio{};
    if (!validPath(path)) return false;
    AudioSource source(path);
    if (!source.IsOpen()) return false;  // eetOpenFailure
    return reader(source, audio) == eetSuccess;
}
}  // namespace

// Reads 12 bytes from the source's current position, so the source must be at the file's start. A
// shorter file, or a FORM of a type other than AIFF, answers kAudioUnknown.
int32_t AudioTypeOf(AudioSource& source) {
    uint8_t head[12];
    if (!source.Read(head, sizeof head)) return kAudioUnknown;
    if (tagIs(head, "FORM") && tagIs(head + 8, "AIFF")) return kAudioAiff;
    if (tagIs(head, "RIFF") && tagIs(head + 8, "WAVE")) return kAudioWave;
    if (tagIs(head, "NIST")) return kAudioSphere;
    return kAudioUnknown;
}

int32_t getAudioFileType(const char* path) {
    if (!validPath(path)) return kAudioUnknown;
    AudioSource source(path);
    if (!source.IsOpen()) return kAudioUnknown;
    return AudioTypeOf(source);
}

bool getWaveFileInfo(const char* path, AudioFileInfo& info) { return infoFromFile(path, info, ReadWaveInfo); }
bool loadWaveFile(const char* path, LoadedAudio& audio) { return loadFromFile(path, audio, ReadWave); }
bool getAiffFileInfo(const char* path, AudioFileInfo& info) { return infoFromFile(path, info, ReadAiffInfo); }
bool loadAiffFile(const char* path, LoadedAudio& audio) { return loadFromFile(path, audio, ReadAiff); }
bool getSphereFileInfo(const char* path, AudioFileInfo& info) { return infoFromFile(path, info, ReadSphereInfo); }
bool loadSphereFile(const char* path, LoadedAudio& audio) { return loadFromFile(path, audio, ReadSphere); }

// info is cleared first so that an unknown type still leaves it empty.
bool getAudioFileInfo(const char* path, AudioFileInfo& info) {
    info = AudioFileInfo{};
    switch (getAudioFileType(path)) {
        case kAudioWave: return getWaveFileInfo(path, info);
        case kAudioAiff: return getAiffFileInfo(path, info);
        case kAudioSphere: return getSphereFileInfo(path, info);
        default: return false;
    }
}

bool loadAudioFile(const char* path, LoadedAudio& audio) {
    audio = LoadedAudio{};
    switch (getAudioFileType(path)) {
        case kAudioWave: return loadWaveFile(path, audio);
        case kAudioAiff: return loadAiffFile(path, audio);
        case kAudioSphere: return loadSphereFile(path, audio);
        default: return false;
    }
}

uint32_t FileSizeOf(const char* path) {
    if (!validPath(path)) return 0xFFFFFFFFu;
    AudioSource source(path);
    // A size of 0xFFFFFFFF or more cannot be told apart from the error value, so it is reported as
    // that value.
    if (!source.IsOpen() || source.Size() >= 0xFFFFFFFFu) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(source.Size());
}

void SwapByteOrder(void* bytes, int32_t width) {
    if (!bytes || (width != 2 && width != 4 && width != 8 && width != 10)) return;
    auto* p = static_cast<uint8_t*>(bytes);
    // Swaps the ends and moves inward: for width 4, bytes 0↔3 and then 1↔2.
    for (int32_t i = 0, j = width - 1; i < j; ++i, --j) std::swap(p[i], p[j]);
}

// Layout: a sign bit, a 15-bit exponent with bias 16383, and a 64-bit mantissa with an explicit
// integer bit, split here into high and low 32-bit words.
double ExtendedToDouble(const uint8_t bytes[10]) {
    const bool negative = (bytes[0] & 0x80) != 0;
    const int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    const uint32_t high = be32(bytes + 2);
    const uint32_t low = be32(bytes + 6);
    double value;
    // Every all-ones exponent, whether it encodes infinity or NaN, becomes HUGE_VAL.
    if (exponent == 32767) {
        value = HUGE_VAL;
    } else if (exponent == 0 && high == 0 && low == 0) {
        value = 0.0;
    } else {
        // The offsets put high's top bit at 2^(exponent-16383). For 44100: exponent 16398 and high
        // 0xAC440000 give 0xAC440000 × 2^-16 = 0xAC44 = 44100.
        value = std::ldexp(static_cast<double>(high), exponent - 16414) + std::ldexp(static_cast<double>(low), exponent - 16446);
    }
    return negative ? -value : value;
}

}  // namespace lipsync
