#include "platform/wave/WavFile.h"

#include <cstring>

#include "platform/io/FileIO.h"

namespace platform::wave {
using platform::io::ByteReader;
using platform::io::ByteWriter;

namespace {
bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}
}  // namespace

bool IsWaveRate(int64_t rate) { return rate >= kMinWaveRate && rate <= kMaxWaveRate; }

bool CheckWaveFormat(const WAVEFORMATEX& f, std::string* error) {
    auto failWith = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (f.wFormatTag != WAVE_FORMAT_PCM)
        return failWith("not PCM sound (format tag " + std::to_string(f.wFormatTag) + ")");
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16)
        return failWith(std::to_string(f.wBitsPerSample) + " bits per sample (8 or 16 are read)");
    if (f.nChannels < 1 || f.nChannels > kMaxWaveChannels)
        return failWith(std::to_string(f.nChannels) + " channels (1 to " + std::to_string(kMaxWaveChannels) +
                        " are read)");
    if (!IsWaveRate(f.nSamplesPerSec))
        return failWith("sample rate " + std::to_string(f.nSamplesPerSec) + " Hz outside " +
                        std::to_string(kMinWaveRate) + ".." + std::to_string(kMaxWaveRate) + " Hz");
    if (f.nBlockAlign != f.nChannels * (f.wBitsPerSample / 8))
        return failWith("block alignment " + std::to_string(f.nBlockAlign) + " does not match " +
                        std::to_string(f.nChannels) + " channels of " + std::to_string(f.wBitsPerSample) + " bits");
    return true;
}

bool FindWavData(std::span<const uint8_t> bytes, WAVEFORMATEX& format, std::span<const uint8_t>& data,
                 std::string* error) {
    ByteReader r(bytes);
    char riff[4], wave[4];
    uint32_t riffSize;
    if (!r.bytes(riff, 4) || !r.u32(riffSize) || !r.bytes(wave, 4)) return fail(error, "not a WAVE file: too short");
    if (std::string(riff, 4) != "RIFF" || std::string(wave, 4) != "WAVE") return fail(error, "not a RIFF WAVE file");
    bool haveFmt = false;
    format = WAVEFORMATEX{};
    while (r.remaining() >= 8) {
        char id[4] = {};
        uint32_t size = 0;
        r.bytes(id, 4);
        r.u32(size);
        std::string tag(id, 4);
        if (tag == "fmt ") {
            if (size < 16 || size > r.remaining()) return fail(error, "bad 'fmt ' chunk size");
            if (!ReadFmt(r, size, format)) return fail(error, "bad 'fmt ' chunk");
            haveFmt = true;
        } else if (tag == "data") {
            if (!haveFmt) return fail(error, "'data' chunk before 'fmt ' chunk");
            if (!CheckWaveFormat(format, error)) return false;
            format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
            size_t n = size > r.remaining() ? r.remaining() : size;
            n -= n % format.nBlockAlign;
            if (n == 0) return fail(error, "no sound: the 'data' chunk holds no whole sample");
            r.view(n, data);
            return true;
        } else {
            if (size > r.remaining()) return fail(error, "chunk runs past the end of the file");
            r.skip(size);
        }
        if ((size & 1) && r.remaining() > 0) r.skip(1);  // chunks are padded to even sizes
    }
    return fail(error, haveFmt ? "no 'data' chunk" : "no 'fmt ' chunk");
}

bool ParseWav(std::span<const uint8_t> bytes, WavData& out, std::string* error) {
    out = WavData{};
    std::span<const uint8_t> data;
    if (!FindWavData(bytes, out.format, data, error)) return false;
    out.data.assign(data.begin(), data.end());
    return true;
}

bool ReadWavFile(const std::string& path, WavData& out, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(path, bytes, error)) return false;
    std::string why;
    WAVEFORMATEX format;
    std::span<const uint8_t> data;
    if (!FindWavData(bytes, format, data, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    // The samples move to the front of the file's bytes, which then become the data:
    // no second buffer.
    const size_t offset = static_cast<size_t>(data.data() - bytes.data()), n = data.size();
    std::memmove(bytes.data(), bytes.data() + offset, n);
    bytes.resize(n);
    out.format = format;
    out.data = std::move(bytes);
    return true;
}

std::vector<uint8_t> WavHeader(const WAVEFORMATEX& format, size_t dataBytes) {
    ByteWriter w;
    w.bytes("RIFF", 4);
    w.u32(0);
    w.bytes("WAVE", 4);
    w.bytes("fmt ", 4);
    size_t sizeAt = w.size();
    w.u32(0);
    WriteFmt(w, format);
    w.patchU32(sizeAt, static_cast<uint32_t>(w.size() - sizeAt - 4));
    w.bytes("data", 4);
    w.u32(static_cast<uint32_t>(dataBytes));
    const size_t pad = dataBytes & 1;  // chunks are padded to even sizes
    w.patchU32(4, static_cast<uint32_t>(w.size() - 8 + dataBytes + pad));
    return std::move(w.buffer());
}

std::vector<uint8_t> BuildWav(const WAVEFORMATEX& format, std::span<const uint8_t> data) {
    std::vector<uint8_t> bytes = WavHeader(format, data.size());
    bytes.reserve(bytes.size() + data.size() + 1);
    bytes.insert(bytes.end(), data.begin(), data.end());
    if (data.size() & 1) bytes.push_back(0);
    return bytes;
}

bool WriteWavFile(const std::string& path, const WAVEFORMATEX& format, std::span<const uint8_t> data,
                  std::string* error) {
    if (data.size() > 0xFFFFFF00u) {
        if (error) *error = "wave data too large for a RIFF file";
        return false;
    }
    // Header and samples go out as they are, without a copy of the samples.
    const std::vector<uint8_t> header = WavHeader(format, data.size());
    const uint8_t pad = 0;
    platform::io::AtomicFileWriter out;
    if (!out.Open(path, error)) return false;
    out.Write(header.data(), header.size());
    out.Write(data.data(), data.size());
    if (data.size() & 1) out.Write(&pad, 1);
    return out.Commit(error);
}

}  // namespace platform::wave
