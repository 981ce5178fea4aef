/*
 * Wraps a file stream that is either a plain stdio file or a gzip stream, chosen by a ".gz" ending
 * on the path. Sfopen tries up to three times, a second apart, and reports failure fatally. A
 * write goes to a private temporary file beside the target; Sfclose flushes and syncs it, then
 * renames it over the target, and the destructor deletes a temporary that was never renamed. Line
 * reading builds on Getc: Sreadln reads raw lines, SreadLine skips comment lines, and SreadList
 * and SreadListFile collect every line.
 */
#include "lipsync/util/SFile.h"

#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "lipsync/util/Fatal.h"
#include "lipsync/util/Strings.h"
#include "platform/io/TempDir.h"

namespace lipsync {
namespace {
constexpr int kOpenAttempts = 3;
constexpr auto kRetryWait = std::chrono::milliseconds(1000);

bool endsWithGz(const std::string& path) { return path.size() >= 3 && path.compare(path.size() - 3, 3, ".gz") == 0; }

// A private temporary file beside path for a stream that replaces path on close.
int makeSiblingTemp(const std::string& path, std::string& temp) {
    // mkstemp replaces the six X characters in place. The temporary file stays in the target's
    // folder, so the later rename stays within one folder.
    temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        temp.clear();
        return fd;
    }
    // mkstemp makes the file private; the finished file gets the usual permissions.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return fd;
}
}  // namespace

SFile::~SFile() {
    // A stream still open is closed here, and a temporary file that was never renamed is removed,
    // so an abandoned write leaves the target as it was.
    if (file_ || gz_) closeStream();
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

int SFile::closeStream() {
    int rc = 0;
    if (gz_) {
        rc = gzclose(static_cast<gzFile>(gz_)) == Z_OK ? 0 : EOF;
        gz_ = nullptr;
    }
    if (file_) {
        // For a temporary-backed plain write, the data is flushed and synced before closing, so
        // the rename that follows publishes data already on disk.
        if (!temp_.empty() && std::fflush(file_) == 0 && ::fsync(fileno(file_)) != 0) rc = EOF;
        if (std::fclose(file_) != 0) rc = EOF;
        file_ = nullptr;
    }
    return rc;
}

int SFile::Getc() {
    // A gzip stream takes precedence; with neither stream open, the result is EOF.
    if (gz_) return gzgetc(static_cast<gzFile>(gz_));
    return file_ ? std::getc(file_) : EOF;
}

size_t SFile::Read(void* buffer, size_t size, size_t count) {
    if (size == 0 || count == 0) return 0;
    if (gz_) {
        // This check keeps size * count from overflowing before the call to gzfread.
        if (count > SIZE_MAX / size) return 0;
        return gzfread(buffer, size, count, static_cast<gzFile>(gz_));
    }
    return file_ ? std::fread(buffer, size, count, file_) : 0;
}

size_t SFile::Write(const void* buffer, size_t size, size_t count) {
    if (size == 0 || count == 0) return 0;
    if (gz_) return gzfwrite(buffer, size, count, static_cast<gzFile>(gz_));
    return file_ ? std::fwrite(buffer, size, count, file_) : 0;
}

int SFile::Printf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    char small[512];
    // The text is first formatted into 512 bytes. When it is longer, n gives its length, so it is
    // formatted again into n + 1 bytes and the terminator is dropped. For example, a 600-character
    // text is formatted a second time into 601 bytes.
    int n = std::vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    if (n < 0) return n;
    std::string text;
    if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        text.resize(static_cast<size_t>(n) + 1);
        va_start(ap, format);
        std::vsnprintf(text.data(), text.size(), format, ap);
        va_end(ap);
        text.resize(static_cast<size_t>(n));
    }
    // n is returned only when every byte was written; otherwise the result is -1.
    return Write(text.data(), 1, text.size()) == text.size() ? n : -1;
}

std::unique_ptr<SFile> Sfopen(const std::string& path, const char* mode) {
    const bool gz = endsWithGz(path);
    // For gzip paths only read and write modes are accepted. A plain mode goes to fopen or fdopen
    // unchanged.
    if (gz && mode[0] != 'r' && mode[0] != 'w')
        Sfatal("Sfopen(\"%s\", \"%s\"):  didn't parse mode\n", path.c_str(), mode);
    const bool writing = mode[0] == 'w';
    std::unique_ptr<SFile> f(new SFile);
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (writing) {
            std::string temp;
            int fd = makeSiblingTemp(path, temp);
            if (fd >= 0) {
                if (gz) {
                    // A gzip write always uses "wb", whatever the rest of the mode says.
                    f->gz_ = gzdopen(fd, "wb");
                } else {
                    f->file_ = ::fdopen(fd, mode);
                }
                if (f->gz_ || f->file_) {
                    f->target_ = path;
                    f->temp_ = temp;
                    return f;
                }
                // errno is kept across close and unlink so the final report names the error from
                // the open.
                int saved = errno;
                ::close(fd);
                ::unlink(temp.c_str());
                errno = saved;
            }
        } else if (gz) {
            f->gz_ = gzopen(path.c_str(), "rb");
            if (f->gz_) return f;
        } else {
            f->file_ = std::fopen(path.c_str(), mode);
            if (f->file_) return f;
        }
        // errno is kept across the wait so that, after the last attempt, SfatalSys reports the
        // open failure.
        int saved = errno;
        std::this_thread::sleep_for(kRetryWait);
        errno = saved;
    }
    if (gz) SfatalSys("Sfopen(\"%s\", \"%s\")->gzopen(%s)", path.c_str(), mode, writing ? "wb" : "rb");
    SfatalSys("Sfopen(\"%s\", \"%s\")", path.c_str(), mode);
}

