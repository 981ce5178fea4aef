/*
 * Writes an AVI file with a video stream and an optional audio stream, front to back through
 * OutFile, which buffers, patches earlier bytes and copies bytes from other files through a kernel
 * pipe. open writes a provisional header and opens the first movi list; each chunk then goes
 * through chunkOf, which starts a new "AVIX" RIFF part whenever the chunk plus the part's indexes
 * would pass the size limit. Every part but a lone one ends with OpenDML standard indexes, which
 * become super index entries, and the first part also gets an idx1. Close rebuilds the header with
 * the final totals and patches it over the provisional one, which must be the same size. A failed
 * or aborted file is deleted.
 */
#include "platform/media/AviWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include "platform/io/ByteWriter.h"
#include "platform/media/AviLayout.h"
#include "platform/media/FourCC.h"

namespace platform::media {
namespace {

// 1 GiB, the part size AviRiffLimit returns while g_riffLimit is zero.
constexpr uint64_t kDefaultRiffLimit = uint64_t(1) << 30;
// Zero means the default; SetAviRiffLimitForTesting sets it, and being atomic it can be set and
// read on different threads without a data race.
std::atomic<uint64_t> g_riffLimit{0};

// 1 MiB: the write buffer, the pipe size asked for, and the piece size of copies that pass through
// this program.
constexpr size_t kBufferSize = size_t(1) << 20;
// Written bytes are handed to the disk in pieces of this size while the file grows (where
// asked), so that replacing an older file with it does not wait for the whole file at once.
constexpr uint64_t kWriteBehind = uint64_t(16) << 20;

// A file written front to back through a buffer, with patches of earlier bytes.
class OutFile {
public:
    ~OutFile() { Close(); }
    // A new-only open fails when the path already exists (O_EXCL) and creates the file readable by
    // its owner only; otherwise an existing file is truncated.
    bool Open(const std::string& path, bool newOnly, std::string& error) {
        fd_ = newOnly ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                      : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            error = "cannot create '" + path + "': " + std::strerror(errno);
            return false;
        }
        buf_.reserve(kBufferSize);
        return true;
    }
    void HandToDiskAsItGrows(bool on) { writeBehind_ = on; }
    uint64_t Pos() const { return pos_; }
    bool Failed() const { return failed_; }
    const std::string& Failure() const { return failure_; }

    // Bytes gather in the buffer until the next piece would overflow it; then the buffer is
    // flushed, and a piece of half the buffer or more goes straight to the file. Example: with 900
    // KiB buffered, a 200 KiB piece flushes the 900 KiB and is then buffered, while a 600 KiB
    // piece is written directly. pos_ counts buffered bytes as well.
    void Write(const void* data, size_t n) {
        if (failed_ || n == 0) return;
        if (buf_.size() + n > kBufferSize) {
            Flush();
            if (n >= kBufferSize / 2) {  // large pieces skip the buffer
                writeAll(static_cast<const uint8_t*>(data), n);
                pos_ += n;
                return;
            }
        }
        auto p = static_cast<const uint8_t*>(data);
        buf_.insert(buf_.end(), p, p + n);
        pos_ += n;
    }
    void Write(const platform::io::ByteWriter& w) { Write(w.buffer().data(), w.size()); }

