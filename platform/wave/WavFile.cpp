/*
 * Reads and writes RIFF PCM wave files. On reading, WalkWaveChunks finds the chunks, either in
 * memory or through a descriptor. CheckWaveChunks then accepts only 8- or 16-bit PCM within
 * limits, recomputes nAvgBytesPerSec and trims the data to whole frames. ReadWavFile reads just
 * the samples at their offset. On writing, WavFileWriter sends a header for the announced length,
 * streams the samples, and on Commit rewrites the header for a shorter count and adds the pad
 * byte.
 */
#include "platform/wave/WavFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/io/FileIO.h"
#include "platform/io/InputFile.h"
#include "platform/wave/WaveChunks.h"

namespace platform::wave {
using platform::io::ByteWriter;

namespace {
// Always returns false, so callers can return it directly; the reason is stored only when asked
// for.
bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}
}  // namespace

bool IsWaveRate(int64_t rate) { return rate >= kMinWaveRate && rate <= kMaxWaveRate; }

uint64_t WaveMs(uint64_t frames, uint32_t rate) {
    if (rate == 0) return 0;
    // frames < 2^32 (a RIFF file's limit) keeps the product inside 64 bits.
    return (frames * 1000 + rate - 1) / rate;
}

std::string ShortSoundRefusal(uint64_t frames, uint32_t rate) {
    const uint64_t ms = WaveMs(frames, rate);
    // An empty result means the sound is long enough.
    if (ms >= uint64_t(kShortestWaveMs)) return {};
    return "is " + std::to_string(ms) + " ms long (at least " + std::to_string(kShortestWaveMs) + " ms is needed)";
}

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
    // nBlockAlign must equal one frame: 2 channels of 16 bits need 4.
    if (f.nBlockAlign != f.nChannels * (f.wBitsPerSample / 8))
        return failWith("block alignment " + std::to_string(f.nBlockAlign) + " does not match " +
                        std::to_string(f.nChannels) + " channels of " + std::to_string(f.wBitsPerSample) + " bits");
    return true;
}

bool CheckWaveChunks(WaveWalk walk, WaveChunks& chunks, uint64_t& dataBytes, std::string* error) {
    if (walk != WaveWalk::Found) return fail(error, WaveWalkReason(walk));
    WAVEFORMATEX& f = chunks.format;
    if (!CheckWaveFormat(f, error)) return false;
    // The file's own value is replaced, so a wrong one is not passed on; 8000 Hz with 2-byte
    // frames gives 16000.
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    // A data size larger than what follows the chunk's offset is cut to the bytes actually
    // present.
    dataBytes = std::min(chunks.dataSize, chunks.fileSize - chunks.dataOffset);
    // With 4-byte frames, 10 bytes become 8.
    dataBytes -= dataBytes % f.nBlockAlign;
    if (dataBytes == 0) return fail(error, "no sound: the 'data' chunk holds no whole sample");
    return true;
}

bool FindWavData(std::span<const uint8_t> bytes, WAVEFORMATEX& format, std::span<const uint8_t>& data,
                 std::string* error) {
    format = WAVEFORMATEX{};
    WaveChunks chunks;
    uint64_t n = 0;
    if (!CheckWaveChunks(WalkWaveChunks(bytes, chunks), chunks, n, error)) return false;
    format = chunks.format;
    // data points into bytes and is valid only while bytes is.
    data = bytes.subspan(size_t(chunks.dataOffset), size_t(n));
    return true;
}

bool ParseWav(std::span<const uint8_t> bytes, WavData& out, std::string* error) {
    out = WavData{};
    std::span<const uint8_t> data;
    if (!FindWavData(bytes, out.format, data, error)) return false;
    out.data.assign(data.begin(), data.end());
    return true;
}

// On success the caller owns fd. On failure it is closed and set to -1, and the reason is prefixed
// with the path.
bool OpenWavFile(const std::string& path, int& fd, WaveChunks& chunks, uint64_t& n, std::string* error) {
    auto failWith = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::string why;
    fd = platform::io::OpenInputFile(path, why);
    if (fd < 0) return failWith("cannot open: " + why);
    if (!CheckWaveChunks(WalkWaveChunks(fd, chunks), chunks, n, &why)) {
        ::close(fd);
        fd = -1;
        return failWith(why);
    }
    return true;
}

namespace {

// Closes the descriptor on every return path of the readers below; a negative fd is left alone.
struct Closer {
    int fd = -1;
    ~Closer() {
        if (fd >= 0) ::close(fd);
    }
};
}  // namespace

