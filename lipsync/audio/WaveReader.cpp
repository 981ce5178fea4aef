// RIFF WAVE: "fmt " (format tag, channels, rate, bits) and "data" chunks; every other
// chunk is skipped.
#include "lipsync/audio/AudioFiles.h"
#include "lipsync/audio/ChunkHeader.h"

namespace lipsync {
namespace {
using namespace detail;

// The part of a "fmt " body that is read; the rest is skipped.
constexpr uint32_t kFmtBytesRead = 16;

EErrorType walk(AudioSource& source, bool load, AudioFileInfo& info, LoadedAudio* audio) {
    uint8_t head[12];
    if (!source.Read(head, sizeof head)) return eetReadFailure;
    if (!tagIs(head, "RIFF") || !tagIs(head + 8, "WAVE")) return eetDataFailure;
    bool haveFmt = false, haveData = false;
    uint16_t tag = 0;
    uint64_t dataSize = 0;
    while (source.Remaining() > 0) {
        uint8_t chunk[8];
        if (!source.Read(chunk, sizeof chunk)) return eetReadFailure;
        if (source.Remaining() == 0) break;
        const uint64_t size = le32(chunk + 4);
        const uint64_t bodyEnd = source.Position() + size;
        if (tagIs(chunk, "fmt ")) {
            if (size < kFmtBytesRead) return eetDataFailure;
            uint8_t fmt[kFmtBytesRead];
            if (!source.Read(fmt, sizeof fmt)) return eetReadFailure;
            tag = le16(fmt);
            info.channels = le16(fmt + 2);
            info.rate = le32(fmt + 4);
            info.bits = le16(fmt + 14);
            if (info.channels < 1 || info.channels > kMaxAudioChannels) return eetDataFailure;
            if (load && tag != 1) return eetDataFailure;
            info.pcm = tag == 1;
            haveFmt = true;
            source.Seek(bodyEnd);
        } else if (tagIs(chunk, "data")) {
            if (!haveFmt) return eetDataFailure;
            if (info.bits != 8 && info.bits != 16) return eetDataFailure;
            dataSize = size;
            if (load) {
                if (size > kMaxSampleBytes) return eetDataFailure;
                if (size > source.Remaining()) return eetReadFailure;
                audio->bytes.resize(size);
                if (!source.Read(audio->bytes.data(), size)) return eetReadFailure;
            } else {
                source.Seek(bodyEnd);
            }
            haveData = true;
        } else {
            source.Seek(bodyEnd);
        }
        skipPad(source, size);
    }
    if (!haveFmt || !haveData) return eetDataFailure;
    // The count follows from the format in force at the end: a later "fmt " chunk must not
    // leave a count that the data bytes cannot hold.
    if (info.bits != 8 && info.bits != 16) return eetDataFailure;
    info.sampleCount = static_cast<uint32_t>(dataSize / (info.bits / 8) / info.channels);
    return eetSuccess;
}
}  // namespace

EErrorType ReadWaveInfo(AudioSource& source, AudioFileInfo& info) {
    return readInfoByWalk(walk, kAudioWave, source, info);
}

EErrorType ReadWave(AudioSource& source, LoadedAudio& audio) { return loadByWalk(walk, source, audio); }

}  // namespace lipsync
