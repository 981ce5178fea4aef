// AIFF (big-endian): "COMM" (channels, frames, bits, 80-bit rate) and "SSND" chunks; every
// other chunk is skipped. AIFF-C is not accepted.
#include <cmath>

#include "lipsync/audio/AudioFiles.h"
#include "lipsync/audio/ChunkHeader.h"

namespace lipsync {
namespace {
using namespace detail;

// The COMM body read here: channels (2 bytes), frame count (4), bits (2) and an 80-bit rate (10),
// 18 bytes in all.
constexpr uint32_t kCommBytes = 18;

// With load false the walk stops at the first COMM chunk. With load set it needs a COMM chunk and
// then an SSND chunk, and it fills audio->bytes.
EErrorType walk(AudioSource& source, bool load, AudioFileInfo& info, LoadedAudio* audio) {
    uint8_t head[12];
    if (!source.Read(head, sizeof head)) return eetReadFailure;
    if (!tagIs(head, "FORM")) return eetDataFailure;
    // An info walk goes on for a FORM of another type (such as AIFF-C) but marks it non-PCM. A
    // load refuses it at once.
    const bool aiff = tagIs(head + 8, "AIFF");
    if (load && !aiff) return eetDataFailure;
    bool haveComm = false, haveSsnd = false;
    while (source.Remaining() > 0) {
        uint8_t chunk[8];
        if (!source.Read(chunk, sizeof chunk)) return eetReadFailure;
        // A chunk header with nothing after it ends the walk.
        if (source.Remaining() == 0) break;
        const uint64_t size = be32(chunk + 4);
        // bodyEnd can lie past the file's end; Seek clamps it to the end.
        const uint64_t bodyEnd = source.Position() + size;
        if (tagIs(chunk, "COMM")) {
            if (size < kCommBytes) return eetDataFailure;
            // The sample bytes were sized by the COMM chunk before them.
            if (haveSsnd) return eetDataFailure;
            uint8_t comm[kCommBytes];
            if (!source.Read(comm, sizeof comm)) return eetReadFailure;
            // Read as signed, so a stored value of 32768 or more is negative and fails the range
            // checks below.
            const int16_t channels = static_cast<int16_t>(be16(comm));
            const int16_t bits = static_cast<int16_t>(be16(comm + 6));
            const double rate = ExtendedToDouble(comm + 8);
            if (channels < 1 || static_cast<uint32_t>(channels) > kMaxAudioChannels) return eetDataFailure;
            if (bits < 1 || bits > 32) return eetDataFailure;
            // The rate must fit in a uint32_t; infinity, which ExtendedToDouble gives for the
            // all-ones exponent, fails here.
            if (!std::isfinite(rate) || rate < 0.0 || rate >= 4294967296.0) return eetDataFailure;
            info.channels = static_cast<uint32_t>(channels);
            info.sampleCount = be32(comm + 2);
            info.bits = bits;
            // Any fraction is dropped: 22050.5 becomes 22050.
            info.rate = static_cast<uint32_t>(rate);
            info.pcm = aiff;
            haveComm = true;
            if (!load) return eetSuccess;
            source.Seek(bodyEnd);
        } else if (load && tagIs(chunk, "SSND")) {
            if (!haveComm) return eetDataFailure;
            if (size < 8) return eetDataFailure;
            uint8_t ssnd[8];
            if (!source.Read(ssnd, sizeof ssnd)) return eetReadFailure;
            const uint64_t offset = be32(ssnd);
            // The byte count comes from COMM: 1000 frames × 2 channels × 16 bits / 8 = 4000 bytes.
            const uint64_t bytes = uint64_t(info.sampleCount) * info.channels * static_cast<uint64_t>(info.bits) / 8;
            if (bytes > kMaxSampleBytes) return eetDataFailure;
            // Both values are checked against the file before the buffer is sized. Subtracting
            // offset first keeps the sum from overflowing.
            if (offset > source.Remaining() || bytes > source.Remaining() - offset) return eetReadFailure;
            source.Skip(offset);
            audio->bytes.resize(bytes);
            if (!source.Read(audio->bytes.data(), bytes)) return eetReadFailure;
            if (info.bits == 16) {
                // AIFF stores 16-bit samples big-endian, so each pair is swapped into the
                // little-endian order that LoadedAudio holds.
                for (size_t i = 0; i + 1 < audio->bytes.size(); i += 2) std::swap(audio->bytes[i], audio->bytes[i + 1]);
            } else if (info.bits == 8) {
                // Converts signed 8-bit samples to unsigned: a stored byte of 0x80 (-128) becomes
                // 0, and 0 becomes 128.
                for (uint8_t& b : audio->bytes) b = static_cast<uint8_t>(b + 128);
            }
            haveSsnd = true;
            // Never seeks backwards, even when the sample bytes run past the declared chunk size.
            source.Seek(bodyEnd > source.Position() ? bodyEnd : source.Position());
        } else {
            source.Seek(bodyEnd);
        }
        skipPad(source, size);
    }
    // An info walk returns as soon as it meets COMM, so reaching the end here means the file has
    // none.
    if (!load) return eetDataFailure;  // no COMM chunk
    return haveComm && haveSsnd ? eetSuccess : eetDataFailure;
}
}  // namespace

EErrorType ReadAiffInfo(AudioSource& source, AudioFileInfo& info) {
    return readInfoByWalk(walk, kAudioAiff, source, info);
}

EErrorType ReadAiff(AudioSource& source, LoadedAudio& audio) { return loadByWalk(walk, source, audio); }

}  // namespace lipsync
