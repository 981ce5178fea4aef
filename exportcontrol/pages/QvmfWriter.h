#pragma once
// Writer of the .qvm container: a 32-byte header (magic, version, chunk count, total
// size) and chunks of a 32-byte header (name, extension, size) followed by a file's bytes.
#include <array>
#include <cstdint>
#include <string>

namespace exportcontrol::pages {

constexpr size_t kQvmfHeaderBytes = 32;
constexpr size_t kQvmfChunkHeaderBytes = 32;
// Longest chunk name and extension (with its dot) the chunk header holds; longer ones
// are cut.
constexpr size_t kQvmfNameChars = 15;
constexpr size_t kQvmfExtensionChars = 7;
constexpr int32_t kQvmfVersion = 100;

class CQvmfWriter {
public:
    CQvmfWriter() = default;
    ~CQvmfWriter();
    CQvmfWriter(const CQvmfWriter&) = delete;
    CQvmfWriter& operator=(const CQvmfWriter&) = delete;

    // Opens `path` for update (created unless `keepExisting`; read-only as a last
    // resort). A container already there is kept; anything else gets a new header and
    // needs a Reset before files are added.
    bool Open(const std::string& path, const char* magic, bool keepExisting, int32_t version);
    // Empties the container (count 0, total 32). Refused when read-only.
    bool Reset();
    // Appends the file as a chunk; its index, or -1 (not open, not reset, read-only, no
    // extension, unreadable, too big, write failure).
    int AddFile(const std::string& path);
    // Writes the header and cuts the file to the total size.
    bool Flush();
    // Writes the header and closes; false when anything written since Open failed.
    bool Close();

    bool isOpen() const { return open_; }
    int32_t chunkCount() const;
    int32_t totalSize() const;

private:
    bool WriteHeader();
    std::string path_;
    int fd_ = -1;
    std::array<uint8_t, kQvmfHeaderBytes> header_{};
    bool open_ = false;
    bool needsReset_ = false;
    bool readOnly_ = false;
    bool failed_ = false;
};

// The chunk name and extension of a path: after the last separator, without quotes,
// split at the last dot (the extension keeps its dot), cut to the header's fields.
// False when there is no dot.
bool SplitChunkName(const std::string& path, std::string& name, std::string& extension);

}  // namespace exportcontrol::pages
