#pragma once
// The trailer and entry table of a package, read and checked against the file before any
// byte of an entry is used.
#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

// Random access to the package's bytes.
class PackageBytes {
public:
    virtual ~PackageBytes() = default;
    virtual uint64_t Size() const = 0;
    // Exactly n bytes at offset, or false.
    virtual bool ReadAt(uint64_t offset, void* out, size_t n) const = 0;
};

struct PackageEntryInfo {
    std::string name;
    uint32_t kind = 0;
    uint64_t payloadOffset = 0;
    uint64_t payloadSize = 0;
};

struct PackageIndex {
    std::string launchName;
    std::string launchArgs;
    std::vector<PackageEntryInfo> entries;
};

enum class IndexResult {
    kOk,
    kMissing,  // no trailer: too short or wrong magic
    kBad,      // a trailer, but something in it or in the entries does not fit the file
};

// A name an entry may be extracted under: not empty, no folder part, not "." or "..", no
// control character.
bool IsPlainFileName(const std::string& name);

// Reads the last 804 bytes and every entry header. Offsets, sizes, the count (at most 256)
// and the names are checked against the file; the launch program must be one of the
// entries (without regard to case). `error` says what and where.
IndexResult ReadPackageIndex(const PackageBytes& bytes, PackageIndex& index, std::string& error);

}  // namespace launcher