    // Appends n bytes of another file from `offset` on. The kernel moves them from file to
    // file through a pipe of its own (splice), in pieces of up to the pipe's size, which the
    // page cache takes in large folios: neither a pass through this program nor the small
    // pieces of copy_file_range, which spends more on the page cache than on the copy. Where
    // a file cannot be spliced (another kind of file, no pipe to be had) the bytes pass
    // through a buffer here. A source that ends early fails the file.
    void CopyFrom(int in, uint64_t offset, size_t n) {
        if (failed_ || n == 0) return;
        // splice writes at the file's own offset, so the buffered bytes must reach the file first
        // or the copied ones would land before them.
        Flush();
        if (failed_) return;
        const size_t total = n;
        loff_t from = static_cast<loff_t>(offset);
        // Each round fills the pipe with up to pipeSize_ bytes and empties it into the file before
        // the next, so the pipe is empty and `from` marks the first unmoved byte whenever the loop
        // ends.
        while (n > 0 && kernelCopy_ && openPipe()) {
            const ssize_t r = ::splice(in, &from, pipe_[1], nullptr, std::min(n, pipeSize_), 0);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 && cannotSplice(errno)) {
                kernelCopy_ = false;  // not from this file: the buffer takes over (the pipe is empty)
                break;
            }
            if (r < 0) return fail(errno);
            if (r == 0) return failWith("the source file ends early");
            if (!emptyPipeInto(static_cast<size_t>(r))) return;
            n -= static_cast<size_t>(r);
        }
        // pread takes the offset as given, so the source descriptor's own offset never moves on
        // either path.
        std::vector<uint8_t> piece;
        while (n > 0) {
            piece.resize(std::min(n, kBufferSize));
            const ssize_t r = ::pread(in, piece.data(), piece.size(), from);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return fail(errno);
            if (r == 0) return failWith("the source file ends early");
            writeAll(piece.data(), static_cast<size_t>(r));
            if (failed_) return;
            from += r;
            n -= static_cast<size_t>(r);
        }
        // The position moves only once every byte is in the file; on a failure the file is failed
        // as a whole.
        pos_ += total;
    }

    // Overwrites bytes that lie before the current position.
    void Patch(uint64_t offset, const void* data, size_t n) {
        if (failed_) return;
        // Buffered bytes are written first, so a patch that reaches into them is not overwritten
        // by a later flush; pwrite leaves the file offset at the end, where writing goes on.
        Flush();
        auto p = static_cast<const uint8_t*>(data);
        while (n > 0 && !failed_) {
            ssize_t w = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                fail(w < 0 ? errno : ENOSPC);
                return;
            }
            p += w;
            offset += static_cast<uint64_t>(w);
            n -= static_cast<size_t>(w);
        }
    }
    void PatchU32(uint64_t offset, uint32_t v) {
        // Little-endian, as every RIFF field is.
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        Patch(offset, b, 4);
    }
    void Flush() {
        // On a failed file the buffered bytes are dropped, not written.
        if (!buf_.empty() && !failed_) writeAll(buf_.data(), buf_.size());
        buf_.clear();
    }
    // Can run more than once: fd_ is set to -1, and later calls only report whether any step
    // failed. An error from close counts as a failure unless one came before.
    bool Close() {
        closePipe();
        if (fd_ < 0) return !failed_;
        Flush();
        if (::close(fd_) != 0 && !failed_) fail(errno);
        fd_ = -1;
        return !failed_;
    }

