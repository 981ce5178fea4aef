/*
 * Builds a package body entry by entry, then writes the finished package behind a seed program.
 * The body stays well formed after each step: Open writes an empty trailer, each new entry is
 * written starting where the trailer was, and the trailer kept in trailer_ is written again after
 * the last entry with the file cut there. SeekEntry finds positions by walking entry headers from
 * firstEntryOffset by each header's totalSize. AttachToSeed copies the seed, the body and a
 * trailer whose first-entry offset is the seed's size into a temporary file, renames it over the
 * output and keeps it open as the writer's file.
 */
#include "exportcontrol/package/PackageWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "exportcontrol/package/Cabinet.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

namespace exportcontrol {

namespace {

constexpr size_t kChunk = 1 << 16;

// pwrite leaves the descriptor's offset alone, so callers write at computed offsets without
// seeking; short writes continue where they stopped, EINTR retries, and a zero-byte write counts
// as failure so the loop cannot spin.
bool WriteAll(int fd, const void* data, size_t n, uint64_t offset) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n) {
        const ssize_t w = pwrite(fd, p, n, static_cast<off_t>(offset));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
        offset += static_cast<uint64_t>(w);
    }
    return true;
}

// Reaching end of file before `n` bytes counts as failure, so callers get a whole record or
// nothing.
bool ReadAll(int fd, void* data, size_t n, uint64_t offset) {
    auto* p = static_cast<uint8_t*>(data);
    while (n) {
        const ssize_t r = pread(fd, p, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
        offset += static_cast<uint64_t>(r);
    }
    return true;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Bytes are tested as unsigned, so bytes above 0x7F pass; only C0 controls, DEL and the double
// quote are refused, and "a\tb" fails on its tab; the empty string passes here.
bool IsPackageText(const std::string& text, size_t limit) {
    if (text.size() > limit) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F || c == '"') return false;
    return true;
}

// Empty, ".", ".." and any name with a slash or backslash are refused before the character test.
bool IsPackageFileName(const std::string& name, size_t limit) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           IsPackageText(name, limit);
}

CPackageWriter::CPackageWriter() = default;

CPackageWriter::~CPackageWriter() {
    if (fd_ >= 0) ::close(fd_);
}

bool CPackageWriter::Fail(const std::string& what) {
    error_ = what;
    return false;
}

// Truncating right after the trailer keeps it the file's last bytes even when the file was longer
// before.
bool CPackageWriter::WriteTrailerAt(uint64_t offset) {
    if (!WriteAll(fd_, &trailer_, sizeof trailer_, offset)) return Fail(path_ + ": cannot write the trailer: " + std::strerror(errno));
    return Truncate(offset + sizeof trailer_);
}

bool CPackageWriter::Truncate(uint64_t size) {
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0) return Fail(path_ + ": " + std::strerror(errno));
    return true;
}

bool CPackageWriter::Open(const std::string& bodyPath, const std::string& tempFolder) {
    // Closing first lets one writer be opened again; any earlier file is dropped.
    Close();
    if (bodyPath.empty() || tempFolder.empty()) return Fail("package: no body file or temporary folder given");
    // A missing leftover (ENOENT) is fine; any other unlink failure stops Open.
    if (unlink(bodyPath.c_str()) != 0 && errno != ENOENT) return Fail(bodyPath + ": " + std::strerror(errno));
    std::string why;
    fd_ = platform::io::CreateNewFile(bodyPath, &why);
    if (fd_ < 0) return Fail(why);
    path_ = bodyPath;
    tempFolder_ = tempFolder;
    // The reset clears the count and launch fields of any earlier package; firstEntryOffset stays
    // 0 because the body starts with its first entry.
    trailer_ = PACKAGETRAILER{};
    trailer_.magic = kPackageMagic;
    return WriteTrailerAt(0);
}

bool CPackageWriter::SetLaunchName(const std::string& name) {
    if (fd_ < 0) return Fail("package: no open package");
    if (!IsPackageFileName(name, kPackageMaxLaunchField))
        return Fail("package: the launch program '" + name + "' is not a plain file name of at most 263 characters");
    // Zeroing the whole field first means a shorter new name leaves no bytes of an older one.
    std::memset(trailer_.launchName, 0, sizeof trailer_.launchName);
    std::memcpy(trailer_.launchName, name.data(), name.size());
    // The trailer always follows the last entry, so the end of the entries is where it is
    // rewritten.
    const int64_t end = SeekEntry(-1);
    return end >= 0 && WriteTrailerAt(static_cast<uint64_t>(end));
}

bool CPackageWriter::SetLaunchArgs(const std::string& args) {
    if (fd_ < 0) return Fail("package: no open package");
    if (args.size() > kPackageMaxLaunchField) return Fail("package: the launch arguments are longer than 263 characters");
    // Unlike the launch name, the arguments may hold double quotes, which the callers use to quote
    // each argument.
    for (unsigned char c : args)
        if (c < 0x20 || c == 0x7F) return Fail("package: the launch arguments hold a control character");
    std::memset(trailer_.launchArgs, 0, sizeof trailer_.launchArgs);
    std::memcpy(trailer_.launchArgs, args.data(), args.size());
    const int64_t end = SeekEntry(-1);
    return end >= 0 && WriteTrailerAt(static_cast<uint64_t>(end));
}

