#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/wave/WaveChunks.h"
#include "platform/wave/WaveFormat.h"

namespace platform::wave {

// A RIFF WAVE file in memory: its format and the bytes of its "data" chunk.
struct WavData {
    WAVEFORMATEX format;
    std::vector<uint8_t> data;
};

// The sound every reader of WAV files in this system takes: PCM of 8 or 16 bits, 1 to 8
// channels, 8000 to 48000 samples per second.
inline constexpr uint32_t kMinWaveRate = 8000;
inline constexpr uint32_t kMaxWaveRate = 48000;
inline constexpr uint16_t kMaxWaveChannels = 8;

// The shortest voice the readers of a voice take: a voice shorter than this gives the
// lip-sync nothing to find, and a movie or a script no voice worth the name.
inline constexpr int64_t kShortestWaveMs = 64;

// True when `rate` lies in the range above.
bool IsWaveRate(int64_t rate);

// How long `frames` sample frames last at `rate`, in whole milliseconds rounded up.
uint64_t WaveMs(uint64_t frames, uint32_t rate);
// Why a sound of that length is too short, as a phrase that follows "it" ("is 4 ms long (at
// least 64 ms is needed)"); empty when it is long enough.
std::string ShortSoundRefusal(uint64_t frames, uint32_t rate);
// The start of a reader's reason for a voice too short: this, then ShortSoundRefusal.
inline constexpr const char* kShortSoundLead = "the sound ";

// Checks a format against the rules above and its block alignment against its channels
// and bits. False with a one-line reason.
bool CheckWaveFormat(const WAVEFORMATEX& format, std::string* error = nullptr);

// Parses a RIFF WAVE image. Chunk sizes are checked against the bytes present; a data
// chunk that claims more than is there is cut to what is there (files from recorders that
// stopped early). The format must pass CheckWaveFormat (its byte rate is made to agree
// with rate and alignment) and at least one whole sample frame must be present. False
// with a reason on anything malformed.
bool ParseWav(std::span<const uint8_t> bytes, WavData& out, std::string* error = nullptr);
// The checks of ParseWav on a walk of the chunks (WaveChunks.h), for a reader of its own
// byte source: the walk found them, the format passes CheckWaveFormat (its byte rate made
// to agree), and `dataBytes` is the data chunk cut to the bytes present and to whole sample
// frames, at least one. False with the reason. Every reader of WAV files comes through
// here; the readers of a voice (to analyse, encode, import or put in a movie) then measure
// the sound present with ShortSoundRefusal, so all refuse the same short voices alike.
bool CheckWaveChunks(WaveWalk walk, WaveChunks& chunks, uint64_t& dataBytes, std::string* error = nullptr);
// The same without a copy: `data` is the samples' place in `bytes`.
bool FindWavData(std::span<const uint8_t> bytes, WAVEFORMATEX& format, std::span<const uint8_t>& data,
                 std::string* error = nullptr);
// Reads only the samples of the file at `path`. More than `maxDataBytes` of them are refused
// from the chunk headers, before they are read; the samples' buffer keeps room for
// `spareSeconds` more of them, for a caller that lengthens them in place.
bool ReadWavFile(const std::string& path, WavData& out, std::string* error = nullptr,
                 uint64_t maxDataBytes = UINT64_MAX, double spareSeconds = 0);
// The checks of ReadWavFile from the chunk headers alone, no sample read: the format and
// the bytes of whole sample frames present. False with "path: reason".
bool ReadWavFileHeader(const std::string& path, WAVEFORMATEX& format, uint64_t& dataBytes,
                       std::string* error = nullptr);
// For a reader of the samples piece by piece (ReadFileAt from chunks.dataOffset): opens the
// file and walks its chunk headers with the checks of ReadWavFileHeader. The file stays open
// in `fd` for the caller to close; on a failure it is closed, false with "path: reason".
bool OpenWavFile(const std::string& path, int& fd, WaveChunks& chunks, uint64_t& dataBytes,
                 std::string* error = nullptr);

// Everything of a RIFF WAVE file before the samples of its "data" chunk, for a writer that
// sends dataBytes of samples (and a pad byte when dataBytes is odd) after it.
std::vector<uint8_t> WavHeader(const WAVEFORMATEX& format, size_t dataBytes);
// The bytes of a RIFF WAVE file, and writing one atomically.
std::vector<uint8_t> BuildWav(const WAVEFORMATEX& format, std::span<const uint8_t> data);
bool WriteWavFile(const std::string& path, const WAVEFORMATEX& format, std::span<const uint8_t> data,
                  std::string* error = nullptr);

// A WAV file written atomically piece by piece: Open with the bytes of samples to come,
// Write them, Commit. Samples fewer than announced make a file of those written; more are
// refused. Destruction without Commit leaves no file.
class WavFileWriter {
public:
    bool Open(const std::string& path, const WAVEFORMATEX& format, size_t dataBytes, std::string* error = nullptr);
    bool Write(const void* samples, size_t n);
    bool Commit(std::string* error = nullptr);

private:
    platform::io::AtomicFileWriter file_;
    WAVEFORMATEX format_{};
    size_t announced_ = 0, written_ = 0;
    bool tooMany_ = false;
    std::string path_;
};

}  // namespace platform::wave
