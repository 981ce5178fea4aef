/*
 * Writes a container file of chunks behind a fixed header. The header holds a 16-byte magic, then
 * the version, chunk count and total size as little-endian 32-bit values at offsets 16, 20 and 24.
 * Each chunk is "CHK", a name at offset 4, an extension at 20 and a size at 28, followed by its
 * bytes. Open adopts a matching header or prepares a fresh one that needs Reset before AddFile.
 * AddFile appends a chunk and updates the header in memory, and Flush or Close write it back.
 */
#include "exportcontrol/pages/QvmfWriter.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace exportcontrol::pages {
namespace {

void PutI32(uint8_t* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    // Little-endian whatever the host: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
int32_t GetI32(const uint8_t* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(p[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

bool WriteAll(int fd, const uint8_t* data, size_t n, off_t offset) {
    while (n) {
        const ssize_t w = pwrite(fd, data, n, offset);
        if (w < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin.
        if (w <= 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
        offset += w;
    }
    return true;
}

enum class CopyResult { kDone, kSourceFailed, kTargetFailed };

// Copies the file at `path` to `fd` at `offset` through one buffer; `copied` says how
// much. A source over `limit` bytes, or unreadable, copies nothing that counts.
CopyResult CopyFileAt(const std::string& path, int fd, off_t offset, uint64_t limit, uint64_t& copied) {
    copied = 0;
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return CopyResult::kSourceFailed;
    struct stat st {};
    // The size is checked here and again while reading, since the file can grow after fstat.
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > limit) {
        close(in);
        return CopyResult::kSourceFailed;
    }
    std::vector<uint8_t> buffer(size_t(1) << 16);
    CopyResult result = CopyResult::kDone;
    for (;;) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        // A read that would pass `limit` fails the source, so the caller truncates the partial
        // bytes away.
        if (n < 0 || copied + uint64_t(n) > limit) {
            result = CopyResult::kSourceFailed;
            break;
        }
        if (n == 0) break;
        if (!WriteAll(fd, buffer.data(), size_t(n), offset + off_t(copied))) {
            result = CopyResult::kTargetFailed;
            break;
        }
        copied += uint64_t(n);
    }
    close(in);
    return result;
}

}  // namespace

bool SplitChunkName(const std::string& path, std::string& name, std::string& extension) {
    std::string p = path;
    // Surrounding quotes and the folder are removed; "\"C:\\m\\Hello model.tjm\"" gives "Hello
    // model" and ".tjm".
    if (!p.empty() && p.front() == '"') p.erase(0, 1);
    const size_t sep = p.find_last_of("\\/");
    if (sep != std::string::npos) p.erase(0, sep + 1);
    if (!p.empty() && p.back() == '"') p.pop_back();
    const size_t dot = p.rfind('.');
    if (dot == std::string::npos) return false;
    // The last dot splits: "a.b.c" gives "a.b" and ".c"; both are cut to their field lengths, the
    // extension keeping its dot.
    name = p.substr(0, std::min(dot, kQvmfNameChars));
    extension = p.substr(dot, kQvmfExtensionChars);
    return true;
}

// Close's answer is lost here; callers that need it call Close themselves.
CQvmfWriter::~CQvmfWriter() { Close(); }

int32_t CQvmfWriter::chunkCount() const { return GetI32(header_.data() + 20); }
int32_t CQvmfWriter::totalSize() const { return GetI32(header_.data() + 24); }

bool CQvmfWriter::Open(const std::string& path, const char* magic, bool keepExisting, int32_t version) {
    Close();
    readOnly_ = false;
    failed_ = false;
    // O_NOFOLLOW refuses a symbolic link at `path`. An existing file is opened for writing first,
    // and a missing one is created only without keepExisting. Any other failure falls back to
    // read-only.
    int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && !keepExisting) fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return false;
        readOnly_ = true;
    }
    fd_ = fd;
    path_ = path;
    std::array<uint8_t, kQvmfHeaderBytes> existing{};
    const ssize_t got = pread(fd_, existing.data(), existing.size(), 0);
    char wanted[16] = {};
    // The magic is zero-padded to 16 bytes, so at most 15 of its characters count.
    std::strncpy(wanted, magic, sizeof wanted - 1);
    const bool sameMagic = got == ssize_t(existing.size()) && std::memcmp(existing.data(), wanted, 16) == 0;
    // A matching header is kept when it records a non-zero size or keepExisting asks for it;
    // otherwise a fresh header waits in memory for Reset.
    if (sameMagic && (GetI32(existing.data() + 24) != 0 || keepExisting)) {
        header_ = existing;
        needsReset_ = false;
    } else {
        header_.fill(0);
        std::memcpy(header_.data(), wanted, 16);
        PutI32(header_.data() + 16, version);
        PutI32(header_.data() + 24, int32_t(kQvmfHeaderBytes));
        needsReset_ = true;
    }
    open_ = true;
    return true;
}

bool CQvmfWriter::WriteHeader() { return WriteAll(fd_, header_.data(), header_.size(), 0); }

bool CQvmfWriter::Reset() {
    if (!open_ || readOnly_) return false;
    // The header gets count 0 and the size of the bare header; old chunk bytes stay in the file
    // until Flush truncates it.
    PutI32(header_.data() + 20, 0);
    PutI32(header_.data() + 24, int32_t(kQvmfHeaderBytes));
    if (!WriteHeader()) {
        failed_ = true;
        return false;
    }
    needsReset_ = false;
    return true;
}

int CQvmfWriter::AddFile(const std::string& path) {
    if (!open_ || needsReset_ || readOnly_) return -1;
    std::string name, extension;
    if (!SplitChunkName(path, name, extension)) return -1;
    const int64_t total = totalSize();
    const int32_t count = chunkCount();
    if (total < int64_t(kQvmfHeaderBytes) || count < 0 || count == INT32_MAX) return -1;
    // The room left keeps the new total within INT32_MAX, so the size fields cannot overflow.
    const uint64_t room = uint64_t(INT32_MAX) - uint64_t(total) - kQvmfChunkHeaderBytes;
    // The bytes go first, behind where the chunk header will be; the header follows once
    // their count is known. A source that fails leaves the container as it was.
    const off_t dataAt = off_t(total + int64_t(kQvmfChunkHeaderBytes));
    uint64_t size = 0;
    // Bytes go at the old total plus one chunk header's room; a failing source is cut off again by
    // truncating to the old total.
    const CopyResult copy = CopyFileAt(path, fd_, dataAt, room, size);
    if (copy == CopyResult::kSourceFailed) {
        if (ftruncate(fd_, off_t(total)) != 0) failed_ = true;
        return -1;
    }
    uint8_t chunk[kQvmfChunkHeaderBytes] = {};
    std::memcpy(chunk, "CHK", 3);
    std::memcpy(chunk + 4, name.data(), name.size());
    std::memcpy(chunk + 20, extension.data(), extension.size());
    PutI32(chunk + 28, static_cast<int32_t>(size));
    // A target failure marks the writer failed, and the header in memory is not advanced.
    if (copy != CopyResult::kDone || !WriteAll(fd_, chunk, sizeof chunk, off_t(total))) {
        failed_ = true;
        return -1;
    }
    PutI32(header_.data() + 20, count + 1);
    PutI32(header_.data() + 24, int32_t(total + int64_t(kQvmfChunkHeaderBytes) + int64_t(size)));
    // The answer is the index of the new chunk, counting from 0.
    return count;
}

bool CQvmfWriter::Flush() {
    if (!open_ || readOnly_) return false;
    // Truncating to the total drops whatever lay beyond the last chunk.
    if (!WriteHeader() || ftruncate(fd_, off_t(totalSize())) != 0) {
        failed_ = true;
        return false;
    }
    return true;
}

bool CQvmfWriter::Close() {
    if (fd_ < 0) return !failed_;
    bool ok = !failed_;
    // A header still waiting for Reset is never written.
    if (open_ && !readOnly_ && !needsReset_) ok = WriteHeader() && ok;
    if (close(fd_) != 0) ok = false;
    fd_ = -1;
    open_ = false;
    header_.fill(0);
    // False if any earlier write failed, even when this header write succeeded.
    return ok;
}

}  // namespace exportcontrol::pages