private:
    // Loops over partial writes and retries after EINTR; a write that takes no bytes is reported
    // as ENOSPC. Every accepted piece is counted for the write-behind.
    void writeAll(const uint8_t* p, size_t n) {
        while (n > 0 && !failed_) {
            ssize_t w = ::write(fd_, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                fail(w < 0 ? errno : ENOSPC);
                return;
            }
            p += w;
            n -= static_cast<size_t>(w);
            handed(static_cast<uint64_t>(w));
        }
    }
    // Errors that mean these two descriptors cannot take a splice, as opposed to a failed read or
    // write.
    static bool cannotSplice(int err) {
        return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF || err == EPERM || err == EXDEV;
    }
    // The pipe the kernel moves bytes through, made at the first copy; false without one.
    bool openPipe() {
        if (pipe_[0] >= 0) return true;
        if (::pipe2(pipe_, O_CLOEXEC) != 0) {
            kernelCopy_ = false;
            return false;
        }
        // A larger pipe moves a whole frame at once; a user over the pipe limit keeps the
        // default size, which only moves it in more pieces.
        ::fcntl(pipe_[1], F_SETPIPE_SZ, static_cast<int>(kBufferSize));
        const int size = ::fcntl(pipe_[1], F_GETPIPE_SZ);
        // 4096 is used when the pipe size cannot be read.
        pipeSize_ = size > 0 ? static_cast<size_t>(size) : size_t(4096);
        return true;
    }
    void closePipe() {
        for (int& end : pipe_)
            if (end >= 0) {
                ::close(end);
                end = -1;
            }
    }
    // Writes the n bytes that wait in the pipe to the file: spliced, or, for a file that
    // takes no splice, read back here and written.
    bool emptyPipeInto(size_t n) {
        // Where the output file takes no splice, the bytes already in the pipe are read back and
        // written here, so none of them are lost; a pipe that yields nothing before n bytes fails
        // the file with EPIPE.
        while (n > 0 && kernelCopy_) {
            const ssize_t w = ::splice(pipe_[0], nullptr, fd_, nullptr, n, 0);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0 && cannotSplice(errno)) {
                kernelCopy_ = false;
                break;
            }
            if (w <= 0) {
                fail(w < 0 ? errno : ENOSPC);
                return false;
            }
            n -= static_cast<size_t>(w);
            handed(static_cast<uint64_t>(w));
        }
        std::vector<uint8_t> piece;
        while (n > 0) {
            piece.resize(std::min(n, kBufferSize));
            const ssize_t r = ::read(pipe_[0], piece.data(), piece.size());
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                fail(r < 0 ? errno : EPIPE);
                return false;
            }
            writeAll(piece.data(), static_cast<size_t>(r));
            if (failed_) return false;
            n -= static_cast<size_t>(r);
        }
        return true;
    }
    // Starts the write-back of what the file got since the last start (no wait: a
    // failure shows when the file is closed or flushed).
    void handed(uint64_t n) {
        // Example with the 16 MiB step: once written_ reaches 16 MiB, bytes 0 to 16 MiB are
        // started and behind_ becomes 16 MiB; the next start comes at 32 MiB. Patches through
        // pwrite are not counted.
        written_ += n;
        if (!writeBehind_ || written_ - behind_ < kWriteBehind) return;
        ::sync_file_range(fd_, static_cast<off_t>(behind_), static_cast<off_t>(written_ - behind_), SYNC_FILE_RANGE_WRITE);
        behind_ = written_;
    }
    void fail(int err) { failWith(std::strerror(err)); }
    void failWith(const char* why) {
        failed_ = true;
        failure_ = why;
    }
    int fd_ = -1;
    // Logical end of the file, including bytes still in buf_.
    uint64_t pos_ = 0;
    std::vector<uint8_t> buf_;
    bool failed_ = false;
    bool kernelCopy_ = true;  // bytes of other files move through the pipe
    int pipe_[2] = {-1, -1};
    size_t pipeSize_ = 0;
    // On by default; HandToDiskAsItGrows switches it.
    bool writeBehind_ = true;
    uint64_t written_ = 0, behind_ = 0;  // bytes handed to the kernel; of them, sent on to the disk
    std::string failure_;
};

// One chunk of a part, for its standard index: dataPos is the absolute offset of the data, 8 bytes
// past the chunk header.
struct StdIndexEntry {
    uint64_t dataPos;
    uint32_t size;
    bool key;
};

// One finished part's ix chunk: where it starts, its size with the 8-byte header, and its length
// in frames (video) or blocks (audio).
struct SuperIndexEntry {
    uint64_t offset;
    uint32_t size;
    uint32_t duration;
};

// offset counts from the "movi" type of the first part's movi list.
struct Idx1Entry {
    uint32_t id, flags, offset, size;
};

}  // namespace

struct AviWriter::State {
    std::string path;
    OutFile file;
    AviVideoSetup video;
    bool hasAudio = false;
    WAVEFORMATEX audio;
    std::vector<uint8_t> audioFormat;  // the "fmt " body written as the audio format
    uint32_t videoId = 0, audioId = FourCC("01wb");
    uint64_t limit = kDefaultRiffLimit;

    // Totals.
    uint32_t framesTotal = 0;
    // Frames of the first RIFF part, which the avih header reports once the file has more than one
    // part.
    uint32_t framesFirstPart = 0;
    uint64_t audioBytesTotal = 0;
    uint32_t maxVideoChunk = 0, maxAudioChunk = 0;

