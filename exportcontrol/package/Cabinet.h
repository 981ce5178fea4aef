#pragma once
// One-file cabinets: one folder, MSZIP, the file with its local DOS date and attributes.
#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace exportcontrol {

// The set identifier every cabinet of ours carries (header byte 32).
constexpr uint16_t kCabinetSetId = 12345;
// Sources and finished cabinets larger than this are refused. A cabinet of ours never
// spans into a second one, so the size limit of spanning cabinet writers does not apply;
// this one keeps the cabinet, which is made in memory, and the package's 32-bit offsets in
// bounds (a sanitized player program alone is over 20 MB).
constexpr uint64_t kCabinetMaxSize = uint64_t(1) << 30;

// The file a cabinet path names: its folder, its name with whatever extension it had
// replaced by ".cab".
std::string CabinetFileName(const std::string& cabinetPath);

// What a cabinet stores of a file besides its bytes.
struct CabinetStamp {
    int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;  // local time
    uint32_t attributes = 0;  // 0x01 read-only, 0x20 archive
};
// The local DOS date of the last write (clamped to 1980 .. 2107; seconds even) and the
// attributes: read-only when the owner cannot write, archive always.
CabinetStamp StampOf(const struct stat& st);

// Writes CabinetFileName(cabinetPath) holding `source` under `nameInCabinet`. The cabinet
// is made in memory and replaces the target only once complete. False with a one-line
// reason in `error`; `written` gets the path of the cabinet.
bool WriteCabinet(const std::string& cabinetPath, const std::string& nameInCabinet, const std::string& source,
                  std::string* error = nullptr, std::string* written = nullptr);

}  // namespace exportcontrol
