#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lipsync {

// One stream opened by Sfopen: a plain file, or a gzip file read or written in process
// through zlib. A stream opened for writing goes to a private temporary file beside the
// target, which replaces the target only when Sfclose succeeds.
class SFile {
public:
    ~SFile();
    SFile(const SFile&) = delete;
    SFile& operator=(const SFile&) = delete;

    // Next byte, or EOF.
    int Getc();
    size_t Read(void* buffer, size_t size, size_t count);
    size_t Write(const void* buffer, size_t size, size_t count);
    int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool IsGzip() const { return gz_ != nullptr; }

private:
    friend std::unique_ptr<SFile> Sfopen(const std::string& path, const char* mode);
    friend int32_t Sfclose(std::unique_ptr<SFile> file);
    SFile() = default;
    int closeStream();

    FILE* file_ = nullptr;
    void* gz_ = nullptr;  // gzFile
    std::string target_;  // final path of a stream written through a temporary file
    std::string temp_;
};

// Opens a file; a name ending in ".gz" is decompressed (mode "r...") or compressed
// (mode "w...") in process. Three attempts, one second apart, then fatal.
std::unique_ptr<SFile> Sfopen(const std::string& path, const char* mode);
// Closes the stream (for a written stream: flushes it and puts it in place); fatal when
// that fails. Returns 0.
int32_t Sfclose(std::unique_ptr<SFile> file);
// Reads count items of size bytes; fatal when fewer could be read.
size_t Sfread(void* buffer, int32_t size, int32_t count, SFile& file);

// Longest line Sreadln accepts (characters).
inline constexpr size_t kMaxLineLength = size_t(1) << 24;

// The next line without its line feed (a carriage return stays); a NUL byte also ends a
// line. Nothing at the end of the file.
std::optional<std::string> Sreadln(SFile& file);
// A comment line: "#" followed by the end, "#", space, tab or line feed.
bool SisComment(const char* line);
// The next line that is not a comment line.
std::optional<std::string> SreadLine(SFile& file);
// All remaining non-comment lines in file order.
std::vector<std::string> SreadList(SFile& file);
std::vector<std::string> SreadListFile(const std::string& path);

// True when the file can be opened for reading.
bool SfileExists(const std::string& path);

// A new, empty temporary file (mkstemp, mode 0600) in the system temporary folder, whose
// name starts with prefix; fatal when none can be made.
std::string SmakeTempFile(const std::string& prefix);

}  // namespace lipsync
