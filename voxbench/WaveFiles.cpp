// WAV files in and out: the import (read, folded to 16-bit mono, cut at the voice-length
// limit, optionally lip-synced) and the two exports.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

#include "platform/io/FileIO.h"
#include "platform/io/InputFile.h"
#include "platform/wave/WavFile.h"
#include "platform/wave/WaveChunks.h"
#include "voxbench/MonoFold.h"
#include "voxbench/UserFiles.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/WaveStore.h"

namespace {
WAVEFORMATEX DefaultFormat() {
    WAVEFORMATEX f = platform::wave::MakePcmFormat(22050, 16, 1);
    f.cbSize = 18;
    return f;
}

// Where a wave goes: a temporary file renamed over the target, or a new file made
// exclusively (the editor's temporary waves).
class WaveSink {
public:
    bool Open(const std::string& path, int exclusiveFd, std::string* why) {
        if (exclusiveFd >= 0) {
            fd_ = exclusiveFd;
            return true;
        }
        return atomic_.Open(path, why);
    }
    bool Write(const void* p, size_t n) {
        if (fd_ < 0) return atomic_.Write(p, n);
        const char* c = static_cast<const char*>(p);
        while (n > 0) {
            const ssize_t w = ::write(fd_, c, n);
            if (w <= 0) return false;
            c += w, n -= size_t(w);
        }
        return true;
    }
    // Also after a failed Write: gives the write's reason.
    bool Commit(std::string* why) {
        if (fd_ < 0) return atomic_.Commit(why);
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }
    ~WaveSink() {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    platform::io::AtomicFileWriter atomic_;
    int fd_ = -1;
};

// Writes a wave: 0, 2 cannot be created, 5 a write failed (with the reason in `why`).
int WriteWave(const std::string& path, int exclusiveFd, const WAVEFORMATEX& format, const uint8_t* data, size_t n,
              std::string* why = nullptr) {
    // A folder cannot become the file: that is known before anything is written.
    struct stat st{};
    if (exclusiveFd < 0 && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (why) *why = "'" + path + "' is a folder";
        return 2;
    }
    WaveSink sink;
    if (!sink.Open(path, exclusiveFd, why)) return 2;
    WAVEFORMATEX written = format;
    written.wFormatTag = WAVE_FORMAT_PCM;
    const std::vector<uint8_t> header = platform::wave::WavHeader(written, n);
    bool ok = sink.Write(header.data(), header.size());
    constexpr size_t kPiece = 8192;
    for (size_t at = 0; ok && at < n; at += kPiece) ok = sink.Write(data + at, std::min(kPiece, n - at));
    const uint8_t pad = 0;
    if (ok && (n & 1)) ok = sink.Write(&pad, 1);
    return sink.Commit(why) && ok ? 0 : 5;
}
}  // namespace

int CWaveEditor::ImportWave(const char* path, const char*, int analyse) {
    if (asyncRecording_) return 0;
    CleanWave();
    NewFile(0);
    nodeCount_ = 0;
    textLength_ = 0;
    fileName_ = path ? path : "";
    fileError_.clear();

    // The system's one WAV reader decides what is taken: a file cut short gives the samples
    // it holds, a byte rate that disagrees with the format is made to agree. Its reasons
    // become the import's results, in the order it checks them: the "fmt " chunk, its
    // format and rate, then the "data" chunk.
    std::string why;
    const int fd = platform::io::OpenInputFile(fileName_, why);
    if (fd < 0) {
        fileError_ = fileName_ + ": cannot open: " + why;
        return 1;
    }
    waveFile_ = ::fdopen(fd, "rb");
    if (!waveFile_) {
        ::close(fd);
        return 1;
    }
    platform::wave::WaveChunks chunks;
    const platform::wave::WaveWalk walk = platform::wave::WalkWaveChunks(fd, chunks);
    uint64_t bytes = 0;
    if (!platform::wave::CheckWaveChunks(walk, chunks, bytes, &why)) {
        fileError_ = fileName_ + ": " + why;
        CleanWave();
        if (walk == platform::wave::WaveWalk::ReadFailed || walk == platform::wave::WaveWalk::ShortFmt) return 4;
        if (!chunks.haveFormat) return 7;
        WAVEFORMATEX atUsualRate = chunks.format;
        atUsualRate.nSamplesPerSec = platform::wave::kMinWaveRate;
        if (!platform::wave::CheckWaveFormat(atUsualRate)) {
            Message(54);
            return 3;
        }
        if (!platform::wave::IsWaveRate(chunks.format.nSamplesPerSec)) {
            Message(58);
            return 13;
        }
        return walk != platform::wave::WaveWalk::Found ? 7 : 9;
    }
    // A voice shorter than any the lip-sync takes is refused, as by every other reader of a
    // voice: only the sound present counts (a data size that claims more, or zeroed chunks
    // after a short "data" chunk, add nothing).
    if (const std::string tooShort =
            platform::wave::ShortSoundRefusal(bytes / chunks.format.nBlockAlign, chunks.format.nSamplesPerSec);
        !tooShort.empty()) {
        fileError_ = fileName_ + ": " + platform::wave::kShortSoundLead + tooShort;
        CleanWave();
        return 9;
    }
    format_ = chunks.format;
    format_.cbSize = 18;
    haveFormat_ = true;
    if (fseeko(waveFile_, off_t(chunks.dataOffset), SEEK_SET) != 0) {
        CleanWave();
        return 4;
    }
    bool cut = false;
    if (bytes * 1000 / format_.nAvgBytesPerSec > uint64_t(kVoiceLimitMs)) {
        Message(56);
        bytes = uint64_t(format_.nAvgBytesPerSec) * kVoiceLimitMs / 1000;
        bytes -= bytes % format_.nBlockAlign;
        cut = true;
    }
    if (bytes == 0) {
        CleanWave();
        return 9;
    }
    // Without a window, samples that need the mono fold are folded piece by piece as they
    // are read: the block holds the folded samples only. Under the progress dialog the
    // load and the fold are two jobs, each with its own bar.
    foldWhileLoading_ = !HasWindow();
    try {
        samples_.resize(foldWhileLoading_ && voxbench::NeedsMonoFold(format_) ? voxbench::MonoFoldBytes(format_, size_t(bytes))
                                                                              : size_t(bytes));
    } catch (const std::bad_alloc&) {
        CleanWave();
        Message(10);
        return 6;
    }
    sampleBytes_ = uint32_t(bytes);
    progressMode_ = kLoad;
    if (const int r = RunWorker(); r != 0) {
        CleanWave();
        return r;
    }
    // Without a window the load folded what needed it and the fold step finds 16-bit mono.
    if (FoldToMono16() && workerResult_ != 0) {
        Message(10);
        CleanWave();
        return 6;
    }
    keyCount_ = 0;
    ResetView();
    RefreshKeyTrack();
    changed_ = 1;
    undoStore_.reset();

    if (analyse) {
        std::string analysed = fileName_;
        std::string temporary;
        if (cut) {
            int fd = -1;
            temporary = voxbench::MakeTempFile(voxbench::kCutImportName, &fd);
            if (!temporary.empty()) {
                if (WriteWave(temporary, fd, format_, samples_.data(), sampleBytes_) == 0)
                    analysed = temporary;
                else
                    ::unlink(temporary.c_str()), temporary.clear();
            }
        }
        const std::string imported = path;
        if (AnalysisWave(analysed.c_str()) != 0) {
            EnsureContentEndKeys();
            if (!temporary.empty()) ::unlink(temporary.c_str());
            return 10;
        }
        BlockVisual();
        RefreshKeyTrack();
        Action(WEAC_IMPORTED);
        if (!temporary.empty() && strcasecmp(temporary.c_str(), imported.c_str()) != 0) ::unlink(temporary.c_str());
    }
    EnsureContentEndKeys();
    return 0;
}

int CWaveEditor::ExportWave(const char* path) {
    fileError_.clear();
    if (!HasWave()) {
        format_ = DefaultFormat();
        haveFormat_ = true;
    } else if (!haveFormat_) {
        fileError_ = "the voice has no format";
        return 9;
    }
    fileName_ = path ? path : "";
    std::vector<uint8_t> silence;
    const uint8_t* data = samples_.data();
    size_t n = sampleBytes_;
    if (!HasWave()) {
        silence.assign(format_.nAvgBytesPerSec, 0);
        data = silence.data(), n = silence.size();
    }
    if (!path || !*path) fileError_ = "no file name";
    const int r = path && *path ? WriteWave(path, -1, format_, data, n, &fileError_) : 2;
    if (r == 2) Message(19);
    if (r == 5) Message(20);
    return r;
}

int CWaveEditor::ExportStandardWave(const char* path) {
    if (asyncRecording_) return 0;
    fileError_.clear();
    if (!haveFormat_ || !HasWave() || !format_.nSamplesPerSec) return ExportWave(path);
    const uint32_t r = format_.nSamplesPerSec;
    const uint32_t standard = r >= 11025 ? (r + 500) / 11025 * 11025 : r / 4000 * 4000;
    if (standard == r || standard == 0) return ExportWave(path);

    WAVEFORMATEX written = format_;
    written.nSamplesPerSec = standard;
    written.nAvgBytesPerSec = uint32_t(format_.nBlockAlign) * standard;
    const unsigned block = format_.nBlockAlign ? format_.nBlockAlign : 1;
    uint64_t size = uint64_t(sampleBytes_) * standard / r;
    size = (size + block - 1) / block * block;
    std::vector<uint8_t> converted;
    try {
        converted.resize(size);
    } catch (const std::bad_alloc&) {
        Message(10);
        fileError_ = "out of memory for the converted voice";
        return 5;
    }
    const uint64_t frames = size / block, sourceFrames = sampleBytes_ / block;
    for (uint64_t j = 0; j < frames && sourceFrames > 0; ++j) {
        const uint64_t from = std::min(j * r / standard, sourceFrames - 1);
        std::memcpy(converted.data() + j * block, samples_.data() + from * block, block);
    }
    fileName_ = path ? path : "";
    fileError_ = path && *path ? "" : "no file name";
    const int result = path && *path ? WriteWave(path, -1, written, converted.data(), converted.size(), &fileError_) : 2;
    if (result == 2) Message(19);
    if (result == 5) Message(20);
    return result;
}
