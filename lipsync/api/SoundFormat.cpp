/*
 * Decides whether a sound is acceptable for analysis, first from its format numbers and then from
 * a file's header alone. It also builds the message shown when loading fails. SoundFileRefusal
 * reads only header information; when a header cannot be read, it asks the format's own header
 * check why. AnalysisFailureText uses SoundFileRefusal to explain a refused sound.
 */
#include "lipsync/api/SoundFormat.h"

#include <cmath>

#include "lipsync/ResultCodes.h"
#include "lipsync/audio/AudioFiles.h"
#include "platform/wave/WavFile.h"

namespace lipsync {

std::string SoundFormatRefusal(int32_t bits, uint64_t sampleCount, uint32_t rate) {
    // Checks run bits, rate, shortest length, then longest length. The rate check comes before any
    // division, so a rate of 0 is refused instead of being divided by.
    if (bits != 8 && bits != 16) return "has " + std::to_string(bits) + "-bit samples (8 or 16 bits are taken)";
    if (rate < 8000 || rate > 48000) return "is sampled at " + std::to_string(rate) + " Hz (8000 to 48000 Hz are taken)";
    if (std::string tooShort = platform::wave::ShortSoundRefusal(sampleCount, rate); !tooShort.empty()) return tooShort;
    // The length is rounded up. 2400000 samples at 8000 Hz are exactly 300000 ms and are taken.
    // 2400001 samples give 300000.125 ms, which rounds up to 300001 and is refused.
    const double ms = std::ceil(static_cast<double>(sampleCount) * 1000.0 / static_cast<double>(rate));
    if (ms > static_cast<double>(kLongestSoundMs))
        return "is " + std::to_string(static_cast<int64_t>(ms)) + " ms long (at most " + std::to_string(kLongestSoundMs) +
               " ms, five minutes, is taken)";
    return {};
}

std::string SoundFileRefusal(const char* path) {
    AudioFileInfo info;
    if (getAudioFileType(path) == kAudioUnknown) return "cannot be opened or is not a WAV, AIFF or NIST SPHERE file";
    if (!getAudioFileInfo(path, info)) {
        // A WAV file: the system's WAV reader says what is wrong with its header.
        WAVEFORMATEX format;
        uint64_t bytes = 0;
        std::string why;
        if (getAudioFileType(path) == kAudioWave && !platform::wave::ReadWavFileHeader(path, format, bytes, &why)) {
            const std::string prefix = std::string(path) + ": ";
            // The leading path prefix is dropped so the reader's message reads as a phrase after
            // "It".
            if (why.rfind(prefix, 0) == 0) why.erase(0, prefix.size());
            return "has a header this system does not read: " + why;
        }
        if (getAudioFileType(path) == kAudioSphere) {
            AudioSource source(path);
            if (std::string why = SphereHeaderRefusal(source); !why.empty()) return why;
        }
        return "has a damaged or cut-off header";
    }
    if (!info.pcm) return "is not PCM";
    return SoundFormatRefusal(info.bits, info.sampleCount, info.rate);
}

std::string AnalysisFailureText(const std::string& engineText, int32_t code, const char* soundFile) {
    // Only the cannot-load code with a file name gets an explanation. Any other code, or a sound
    // whose header shows nothing wrong, keeps the engine's text unchanged.
    if (code != kMurmexCannotLoadSound || !soundFile) return engineText;
    const std::string why = SoundFileRefusal(soundFile);
    return why.empty() ? engineText : engineText + " It " + why + ".";
}

}  // namespace lipsync
