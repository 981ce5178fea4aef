/*
 * Checks that a file is a RIFF WAVE form, decodes its "fmt " chunk into a WAVEFORMATEX and finds
 * the "data" chunk that follows it. ReadAt, Le16, Le32 and FindChunk are shared helpers: every
 * read is an absolute seek plus a read that must be complete, and multi-byte fields are assembled
 * little-endian whatever the host's byte order. The chunk walks stop at the smaller of the RIFF
 * form's declared end and the file's real size. On Ok the file is left at the first sample byte.
 */
#include "voxbench/WaveFileReader.h"

#include <algorithm>
#include <cstring>


namespace voxbench {

namespace {
bool ReadAt(std::FILE* f, uint64_t at, void* out, size_t n) {
    if (fseeko(f, off_t(at), SEEK_SET) != 0) return false;
    return std::fread(out, 1, n, f) == n;
}
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Finds the chunk `id` in [from, end); its body offset and size.
bool FindChunk(std::FILE* f, uint64_t from, uint64_t end, const char* id, uint64_t& body, uint64_t& size) {
    uint64_t at = from;
    // The walk stops once fewer than 8 bytes remain for a chunk header, and a failed read ends it
    // as not found.
    while (at + 8 <= end) {
        uint8_t head[8];
        if (!ReadAt(f, at, head, 8)) return false;
        const uint64_t n = Le32(head + 4);
        if (std::memcmp(head, id, 4) == 0) {
            body = at + 8;
            size = n;
            return true;
        }
        // Chunk bodies are padded to an even length: a 5-byte chunk at 12 puts the next header at
        // 12 + 8 + 5 + 1 = 26.
        at += 8 + n + (n & 1);
    }
    return false;
}
}  // namespace

bool IsUsablePcm(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
    if (f.nChannels == 0) return false;
    // With 2 channels of 16 bits the alignment is 4, so 22050 Hz needs exactly 88200 bytes per
    // second; the product is widened to 64 bits so it cannot wrap.
    const uint32_t align = uint32_t(f.nChannels) * (f.wBitsPerSample / 8u);
    return f.nBlockAlign == align && uint64_t(f.nAvgBytesPerSec) == uint64_t(f.nSamplesPerSec) * align;
}

WaveProbe ProbeWaveFile(std::FILE* file, WaveChunks& out) {
    out = WaveChunks{};
    // The file's size comes from seeking to its end; under 12 bytes there is no room for the RIFF
    // header.
    if (fseeko(file, 0, SEEK_END) != 0) return WaveProbe::NotRiffWave;
    const off_t end = ftello(file);
    if (end < 12) return WaveProbe::NotRiffWave;
    out.fileSize = uint64_t(end);
    uint8_t riff[12];
    if (!ReadAt(file, 0, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return WaveProbe::NotRiffWave;
    // The declared size is widened before the 8 header bytes are added, so 0xFFFFFFFF cannot wrap,
    // and the result is capped at the file's real size.
    const uint64_t riffEnd = std::min<uint64_t>(uint64_t(Le32(riff + 4)) + 8, out.fileSize);
    uint64_t fmtAt = 0, fmtSize = 0;
    if (!FindChunk(file, 12, riffEnd, "fmt ", fmtAt, fmtSize)) return WaveProbe::NotRiffWave;

    // The fields of a PCM format, and the sub-format of an extensible one.
    uint8_t fmt[40] = {};
    // Up to 40 bytes cover the 16 base fields plus an extensible format's extra size at 16 and its
    // sub-format at 24.
    const size_t want = size_t(std::min<uint64_t>(fmtSize, 40));
    const size_t needed = size_t(std::min<uint64_t>(fmtSize, 16));
    if (fseeko(file, off_t(fmtAt), SEEK_SET) != 0) return WaveProbe::ShortFormat;
    const size_t got = std::fread(fmt, 1, want, file);
    // A chunk declared shorter than 16 bytes, or a short read of its fields, is ShortFormat.
    if (got < needed || needed < 16) return WaveProbe::ShortFormat;
    WAVEFORMATEX& f = out.format;
    f.wFormatTag = Le16(fmt);
    f.nChannels = Le16(fmt + 2);
    f.nSamplesPerSec = Le32(fmt + 4);
    f.nAvgBytesPerSec = Le32(fmt + 8);
    f.nBlockAlign = Le16(fmt + 12);
    f.wBitsPerSample = Le16(fmt + 14);
    // The extra size is always set to 18, whatever the file holds.
    f.cbSize = 18;
    // An extensible format counts as PCM only when all 40 bytes were read, its extra size is at
    // least 22 and its sub-format begins with the PCM tag.
    if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE && got >= 40 && Le16(fmt + 16) >= 22 && Le16(fmt + 24) == WAVE_FORMAT_PCM)
        f.wFormatTag = WAVE_FORMAT_PCM;
    if (!IsUsablePcm(f)) return WaveProbe::NotPcm;

    uint64_t dataAt = 0, dataSize = 0;
    // The search for "data" starts after the padded end of "fmt ", and dataSize keeps the size the
    // chunk declares.
    if (!FindChunk(file, fmtAt + fmtSize + (fmtSize & 1), riffEnd, "data", dataAt, dataSize)) return WaveProbe::NotRiffWave;
    out.dataOffset = dataAt;
    out.dataSize = dataSize;
    if (fseeko(file, off_t(dataAt), SEEK_SET) != 0) return WaveProbe::NotRiffWave;
    return WaveProbe::Ok;
}

}  // namespace voxbench