    // The RIFF part being written.
    uint64_t riffStart = 0;
    uint64_t moviListStart = 0;  // the "LIST" of the part's movi list
    uint32_t parts = 0;
    // Index 0 is video, 1 is audio; entries of the part being written only.
    std::vector<StdIndexEntry> partIndex[2];
    uint64_t partAudioBytes = 0;
    std::vector<Idx1Entry> idx1;  // first part only
    // One entry per stream for each part that got a standard index.
    std::vector<SuperIndexEntry> super[2];

    // Size of the provisional header; the final one must match it to be patched in place.
    uint64_t headerSize = 0;
    std::string error;  // the last refusal or failure
    // Once set, writes are refused and Close deletes the file.
    bool broken = false;  // a failure that spoils the file
    bool open = false;

    std::vector<uint8_t> header(bool final) const;
    void startPart();
    void finishPart(bool last);
    bool chunk(uint32_t id, int stream, std::span<const uint8_t> data, bool key);
    // A chunk of `size` bytes that `payload` appends to the file.
    template <class Payload>
    bool chunkOf(uint32_t id, int stream, uint64_t size, bool key, Payload payload);
    // A bound on the index bytes finishPart will add, counting one more entry for the chunk about
    // to be written: each stream's ix chunk (32 bytes plus 8 per entry, counted for both streams
    // even without audio), and in the first part the idx1 (8 plus 16 per entry). Example: 100
    // video chunks, no audio, first part: 840 + 40 + 1624 = 2504 bytes.
    uint64_t partIndexBytes() const {
        uint64_t b = 0;
        for (int s = 0; s < 2; ++s) b += 32 + 8 * uint64_t(partIndex[s].size() + 1);
        if (parts == 1) b += 8 + 16 * uint64_t(idx1.size() + 1);
        return b;
    }
};

