/*
 * Extracts the single file of a cabinet stored at a byte window inside an already open package,
 * using libmspack with its own I/O callback table. OpenCabinet fills that table, opens the cabinet
 * under kCabinetName and checks its headers. Open maps that name to the window, and maps the first
 * write-open of the requested output name to a new file in dirFd. WindowSystem is the state shared
 * between the callbacks and ExtractCabinet: the output name, the byte cap, the bytes written, and
 * whether the output was created or refused. CabinetFileSize only reads the header length, while
 * ExtractCabinet enforces the cap, applies the stored time and read-only flag, and removes its
 * output on failure.
 */
#include "launcher/CabinetExtractor.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mspack.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

namespace {

// The name under which the decompressor asks for the cabinet; every other name it opens
// is the output.
constexpr const char* kCabinetName = "package-cabinet";

struct WindowSystem;

// One open handle. Input reads the caller's package descriptor through pread at start + pos, so
// the descriptor's own offset is never moved. Output owns the descriptor it created.
struct WindowFile {
    WindowSystem* owner = nullptr;
    int fd = -1;
    bool output = false;
    // pos is relative to the window start and is kept within 0..size by Seek and Read.
    uint64_t start = 0, size = 0, pos = 0;  // the cabinet's window (input only)
};

struct WindowSystem {
    mspack_system sys;  // first: the library hands this pointer back
    int packageFd;
    uint64_t offset, size;
    int dirFd;
    std::string outputName;
    // Allows the output to be created once, and tells ExtractCabinet whether there is a file to
    // remove.
    bool outputMade = false;
    // errno from a failed openat, preferred over the library's code in the error text.
    int outputErrno = 0;
    uint64_t written = 0, maxBytes = 0;
    bool overLimit = false;
};

// Only two opens succeed: reading kCabinetName, and the first write-open of outputName. Every
// other request gets null, which the library reports as an open error.
mspack_file* Open(mspack_system* self, const char* filename, int mode) {
    auto* ws = reinterpret_cast<WindowSystem*>(self);
    auto* f = new WindowFile;
    if (mode == MSPACK_SYS_OPEN_READ && std::strcmp(filename, kCabinetName) == 0) {
        f->fd = ws->packageFd;
        f->start = ws->offset;
        f->size = ws->size;
        return reinterpret_cast<mspack_file*>(f);
    }
    if (mode == MSPACK_SYS_OPEN_WRITE && ws->outputName == filename && !ws->outputMade) {
        // O_EXCL and O_NOFOLLOW refuse a name that already exists, including a symlink, so no
        // existing file is overwritten.
        f->fd = openat(ws->dirFd, filename, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (f->fd >= 0) {
            f->owner = ws;
            f->output = true;
            ws->outputMade = true;
            return reinterpret_cast<mspack_file*>(f);
        }
        ws->outputErrno = errno;
    }
    delete f;
    return nullptr;
}

void Close(mspack_file* file) {
    auto* f = reinterpret_cast<WindowFile*>(file);
    // Input handles share the caller's package descriptor, so only output descriptors are closed.
    if (f->output) ::close(f->fd);
    delete f;
}

int Read(mspack_file* file, void* buffer, int bytes) {
    auto* f = reinterpret_cast<WindowFile*>(file);
    if (f->output || bytes < 0) return -1;
    // At most the bytes left in the window are read; with size 100, pos 90 and a request of 32,
    // only 10 bytes are read.
    const uint64_t left = f->size - f->pos;
    size_t n = static_cast<size_t>(std::min<uint64_t>(left, static_cast<uint64_t>(bytes)));
    size_t done = 0;
    while (done < n) {
        const ssize_t r = pread(f->fd, static_cast<char*>(buffer) + done, n - done, static_cast<off_t>(f->start + f->pos + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        // The package ending before the window does stops the loop and returns a short count.
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    f->pos += done;
    return static_cast<int>(done);
}

int Write(mspack_file* file, void* buffer, int bytes) {
    auto* f = reinterpret_cast<WindowFile*>(file);
    if (!f->output || bytes < 0) return -1;
    // Never more than the size the file was allowed from its header.
    WindowSystem* ws = f->owner;
    // The check runs before anything is written, and written never exceeds maxBytes, so the
    // subtraction cannot wrap. With a cap of 1000 and 900 bytes already written, a write of 200 is
    // refused and flagged.
    if (uint64_t(bytes) > ws->maxBytes - ws->written) {
        ws->overLimit = true;
        return -1;
    }
    ws->written += uint64_t(bytes);
    int done = 0;
    while (done < bytes) {
        const ssize_t w = ::write(f->fd, static_cast<char*>(buffer) + done, static_cast<size_t>(bytes - done));
        if (w < 0 && errno == EINTR) continue;
        // A zero-byte write counts as a failure, so the loop cannot spin.
        if (w <= 0) return -1;
        done += static_cast<int>(w);
    }
    return done;
}

int Seek(mspack_file* file, off_t offset, int mode) {
    auto* f = reinterpret_cast<WindowFile*>(file);
    if (f->output) return -1;
    int64_t base = 0;
    if (mode == MSPACK_SYS_SEEK_CUR)
        base = static_cast<int64_t>(f->pos);
    else if (mode == MSPACK_SYS_SEEK_END)
        base = static_cast<int64_t>(f->size);
    else if (mode != MSPACK_SYS_SEEK_START)
        return -1;
    const int64_t to = base + static_cast<int64_t>(offset);
    // The target must stay within the window; the end itself (to == size) is allowed.
    if (to < 0 || static_cast<uint64_t>(to) > f->size) return -1;
    f->pos = static_cast<uint64_t>(to);
    return 0;
}

// Positions are relative to the window, so the library sees the cabinet starting at 0.
off_t Tell(mspack_file* file) { return static_cast<off_t>(reinterpret_cast<WindowFile*>(file)->pos); }

void Message(mspack_file*, const char*, ...) {}

void* Alloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void Free(void* p) { std::free(p); }
// The library passes the source first; memmove also copes with overlapping ranges.
void Copy(void* src, void* dest, size_t bytes) { std::memmove(dest, src, bytes); }

const char* ErrorText(int code) {
    switch (code) {
        case MSPACK_ERR_OPEN: return "cannot open";
        case MSPACK_ERR_READ: return "cannot read (truncated)";
        case MSPACK_ERR_WRITE: return "cannot write the file";
        case MSPACK_ERR_SEEK: return "seek outside the cabinet";
        case MSPACK_ERR_NOMEMORY: return "out of memory";
        case MSPACK_ERR_SIGNATURE: return "not a cabinet";
        case MSPACK_ERR_DATAFORMAT: return "malformed cabinet";
        case MSPACK_ERR_CHECKSUM: return "checksum failed";
        case MSPACK_ERR_DECRUNCH: return "corrupt compressed data";
        default: return "cabinet error";
    }
}

// The decompressor over the cabinet's window of the package, and the cabinet opened with
// its one file; every check of the headers is made here.
class OpenCabinet {
public:
    OpenCabinet(int packageFd, uint64_t offset, uint64_t size) {
        // The order follows mspack_system's fields: open, close, read, write, seek, tell, message,
        // alloc, free, copy, and a null final pointer.
        ws_.sys = {Open, Close, Read, Write, Seek, Tell, Message, Alloc, Free, Copy, nullptr};
        ws_.packageFd = packageFd;
        ws_.offset = offset;
        ws_.size = size;
        ws_.dirFd = -1;
    }
    ~OpenCabinet() {
        // The cabinet is closed through cabd_, so it has to go before the decompressor is
        // destroyed.
        if (cab_) cabd_->close(cabd_, cab_);
        if (cabd_) mspack_destroy_cab_decompressor(cabd_);
    }
    OpenCabinet(const OpenCabinet&) = delete;
    OpenCabinet& operator=(const OpenCabinet&) = delete;

    // The cabinet's single file, or null with a reason.
    const mscabd_file* File(std::string& error) {
        cabd_ = mspack_create_cab_decompressor(&ws_.sys);
        if (!cabd_) {
            error = "the cabinet decompressor cannot start";
            return nullptr;
        }
        // Opening by kCabinetName sends every read of the cabinet through Open to the package
        // window.
        cab_ = cabd_->open(cabd_, kCabinetName);
        if (!cab_) {
            error = std::string("cabinet: ") + ErrorText(cabd_->last_error(cabd_));
        } else if (!cab_->files || cab_->files->next) {
            error = "the cabinet does not hold exactly one file";
        } else if (cab_->flags & (MSCAB_HDR_PREVCAB | MSCAB_HDR_NEXTCAB)) {
            error = "the cabinet is part of a set";
        } else if (const int method = MSCABD_COMP_METHOD(cab_->files->folder->comp_type); method > MSCAB_COMP_LZX) {
            error = "the cabinet's compression type " + std::to_string(method) +
                    " is unknown (none, MSZIP, Quantum and LZX are read)";
        } else {
            return cab_->files;
        }
        return nullptr;
    }

    // ExtractCabinet sets the output fields through this before extraction, since Open and Write
    // read them during extract.
    WindowSystem& System() { return ws_; }
    mscab_decompressor* Decompressor() { return cabd_; }

private:
    // Value-initialised so outputMade, outputErrno, written and overLimit start cleared.
    WindowSystem ws_{};
    mscab_decompressor* cabd_ = nullptr;
    mscabd_cabinet* cab_ = nullptr;
};

}  // namespace

bool CabinetFileSize(int packageFd, uint64_t offset, uint64_t size, uint64_t& bytes, std::string& error) {
    OpenCabinet cabinet(packageFd, offset, size);
    const mscabd_file* file = cabinet.File(error);
    if (!file) return false;
    // Taken from the header alone; no output name is set, so nothing can be written.
    bytes = file->length;
    return true;
}

bool ExtractCabinet(int packageFd, uint64_t offset, uint64_t size, int dirFd, const std::string& name,
                    uint64_t maxBytes, std::string& error) {
    OpenCabinet cabinet(packageFd, offset, size);
    WindowSystem& ws = cabinet.System();
    ws.dirFd = dirFd;
    ws.outputName = name;
    ws.maxBytes = maxBytes;
    bool ok = false;
    if (const mscabd_file* file = cabinet.File(error)) {
        mscab_decompressor* cabd = cabinet.Decompressor();
        // A header length above the cap skips extraction entirely: a length of 1200 against a cap
        // of 1000 creates no file.
        const int rc = file->length > maxBytes ? MSPACK_ERR_WRITE
                                               : cabd->extract(cabd, const_cast<mscabd_file*>(file), name.c_str());
        // The size error is checked first because an over-cap Write also makes extract fail.
        if (file->length > maxBytes || ws.overLimit) {
            error = "the cabinet's file is larger than the " + std::to_string(maxBytes) + " bytes it may have";
        } else if (rc != MSPACK_ERR_OK) {
            error = std::string("cabinet: ") +
                    (ws.outputErrno ? std::strerror(ws.outputErrno) : ErrorText(rc));
        } else {
            struct tm t {};
            // Cabinet dates map to struct tm, where years count from 1900 and months from 0.
            // tm_isdst = -1 lets mktime choose daylight time for the local zone.
            t.tm_year = file->date_y - 1900;
            t.tm_mon = file->date_m - 1;
            t.tm_mday = file->date_d;
            t.tm_hour = file->time_h;
            t.tm_min = file->time_m;
            t.tm_sec = file->time_s;
            t.tm_isdst = -1;
            const time_t when = mktime(&t);
            // UTIME_OMIT leaves the access time as it is; only the modification time is set.
            const struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
            // If mktime fails the time is left alone. Failures of utimensat and fchmodat do not
            // fail the extraction.
            if (when != static_cast<time_t>(-1)) utimensat(dirFd, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
            if (file->attribs & MSCAB_ATTRIB_RDONLY) fchmodat(dirFd, name.c_str(), 0400, 0);
            ok = true;
        }
    }
    // This removes only a file this call created; if openat failed, for example on an existing
    // name, outputMade is false and the existing file is kept.
    if (!ok && ws.outputMade) unlinkat(dirFd, name.c_str(), 0);
    return ok;
}

}  // namespace launcher