int64_t CPackageWriter::SeekEntry(int index) {
    if (fd_ < 0) return Fail("package: no open package"), -1;
    const uint32_t count = trailer_.entryCount;
    // -1 asks for the end of the last entry, where the next one goes; an index equal to the count
    // gives that same position.
    const uint32_t wanted = index < 0 ? count : static_cast<uint32_t>(index);
    if (wanted > count) return Fail("package: no entry " + std::to_string(index)), -1;
    struct stat st {};
    if (fstat(fd_, &st) != 0) return Fail(path_ + ": " + std::strerror(errno)), -1;
    uint64_t pos = trailer_.firstEntryOffset;
    for (uint32_t i = 0; i < wanted; ++i) {
        PACKAGEENTRY header{};
        // A totalSize below the header size is refused, so each step moves forward, and an entry
        // plus a trailer must fit within the file size, so a damaged size cannot send the walk
        // past the end.
        if (!ReadAll(fd_, &header, sizeof header, pos) || header.totalSize < sizeof header ||
            pos + header.totalSize + sizeof(PACKAGETRAILER) > static_cast<uint64_t>(st.st_size))
            return Fail(path_ + ": entry " + std::to_string(i) + " cannot be read"), -1;
        pos += header.totalSize;
    }
    return static_cast<int64_t>(pos);
}

bool CPackageWriter::InsertEntry(const std::string& source, const std::string& name) {
    if (fd_ < 0) return Fail("package: no open package");
    if (!IsPackageFileName(name, kPackageMaxEntryName))
        return Fail("package: the entry name '" + name + "' is not a plain file name of at most 275 characters");
    if (trailer_.entryCount >= kPackageMaxEntries) return Fail("package: more than 256 entries");
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(source + ": " + std::strerror(errno));
    struct stat st {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return Fail(source + ": not a regular file");
    }
    const int64_t start = SeekEntry(-1);
    if (start < 0) {
        ::close(in);
        return false;
    }
    // totalSize is stored in 32 bits, so both the source's size and its end within the body must
    // fit, e.g. a 5 GiB source is refused here.
    if (static_cast<uint64_t>(st.st_size) > UINT32_MAX - sizeof(PACKAGEENTRY) ||
        static_cast<uint64_t>(start) + sizeof(PACKAGEENTRY) + static_cast<uint64_t>(st.st_size) > UINT32_MAX) {
        ::close(in);
        return Fail(source + ": too large for a package");
    }
    PACKAGEENTRY header{};
    // The header is written first covering only itself, over the old trailer; the real total is
    // known only after the copy.
    header.totalSize = sizeof header;
    header.headerSize = sizeof header;
    header.kind = kPackageKindFile;
    std::memcpy(header.name, name.data(), name.size());
    uint64_t pos = static_cast<uint64_t>(start) + sizeof header;
    std::vector<uint8_t> chunk(kChunk);
    bool ok = WriteAll(fd_, &header, sizeof header, static_cast<uint64_t>(start));
    while (ok) {
        // The source is read to end of file rather than for st_size bytes, so growth during the
        // copy is caught by the size check below.
        const ssize_t r = read(in, chunk.data(), chunk.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            ::close(in);
            return Fail(source + ": " + std::strerror(errno));
        }
        if (r == 0) break;
        ok = WriteAll(fd_, chunk.data(), static_cast<size_t>(r), pos);
        pos += static_cast<uint64_t>(r);
        if (pos - static_cast<uint64_t>(start) > UINT32_MAX - sizeof(PACKAGETRAILER)) {
            ::close(in);
            return Fail(source + ": grew too large for a package while it was copied");
        }
    }
    ::close(in);
    if (!ok) return Fail(path_ + ": cannot write: " + std::strerror(errno));
    // A 1000-byte source gives totalSize 1000 plus the header size.
    header.totalSize = static_cast<uint32_t>(pos - static_cast<uint64_t>(start));
    if (!WriteAll(fd_, &header, sizeof header, static_cast<uint64_t>(start)))
        return Fail(path_ + ": cannot write: " + std::strerror(errno));
    ++trailer_.entryCount;
    // The trailer goes right after the new entry and the file is cut there.
    return WriteTrailerAt(pos);
}

bool CPackageWriter::SetEntryKind(int index, uint32_t kind) {
    const int64_t at = SeekEntry(index);
    // SeekEntry accepts index == count, so the index is checked against entryCount as well to
    // refuse the end position.
    if (at < 0 || index < 0 || static_cast<uint32_t>(index) >= trailer_.entryCount)
        return Fail("package: no entry " + std::to_string(index));
    // Only the kind field is rewritten, at its offset inside the header.
    if (!WriteAll(fd_, &kind, sizeof kind, static_cast<uint64_t>(at) + offsetof(PACKAGEENTRY, kind)))
        return Fail(path_ + ": cannot write: " + std::strerror(errno));
    return true;
}