// Only the super index bodies differ between the provisional and the final header, and those are
// padded to a fixed size, so both come out the same length.
std::vector<uint8_t> AviWriter::State::header(bool final) const {
    using platform::io::ByteWriter;
    ByteWriter w;
    // The super indexes are written only at close and only when the file has more than one part;
    // otherwise their room stays a JUNK chunk.
    bool odml = final && parts > 1;
    // A LIST whose size is patched once the body is written; the size counts from the list type
    // on.
    auto list = [&](const char (&type)[5], auto body) {
        w.u32(FourCC("LIST"));
        size_t sizeAt = w.size();
        w.u32(0);
        w.u32(FourCC(type));
        body();
        w.patchU32(sizeAt, static_cast<uint32_t>(w.size() - sizeAt - 4));
    };
    auto superIndex = [&](int stream, uint32_t chunkId) {
        // Reserved room for the super index: a JUNK chunk until the file needs it.
        w.u32(odml ? FourCC("indx") : FourCC("JUNK"));
        w.u32(kSuperIndexBody);
        size_t start = w.size();
        if (odml) {
            // Four 32-bit values per entry (offset, size, duration), a sub-type of zero, and the
            // index-of-indexes type.
            w.u16(4);
            w.u8(0);
            w.u8(kAviIndexOfIndexes);
            w.u32(static_cast<uint32_t>(super[stream].size()));
            w.u32(chunkId);
            w.zeros(12);
            for (const auto& e : super[stream]) {
                w.u64(e.offset);
                w.u32(e.size);
                w.u32(e.duration);
            }
        }
        w.zeros(start + kSuperIndexBody - w.size());
    };

    uint32_t streams = hasAudio ? 2 : 1;
    // Example: scale 1001 and rate 30000 give 33366 microseconds per frame.
    uint32_t usPerFrame = video.rate ? static_cast<uint32_t>(uint64_t(1000000) * video.scale / video.rate) : 0;
    // The largest video chunk at the frame rate: 50000 bytes at 25 fps give 1250000 bytes per
    // second, to which the audio's average rate is added.
    uint64_t videoBps = video.scale ? uint64_t(maxVideoChunk) * video.rate / video.scale : 0;
    uint64_t maxBps = videoBps + (hasAudio ? audio.nAvgBytesPerSec : 0);
    w.u32(FourCC("RIFF"));
    w.u32(0);  // patched when the part ends
    w.u32(FourCC("AVI "));
    list("hdrl", [&] {
        w.u32(FourCC("avih"));
        w.u32(56);
        w.u32(usPerFrame);
        w.u32(static_cast<uint32_t>(std::min<uint64_t>(maxBps, UINT32_MAX)));
        w.u32(0);
        w.u32(kAvifHasIndex | (hasAudio ? kAvifIsInterleaved : 0));
        // The count of every frame goes into dmlh and the video stream header.
        w.u32(parts > 1 ? framesFirstPart : framesTotal);
        w.u32(0);
        w.u32(streams);
        // The largest chunk plus its 8-byte header.
        w.u32(std::max(maxVideoChunk, maxAudioChunk) + 8);
        w.i32(video.width);
        w.i32(video.height);
        w.zeros(16);
        list("strl", [&] {
            w.u32(FourCC("strh"));
            w.u32(56);
            w.u32(FourCC("vids"));
            w.u32(video.handler);
            w.u32(0);
            w.u16(0);
            w.u16(0);
            w.u32(0);
            w.u32(video.scale);
            w.u32(video.rate);
            w.u32(0);
            w.u32(framesTotal);
            w.u32(maxVideoChunk);
            // A quality of -1.
            w.u32(0xFFFFFFFFu);
            w.u32(0);
            w.i16(0);
            w.i16(0);
            // open limits width and height to 32767, so they fit the 16-bit frame rectangle.
            w.i16(static_cast<int16_t>(video.width));
            w.i16(static_cast<int16_t>(video.height));
            ByteWriter f;
            BitmapInfoHeader h;
            h.biWidth = video.width;
            h.biHeight = video.height;
            h.biBitCount = video.bitCount;
            h.biCompression = video.compression;
            h.biSizeImage = video.imageSize;
            WriteBitmapInfoHeader(f, h);
            f.bytes(video.extraFormat.data(), video.extraFormat.size());
            w.u32(FourCC("strf"));
            w.u32(static_cast<uint32_t>(f.size()));
            w.bytes(f.buffer().data(), f.size());
            // Chunks of odd size are padded to an even one.
            if (f.size() & 1) w.u8(0);
            superIndex(0, videoId);
        });
        if (hasAudio) {
            list("strl", [&] {
                uint32_t block = audio.nBlockAlign;
                w.u32(FourCC("strh"));
                w.u32(56);
                w.u32(FourCC("auds"));
                w.u32(0);
                w.u32(0);
                w.u16(0);
                w.u16(0);
                w.u32(0);
                // Scale is the block size and rate the byte rate, so the audio length counts
                // blocks: 16-bit stereo at 44100 Hz has blocks of 4 and 176400 bytes per second,
                // or 44100 blocks a second.
                w.u32(block);
                w.u32(audio.nAvgBytesPerSec);
                w.u32(0);
                w.u32(static_cast<uint32_t>(std::min<uint64_t>(audioBytesTotal / block, UINT32_MAX)));
                w.u32(maxAudioChunk);
                w.u32(0xFFFFFFFFu);
                w.u32(block);
                w.zeros(8);
                w.u32(FourCC("strf"));
                w.u32(static_cast<uint32_t>(audioFormat.size()));
                w.bytes(audioFormat.data(), audioFormat.size());
                if (audioFormat.size() & 1) w.u8(0);
                superIndex(1, audioId);
            });
        }
        // The odml list is always present, keeping the header's size the same whether or not the
        // file ends up with more than one part.
        list("odml", [&] {
            w.u32(FourCC("dmlh"));
            w.u32(248);
            w.u32(framesTotal);
            w.zeros(244);
        });
    });
    return std::move(w.buffer());
}

