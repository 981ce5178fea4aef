#pragma once
// Builds a self-running package: a body file of entries and a trailer, then the launcher
// program in front of it (common/PackageRecords.h has the layout).
#include <cstdint>
#include <string>

#include "common/PackageRecords.h"

namespace exportcontrol {

class CPackageWriter {
public:
    CPackageWriter();
    virtual ~CPackageWriter();
    CPackageWriter(const CPackageWriter&) = delete;
    CPackageWriter& operator=(const CPackageWriter&) = delete;

    // Makes the body file afresh (a leftover of a failed build is removed first; never
    // through a link) with an empty trailer as its only content. `tempFolder` is where the
    // cabinets are made.
    bool Open(const std::string& bodyPath, const std::string& tempFolder);
    // A plain file name (at most 263 characters, no double quote, no control character).
    bool SetLaunchName(const std::string& name);
    // At most 263 characters, no control character.
    bool SetLaunchArgs(const std::string& args);
    // Offset of entry `index` (-1: where the next one goes), walking the headers; -1 when
    // a header cannot be read or lies outside the file.
    int64_t SeekEntry(int index);
    // Appends `source` as an entry of kind 0 named `name` (a plain file name of at most 275
    // characters without double quote or control character).
    bool InsertEntry(const std::string& source, const std::string& name);
    bool SetEntryKind(int index, uint32_t kind);
    // Appends `source` as a one-file cabinet (kind 1) named by its bare file name.
    bool AddCabinetEntry(const std::string& source);
    // Writes `output`: the seed program, then the body with the entry-0 offset set. The
    // output is written under a temporary name, gets the execute bit and replaces the
    // target only when complete. With `deleteBody` the body file goes.
    bool AttachToSeed(const std::string& output, const std::string& seed, bool deleteBody);
    bool Close();

    const PACKAGETRAILER& trailer() const { return trailer_; }
    // Why the last failing operation failed, in one line.
    const std::string& error() const { return error_; }

private:
    bool Fail(const std::string& what);
    bool WriteTrailerAt(uint64_t offset);
    bool Truncate(uint64_t size);

    PACKAGETRAILER trailer_{};
    std::string path_;
    std::string tempFolder_;
    int fd_ = -1;
    std::string error_;
};

// True for a name the package can carry: not empty, at most `limit` characters, no double
// quote, no control character and, for file names, no folder part and not "." or "..".
bool IsPackageText(const std::string& text, size_t limit);
bool IsPackageFileName(const std::string& name, size_t limit);

}  // namespace exportcontrol