bool ReadWavFileHeader(const std::string& path, WAVEFORMATEX& format, uint64_t& dataBytes, std::string* error) {
    Closer closer;
    WaveChunks chunks;
    if (!OpenWavFile(path, closer.fd, chunks, dataBytes, error)) return false;
    format = chunks.format;
    return true;
}

bool ReadWavFile(const std::string& path, WavData& out, std::string* error, uint64_t maxDataBytes,
                 double spareSeconds) {
    out = WavData{};
    auto failWith = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    // Only the chunk headers and the samples are read: no copy of the whole file.
    Closer closer;
    WaveChunks chunks;
    uint64_t n = 0;
    if (!OpenWavFile(path, closer.fd, chunks, n, error)) return false;
    const int fd = closer.fd;
    // The limit is checked before any allocation.
    if (n > maxDataBytes)
        return failWith(std::to_string(n) + " bytes of samples, more than the " + std::to_string(maxDataBytes) +
                        " taken");
    std::vector<uint8_t> data;
    // Extra capacity for spareSeconds of sound lets a caller append that much without
    // reallocating; 0.5 s at 16000 bytes/s adds 8000 bytes.
    data.reserve(static_cast<size_t>(n) + static_cast<size_t>(spareSeconds * chunks.format.nAvgBytesPerSec));
    data.resize(static_cast<size_t>(n));
    // Cleared so that a short read which sets no errno is reported as a shrunken file.
    errno = 0;
    if (!ReadFileAt(fd, chunks.dataOffset, data.data(), data.size()))
        return failWith(std::string("cannot read the samples: ") + (errno ? std::strerror(errno) : "the file shrank"));
    out.format = chunks.format;
    out.data = std::move(data);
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
    // The fmt chunk size is whatever WriteFmt wrote.
    w.patchU32(sizeAt, static_cast<uint32_t>(w.size() - sizeAt - 4));
    w.bytes("data", 4);
    w.u32(static_cast<uint32_t>(dataBytes));
    const size_t pad = dataBytes & 1;  // chunks are padded to even sizes
    // The RIFF size counts everything after its first 8 bytes, the samples and the pad included; 3
    // data bytes bring 1 pad byte.
    w.patchU32(4, static_cast<uint32_t>(w.size() - 8 + dataBytes + pad));
    return std::move(w.buffer());
}

std::vector<uint8_t> BuildWav(const WAVEFORMATEX& format, std::span<const uint8_t> data) {
    std::vector<uint8_t> bytes = WavHeader(format, data.size());
    bytes.reserve(bytes.size() + data.size() + 1);
    bytes.insert(bytes.end(), data.begin(), data.end());
    // Matches the pad counted in the header.
    if (data.size() & 1) bytes.push_back(0);
    return bytes;
}

bool WriteWavFile(const std::string& path, const WAVEFORMATEX& format, std::span<const uint8_t> data,
                  std::string* error) {
    // Header and samples go out as they are, without a copy of the samples.
    WavFileWriter out;
    if (!out.Open(path, format, data.size(), error)) return false;
    out.Write(data.data(), data.size());
    return out.Commit(error);
}

bool WavFileWriter::Open(const std::string& path, const WAVEFORMATEX& format, size_t dataBytes, std::string* error) {
    // The limit leaves room below 2^32 for the header and pad counted in the RIFF size.
    if (dataBytes > 0xFFFFFF00u) {
        if (error) *error = "wave data too large for a RIFF file";
        return false;
    }
    if (!file_.Open(path, error)) return false;
    format_ = format;
    announced_ = dataBytes;
    written_ = 0;
    tooMany_ = false;
    path_ = path;
    const std::vector<uint8_t> header = WavHeader(format, dataBytes);
    // The header already announces dataBytes; Commit corrects it if fewer bytes arrive.
    return file_.Write(header.data(), header.size());
}

bool WavFileWriter::Write(const void* samples, size_t n) {
    // Comparing against what remains avoids overflow in written_ + n. With 10 announced and 8
    // written, n = 3 is refused and nothing is written, and Commit later aborts.
    if (n > announced_ - written_) {
        tooMany_ = true;
        return false;
    }
    written_ += n;
    return file_.Write(samples, n);
}

bool WavFileWriter::Commit(std::string* error) {
    if (tooMany_) {
        if (error) *error = "more samples than announced for '" + path_ + "'";
        file_.Abort();
        return false;
    }
    if (written_ != announced_) {
        // The header's length depends only on the format, so rewriting it in place changes only
        // its size fields.
        const std::vector<uint8_t> header = WavHeader(format_, written_);
        file_.WriteAt(0, header.data(), header.size());
    }
    const uint8_t pad = 0;
    // Padding follows the real count, not the announced one.
    if (written_ & 1) file_.Write(&pad, 1);
    return file_.Commit(error);
}

}  // namespace platform::wave