// The first part starts with the provisional header, later parts with a bare "RIFF"/"AVIX" header;
// the RIFF and movi list sizes are left at zero and patched by finishPart from the offsets kept
// here.
void AviWriter::State::startPart() {
    ++parts;
    riffStart = file.Pos();
    if (parts == 1) {
        std::vector<uint8_t> h = header(false);
        headerSize = h.size();
        file.Write(h.data(), h.size());
    } else {
        platform::io::ByteWriter w;
        w.u32(FourCC("RIFF"));
        w.u32(0);
        w.u32(FourCC("AVIX"));
        file.Write(w);
    }
    moviListStart = file.Pos();
    platform::io::ByteWriter w;
    w.u32(FourCC("LIST"));
    w.u32(0);
    w.u32(FourCC("movi"));
    file.Write(w);
    partIndex[0].clear();
    partIndex[1].clear();
    partAudioBytes = 0;
}

// Ends the current part: its standard indexes (when the file is or becomes an OpenDML
// file), the movi list's size, the first part's idx1, and the RIFF size.
void AviWriter::State::finishPart(bool last) {
    // Standard indexes are written when this part is followed by another, or when it is the last
    // of several; a single-part file has only the idx1.
    bool odml = !last || parts > 1;
    if (odml) {
        for (int s = 0; s < (hasAudio ? 2 : 1); ++s) {
            const auto& entries = partIndex[s];
            if (entries.empty()) continue;
            // The super index room has a fixed number of entries; a part beyond it breaks the
            // file.
            if (super[s].size() >= kSuperIndexEntries) {
                error = "too many OpenDML parts";
                broken = true;
                return;
            }
            uint32_t id = s == 0 ? videoId : audioId;
            platform::io::ByteWriter w;
            w.u32(s == 0 ? FourCC("ix00") : FourCC("ix01"));
            // 24 bytes of index header plus 8 per entry.
            w.u32(static_cast<uint32_t>(24 + 8 * entries.size()));
            w.u16(2);
            w.u8(0);
            w.u8(kAviIndexOfChunks);
            w.u32(static_cast<uint32_t>(entries.size()));
            w.u32(id);
            // Entry offsets are relative to the part's RIFF start, kept here as the base offset.
            w.u64(riffStart);
            w.u32(0);
            for (const auto& e : entries) {
                w.u32(static_cast<uint32_t>(e.dataPos - riffStart));
                // Bit 31 of the size marks a chunk that is not a key frame.
                w.u32(e.size | (e.key ? 0 : 0x80000000u));
            }
            // Audio duration is the part's audio bytes in blocks; a zero block size is taken as 1.
            uint32_t duration = s == 0 ? static_cast<uint32_t>(entries.size())
                                       : static_cast<uint32_t>(partAudioBytes / std::max<uint16_t>(audio.nBlockAlign, 1));
            // Recorded before the write, so the entry points at the ix chunk's start.
            super[s].push_back({file.Pos(), static_cast<uint32_t>(w.size()), duration});
            file.Write(w);
        }
    }
    // The ix chunks above go inside the movi list, so its size includes them.
    file.PatchU32(moviListStart + 4, static_cast<uint32_t>(file.Pos() - moviListStart - 8));
    // Only the first part gets an idx1, placed after its movi list; its entries are then freed.
    if (parts == 1) {
        platform::io::ByteWriter w;
        w.u32(FourCC("idx1"));
        w.u32(static_cast<uint32_t>(16 * idx1.size()));
        for (const auto& e : idx1) {
            w.u32(e.id);
            w.u32(e.flags);
            w.u32(e.offset);
            w.u32(e.size);
        }
        file.Write(w);
        idx1.clear();
        idx1.shrink_to_fit();
    }
    file.PatchU32(riffStart + 4, static_cast<uint32_t>(file.Pos() - riffStart - 8));
}

bool AviWriter::State::chunk(uint32_t id, int stream, std::span<const uint8_t> data, bool key) {
    return chunkOf(id, stream, data.size(), key, [&] { file.Write(data.data(), data.size()); });
}

