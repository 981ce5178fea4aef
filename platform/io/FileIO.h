#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "common/ByteBuffer.h"

namespace platform::io {

// Reads a whole file into `out`, whose memory is reused: only bytes past its old size are
// cleared before the read (none with a ByteBuffer). False with a one-line reason in
// `error` (when given) on failure.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string* error = nullptr,
                   uint64_t maxBytes = uint64_t(1) << 32);
bool ReadFileBytes(const std::string& path, ByteBuffer& out, std::string* error = nullptr,
                   uint64_t maxBytes = uint64_t(1) << 32);
// The first bytes of a file (at most maxBytes) and its size, with ReadFileBytes's reasons.
bool ReadFileHead(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, uint64_t& fileSize,
                  std::string* error = nullptr);

// Writes a file by way of a temporary file in the same folder that replaces the target
// only once it is complete and flushed: a failure leaves the old file untouched.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> data, std::string* error = nullptr);

// The same temporary file and rename, without waiting for the disk: for sets of re-creatable
// files (rendered frames) whose writer flushes them together at the end (SyncWrittenFiles).
// Each file's write-back is started as it is written, so that the flush at the end finds
// them mostly on the disk. A failure still leaves the old file untouched.
bool WriteFileReplacing(const std::string& path, std::span<const uint8_t> data, std::string* error = nullptr);

// Writes a file straight under its name (created, or emptied when there), without a
// temporary file and without waiting for the disk: only for a folder of the writer's own
// that nobody else sees until it is whole and takes its place in one step (a render's
// staging folder), so that nothing half written is ever seen under a user's name. The
// writer flushes its files together once they are all written (SyncWrittenFiles). A
// failure removes what was written of the file.
bool WriteFileInPlace(const std::string& path, std::span<const uint8_t> data, std::string* error = nullptr);

// Runs `work` on several threads at once (the calling one among them) and returns once
// every run of it has ended.
using RunTogether = std::function<void(const std::function<void()>& work)>;

// Flushes the given files to the disk, then each folder that holds them (once), so that
// the files and their names survive a crash. Only these files are waited for, never
// what other programs write to the same volume. The files are flushed on several threads
// at once: those of `together` when given (a writer with a crew of its own), else threads
// started for the call. Each file's write-back is started first, unless `started` says
// the writer started it already.
bool SyncWrittenFiles(std::span<const std::string> paths, std::string* error = nullptr,
                      const RunTogether& together = {}, bool started = false);

// Streaming form of the same: write pieces, then Commit. Destruction without Commit
// removes the temporary file. With `flush` Commit flushes the file before the rename and
// the folder after it (a large file goes to the disk while it is written, so that flush
// waits for little); without, Commit does not wait for the disk. The first Open in a folder
// in each process removes the temporary files of ours that writers killed before their rename
// left there, once unchanged for a day.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(bool flush = true) : flush_(flush) {}
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Open(const std::string& path, std::string* error = nullptr);
    bool Write(const void* data, size_t n);
    // Overwrites n bytes already written at offset (a header whose sizes are known only at
    // the end); the write position stays where it was.
    bool WriteAt(uint64_t offset, const void* data, size_t n);
    // Sends what was written so far on to the disk without waiting for it (a writer that
    // flushes later finds it there); a failure shows at that flush.
    void StartWriteBack();
    bool Commit(std::string* error = nullptr);
    void Abort();
    bool IsOpen() const { return fd_ >= 0; }

private:
    bool WriteAll(const void* data, size_t n, const uint64_t* offset);

    std::string target_, temp_;
    int fd_ = -1;
    uint64_t written_ = 0, behind_ = 0;  // bytes written in order; of them, sent on to the disk
    bool failed_ = false;
    bool flush_ = true;
    std::string failure_;
};

// True when both paths name the same existing file (same device and inode).
bool SameFile(const std::string& a, const std::string& b);

// A writer's output must not be one of its inputs: the reason, naming both, when `output`
// names the same file as one of `inputs` (by the same path or by another name or link);
// empty when it names none of them. Empty inputs are skipped.
std::string OutputIsInput(const std::string& output, std::initializer_list<std::string> inputs);

}  // namespace platform::io
