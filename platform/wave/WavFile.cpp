#include "platform/wave/WavFile.h"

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

bool ParseWav(std::span<const uint8_t> bytes, WavData& out, std::string* error) {
    ByteReader r(bytes);
    char riff[4], wave[4];
    uint32_t riffSize;
    if (!r.bytes(riff, 4) || !r.u32(riffSize) || !r.bytes(wave, 4)) return fail(error, "not a WAVE file: too short");
    if (std::string(riff, 4) != "RIFF" || std::string(wave, 4) != "WAVE") return fail(error, "not a RIFF WAVE file");
    bool haveFmt = false;
    out = WavData{};
    while (r.remaining() >= 8) {
        char id[4] = {};
        uint32_t size = 0;
        r.bytes(id, 4);
        r.u32(size);
        std::string tag(id, 4);
        if (tag == "fmt ") {
            if (size < 16 || size > r.remaining()) return fail(error, "bad 'fmt ' chunk size");
            if (!ReadFmt(r, size, out.format)) return fail(error, "bad 'fmt ' chunk");
            haveFmt = true;
        } else if (tag == "data") {
            if (!haveFmt) return fail(error, "'data' chunk before 'fmt ' chunk");
            size_t n = size > r.remaining() ? r.remaining() : size;
            std::span<const uint8_t> body;
            r.view(n, body);
            out.data.assign(body.begin(), body.end());
            if (out.format.nBlockAlign > 0) out.data.resize(out.data.size() - out.data.size() % out.format.nBlockAlign);
            return true;
        } else {
            if (size > r.remaining()) return fail(error, "chunk runs past the end of the file");
            r.skip(size);
        }
        if ((size & 1) && r.remaining() > 0) r.skip(1);  // chunks are padded to even sizes
    }
    return fail(error, haveFmt ? "no 'data' chunk" : "no 'fmt ' chunk");
}

bool ReadWavFile(const std::string& path, WavData& out, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(path, bytes, error)) return false;
    std::string why;
    if (!ParseWav(bytes, out, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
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
    auto bytes = BuildWav(format, data);
    return platform::io::WriteFileAtomically(path, bytes, error);
}

}  // namespace platform::wave