// A part's first chunk is always taken, so a single chunk larger than the limit still goes into a
// part. Example: with a 1 GiB limit and the part 100 KiB short of it, a 200 KiB chunk first ends
// the part and starts the next.
template <class Payload>
bool AviWriter::State::chunkOf(uint32_t id, int stream, uint64_t size, bool key, Payload payload) {
    if (!open) return false;
    // Keeps the size within 31 bits, leaving bit 31 of an ix entry for the key-frame flag.
    if (size > 0x7FFFFFF0u) {
        error = "chunk too large";
        return false;
    }
    // Header, data and pad byte: a 1001-byte chunk takes 1010 bytes.
    uint64_t total = 8 + size + (size & 1);
    bool hasChunks = !partIndex[0].empty() || !partIndex[1].empty();
    if (hasChunks && file.Pos() - riffStart + total + partIndexBytes() > limit) {
        // Frames written so far are all in the first part when it is the one ending.
        if (parts == 1) framesFirstPart = framesTotal;
        finishPart(false);
        if (broken) return false;
        startPart();
    }
    uint64_t at = file.Pos();
    platform::io::ByteWriter h;
    h.u32(id);
    h.u32(static_cast<uint32_t>(size));
    file.Write(h);
    payload();
    if (size & 1) {
        uint8_t pad = 0;
        file.Write(&pad, 1);
    }
    if (file.Failed()) {
        error = "cannot write '" + path + "': " + file.Failure();
        broken = true;
        return false;
    }
    // Indexes grow only for chunks written without failure.
    partIndex[stream].push_back({at + 8, static_cast<uint32_t>(size), key});
    if (parts == 1)
        idx1.push_back({id, key ? kAviifKeyFrame : 0u, static_cast<uint32_t>(at - (moviListStart + 8)),
                        static_cast<uint32_t>(size)});
    return true;
}

AviWriter::AviWriter() : s_(std::make_unique<State>()) {}
// A file that was never closed is deleted.
AviWriter::~AviWriter() { Abort(); }

bool AviWriter::Open(const std::string& path, const AviVideoSetup& video, const WAVEFORMATEX* audio,
                     std::string* error) {
    return open(path, video, audio, false, error);
}

bool AviWriter::OpenNew(const std::string& path, const AviVideoSetup& video, const WAVEFORMATEX* audio,
                        std::string* error) {
    return open(path, video, audio, true, error);
}

bool AviWriter::open(const std::string& path, const AviVideoSetup& video, const WAVEFORMATEX* audio, bool newOnly,
                     std::string* error) {
    // Any file still open is abandoned and deleted, and the state starts fresh.
    Abort();
    s_ = std::make_unique<State>();
    State& s = *s_;
    auto fail = [&](const std::string& why) {
        s.error = why;
        if (error) *error = why;
        return false;
    };
    // The bounds keep width and height within the 16-bit frame rectangle of the stream header.
    if (video.width <= 0 || video.height <= 0 || video.width > 32767 || video.height > 32767)
        return fail("bad frame size");
    if (video.rate == 0 || video.scale == 0) return fail("bad frame rate");
    if (audio && (audio->nBlockAlign == 0 || audio->nAvgBytesPerSec == 0)) return fail("bad audio format");
    s.path = path;
    s.video = video;
    // Frames of compression kBiRgb go into "00db" chunks, others into "00dc".
    s.videoId = video.compression == kBiRgb ? FourCC("00db") : FourCC("00dc");
    if (audio) {
        s.hasAudio = true;
        s.audio = *audio;
        platform::io::ByteWriter f;
        // The format bytes are made once here, so both headers carry the same ones.
        platform::wave::WriteFmt(f, *audio);
        s.audioFormat = std::move(f.buffer());
    }
    // Read once: a limit set after open does not change this file.
    s.limit = AviRiffLimit();
    std::string why;
    if (!s.file.Open(path, newOnly, why)) return fail(why);
    s.open = true;
    // startPart writes the header; if that fails the file is deleted, and the error is set on the
    // state Abort left in place.
    s.startPart();
    if (s.file.Failed()) {
        Abort();
        s_->error = "cannot write '" + path + "'";
        if (error) *error = s_->error;
        return false;
    }
    return true;
}