bool CPackageWriter::AddCabinetEntry(const std::string& source) {
    if (fd_ < 0) return Fail("package: no open package");
    const std::string name = BaseName(source);
    if (!IsPackageFileName(name, kPackageMaxEntryName))
        return Fail("package: the entry name '" + name + "' is not a plain file name of at most 275 characters");
    const std::string cabinet = tempFolder_ + "/tempcab.cab";
    std::string why;
    // Inside the cabinet the file is always "tempcab.cb"; the entry name carries the source's real
    // name, and the fixed cabinet path is reused by each call.
    if (!WriteCabinet(cabinet, "tempcab.cb", source, &why)) return Fail(why);
    // The count before insertion is the index the new entry gets.
    const int index = static_cast<int>(trailer_.entryCount);
    const bool ok = InsertEntry(cabinet, name) && SetEntryKind(index, kPackageKindCabinet);
    unlink(cabinet.c_str());
    return ok;
}

bool CPackageWriter::AttachToSeed(const std::string& output, const std::string& seed, bool deleteBody) {
    const int64_t end = SeekEntry(-1);
    if (end < 0) return false;
    // The output replaces its target by rename while the seed and the body are being read, so it
    // may be neither.
    if (platform::io::SameFile(output, seed) || platform::io::SameFile(output, path_))
        return Fail(output + ": the package would replace its own seed or body");
    const int in = open(seed.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(seed + ": " + std::strerror(errno));
    // The package is made under a temporary name of its own beside the output and renamed
    // at the end.
    std::string temp = output + ".partialXXXXXX";
    const int out = mkstemp(temp.data());
    if (out < 0) {
        const std::string reason = std::strerror(errno);
        ::close(in);
        return Fail(output + ": cannot create a file beside it: " + reason);
    }
    // A program of the user's: executable, with the umask's say.
    const mode_t mask = umask(0);
    umask(mask);
    // Each failure after the temporary file exists closes both descriptors and removes it, leaving
    // the target untouched.
    auto abandon = [&](const std::string& what) {
        ::close(in);
        ::close(out);
        unlink(temp.c_str());
        return Fail(what);
    };
    std::vector<uint8_t> chunk(kChunk);
    uint64_t seedSize = 0;
    for (;;) {
        const ssize_t r = read(in, chunk.data(), chunk.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return abandon(seed + ": " + std::strerror(errno));
        if (r == 0) break;
        if (!WriteAll(out, chunk.data(), static_cast<size_t>(r), seedSize))
            return abandon(temp + ": cannot write: " + std::strerror(errno));
        seedSize += static_cast<uint64_t>(r);
    }
    // firstEntryOffset is stored as 32 bits, so seed, body and trailer together must fit in 4 GiB.
    if (seedSize + static_cast<uint64_t>(end) + sizeof(PACKAGETRAILER) > UINT32_MAX)
        return abandon(output + ": the package would pass 4 GiB");
    PACKAGETRAILER trailer = trailer_;
    trailer.firstEntryOffset = static_cast<uint32_t>(seedSize);
    for (uint64_t pos = 0; pos < static_cast<uint64_t>(end);) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), static_cast<uint64_t>(end) - pos));
        // The body is read from its own firstEntryOffset, which is 0 for a freshly opened body.
        if (!ReadAll(fd_, chunk.data(), n, trailer_.firstEntryOffset + pos)) return abandon(path_ + ": cannot read the body");
        if (!WriteAll(out, chunk.data(), n, seedSize + pos)) return abandon(temp + ": cannot write: " + std::strerror(errno));
        pos += n;
    }
    const uint64_t size = seedSize + static_cast<uint64_t>(end) + sizeof trailer;
    // With umask 022 the mode is 0755; fsync completes the contents before the rename shows them
    // under the target name.
    if (!WriteAll(out, &trailer, sizeof trailer, seedSize + static_cast<uint64_t>(end)) ||
        ftruncate(out, static_cast<off_t>(size)) != 0 || fchmod(out, 0777 & ~mask) != 0 || fsync(out) != 0)
        return abandon(temp + ": cannot write: " + std::strerror(errno));
    ::close(in);
    if (rename(temp.c_str(), output.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(out);
        unlink(temp.c_str());
        return Fail(output + ": " + reason);
    }
    const std::string body = path_;
    ::close(fd_);
    // The writer now works on the output, with the trailer carrying the seed offset, so SeekEntry
    // and later changes apply to the finished package.
    fd_ = out;
    path_ = output;
    trailer_ = trailer;
    if (deleteBody) unlink(body.c_str());
    return true;
}

// Always reports success; another Open is needed before any other call works.
bool CPackageWriter::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return true;
}

}  // namespace exportcontrol