int32_t Sfclose(std::unique_ptr<SFile> file) {
    if (!file) return 0;
    // The address and the raw stream are taken before closeStream clears file_, because the error
    // messages need them.
    const void* address = file.get();
    FILE* raw = file->file_;
    int rc = file->closeStream();
    // The rename happens only after a successful close. Clearing temp_ stops the destructor from
    // removing the path again. After a failure, temp_ stays set, so the destructor deletes the
    // partial file.
    if (rc == 0 && !file->temp_.empty()) {
        if (std::rename(file->temp_.c_str(), file->target_.c_str()) != 0) rc = EOF;
        else file->temp_.clear();
    }
    // SfatalSys throws, so only the first matching message is reported. The standard streams are
    // named; any other stream is named by its address.
    if (rc != 0) {
        if (raw == stdin) SfatalSys("Sfclose(stdin)");
        if (raw == stdout) SfatalSys("Sfclose(stdout)");
        if (raw == stderr) SfatalSys("Sfclose(stderr)");
        SfatalSys("Sfclose(0x%lx)", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)));
    }
    return 0;
}

size_t Sfread(void* buffer, int32_t size, int32_t count, SFile& file) {
    size_t got = 0;
    if (size > 0 && count > 0) got = file.Read(buffer, static_cast<size_t>(size), static_cast<size_t>(count));
    // A short read is fatal. For example, size 4 and count 3 with only 2 items read ends in
    // Sfatal, so a return always means the full count was read.
    if (count < 0 || size < 0 || got < static_cast<size_t>(count))
        Sfatal("Sfread(%lx, %d, %d, %lx) == %d\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(buffer)), size,
               count, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&file)), static_cast<int>(got));
    return got;
}

// A line ends at '\n' or NUL, and neither is kept; a '\r' stays. nullopt means the end came before
// any character, so a last line without a newline is still returned, and a lone "\n" gives "".
std::optional<std::string> Sreadln(SFile& file) {
    std::string line;
    bool any = false;
    for (;;) {
        int c = file.Getc();
        if (c == EOF) break;
        any = true;
        if (c == '\n' || c == '\0') break;
        // A line that reaches kMaxLineLength is reported as an out-of-memory error.
        if (line.size() >= kMaxLineLength) {
            errno = ENOMEM;
            SfatalSys("Sreadln: realloc(0x%p, %d): ", static_cast<void*>(line.data()), static_cast<int>(line.size()));
        }
        line.push_back(static_cast<char>(c));
    }
    if (!any) return std::nullopt;
    return line;
}

bool SisComment(const char* line) {
    if (!line || line[0] != '#') return false;
    char c = line[1];
    // A comment is "#" followed by the end of the line, "#", a blank, a tab or a newline. For
    // example, "#x" is not a comment.
    return c == '\0' || c == '#' || c == ' ' || c == '\t' || c == '\n';
}

std::optional<std::string> SreadLine(SFile& file) {
    for (;;) {
        std::optional<std::string> line = Sreadln(file);
        // The first non-comment line is returned, or nullopt at the end. Empty lines are not
        // comments and are returned.
        if (!line || !SisComment(line->c_str())) return line;
    }
}

std::vector<std::string> SreadList(SFile& file) {
    std::vector<std::string> lines;
    while (std::optional<std::string> line = SreadLine(file)) lines.push_back(std::move(*line));
    return lines;
}

std::vector<std::string> SreadListFile(const std::string& path) {
    std::unique_ptr<SFile> f = Sfopen(path, "r");
    std::vector<std::string> lines = SreadList(*f);
    Sfclose(std::move(f));
    return lines;
}

bool SfileExists(const std::string& path) {
    // Existence is tested by opening the file for reading, so a file that cannot be read counts as
    // absent.
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::string SmakeTempFile(const std::string& prefix) {
    // In the process's own temporary folder, which goes with the process.
    std::string folder = platform::io::ProcessTempPath();
    // When the process's own folder path is empty, the system temporary folder is used instead.
    if (folder.empty()) folder = platform::io::SystemTempPath();
    std::string path = folder + "/" + prefix + "XXXXXX";
    int fd = ::mkstemp(path.data());
    if (fd < 0) SfatalSys("SmakeTempFile(%s)", prefix.c_str());
    ::close(fd);
    return path;
}

}  // namespace lipsync