bool AviWriter::WriteVideo(std::span<const uint8_t> frame, bool keyFrame) {
    // Counters change only after the chunk is written; a broken file takes no more chunks.
    if (s_->broken || !s_->chunk(s_->videoId, 0, frame, keyFrame)) return false;
    ++s_->framesTotal;
    s_->maxVideoChunk = std::max(s_->maxVideoChunk, static_cast<uint32_t>(frame.size()));
    return true;
}

bool AviWriter::WriteVideoFrom(int fd, uint64_t offset, uint32_t size, bool keyFrame) {
    // The frame's bytes are copied from `fd` at `offset`, through the same part and index handling
    // as WriteVideo.
    if (s_->broken || !s_->chunkOf(s_->videoId, 0, size, keyFrame, [&] { s_->file.CopyFrom(fd, offset, size); }))
        return false;
    ++s_->framesTotal;
    s_->maxVideoChunk = std::max(s_->maxVideoChunk, size);
    return true;
}

void AviWriter::HandToDiskAsItGrows(bool on) { s_->file.HandToDiskAsItGrows(on); }

bool AviWriter::WriteAudio(std::span<const uint8_t> samples) {
    if (!s_->hasAudio) {
        s_->error = "no audio stream";
        return false;
    }
    // Example: with 4-byte blocks, 1000 bytes are taken and 1002 refused; such a refusal leaves
    // the file usable. open rejected a zero block size.
    if (samples.size() % s_->audio.nBlockAlign != 0) {
        s_->error = "audio not in whole blocks";
        return false;
    }
    if (s_->broken || !s_->chunk(s_->audioId, 1, samples, true)) return false;
    s_->audioBytesTotal += samples.size();
    s_->partAudioBytes += samples.size();
    s_->maxAudioChunk = std::max(s_->maxAudioChunk, static_cast<uint32_t>(samples.size()));
    return true;
}

// The last part is finished and the header rebuilt with final totals; a header of another size, or
// any failure, deletes the file. After Close, calling it again returns the last error.
bool AviWriter::Close(std::string* error) {
    State& s = *s_;
    if (!s.open) {
        if (error) *error = s.error.empty() ? "no file open" : s.error;
        return false;
    }
    if (!s.broken) {
        if (s.parts == 1) s.framesFirstPart = s.framesTotal;
        s.finishPart(true);
    }
    if (!s.broken) {
        std::vector<uint8_t> h = s.header(true);
        if (h.size() != s.headerSize) {
            s.error = "header size changed";
            s.broken = true;
        } else {
            // Keep the RIFF size of the first part that finishPart patched.
            s.file.Patch(8, h.data() + 8, h.size() - 8);
        }
    }
    bool closed = s.file.Close();
    s.open = false;
    if (!s.broken && !closed) {
        s.error = "cannot write '" + s.path + "': " + s.file.Failure();
        s.broken = true;
    }
    if (s.broken) {
        ::unlink(s.path.c_str());
        if (error) *error = s.error;
        return false;
    }
    return true;
}

// Does nothing when no file is open; the last error text is kept.
void AviWriter::Abort() {
    if (!s_ || !s_->open) return;
    s_->file.Close();
    s_->open = false;
    ::unlink(s_->path.c_str());
}

bool AviWriter::IsOpen() const { return s_->open; }
uint32_t AviWriter::VideoFrames() const { return s_->framesTotal; }
uint32_t AviWriter::RiffParts() const { return s_->parts; }
const std::string& AviWriter::LastError() const { return s_->error; }

void SetAviRiffLimitForTesting(uint64_t bytes) { g_riffLimit = bytes; }

// A set limit is held between 1 KiB and 2 GiB: 100 becomes 1024, and 3 GiB becomes 2 GiB.
uint64_t AviRiffLimit() {
    uint64_t v = g_riffLimit;
    if (v == 0) return kDefaultRiffLimit;
    return std::clamp<uint64_t>(v, 1024, uint64_t(1) << 31);
}

}  // namespace platform::media
