// RIFF WAVE through the system's one WAV reader (platform/wave): its chunk walk and its
// checks, so that every program takes and refuses the same files for the same reasons. A
// data chunk that claims more than the file holds is cut to what is there.
#include "lipsync/audio/AudioFiles.h"
#include "lipsync/audio/ChunkHeader.h"
#include "platform/wave/WavFile.h"

namespace lipsync {
namespace {

EErrorType walk(AudioSource& source, bool load, AudioFileInfo& info, LoadedAudio* audio) {
    platform::wave::WaveChunks chunks;
    const platform::wave::WaveWalk found = platform::wave::WalkWaveChunks(
        [&source](uint64_t at, void* out, size_t n) {
            if (at > source.Size()) return false;
            source.Seek(at);
            return source.Read(out, n);
        },
        source.Size(), chunks);
    if (found == platform::wave::WaveWalk::ReadFailed) return eetReadFailure;
    uint64_t bytes = 0;
    if (!platform::wave::CheckWaveChunks(found, chunks, bytes)) return eetDataFailure;
    if (bytes > kMaxSampleBytes) return eetDataFailure;
    const WAVEFORMATEX& f = chunks.format;
    info.channels = f.nChannels;
    info.rate = f.nSamplesPerSec;
    info.bits = f.wBitsPerSample;
    info.pcm = true;
    info.sampleCount = static_cast<uint32_t>(bytes / f.nBlockAlign);
    info.dataOffset = chunks.dataOffset;
    if (load) {
        audio->bytes.resize(static_cast<size_t>(bytes));
        source.Seek(chunks.dataOffset);
        if (!source.Read(audio->bytes.data(), audio->bytes.size())) return eetReadFailure;
    }
    return eetSuccess;
}
}  // namespace

EErrorType ReadWaveInfo(AudioSource& source, AudioFileInfo& info) {
    return detail::readInfoByWalk(walk, kAudioWave, source, info);
}

EErrorType ReadWave(AudioSource& source, LoadedAudio& audio) { return detail::loadByWalk(walk, source, audio); }

}  // namespace lipsync
