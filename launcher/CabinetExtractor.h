#pragma once
// Extracts the one file of a cabinet that lies inside the package file, read in place.
#include <cstdint>
#include <string>

namespace launcher {

// The size of the single file of the cabinet at [offset, offset + size) of `packageFd`, as
// its header states it; nothing is decompressed. False with a reason for a cabinet that
// ExtractCabinet would refuse from its headers.
bool CabinetFileSize(int packageFd, uint64_t offset, uint64_t size, uint64_t& bytes, std::string& error);

// Reads the cabinet at [offset, offset + size) of `packageFd` and writes its single file as
// `name` in the folder `dirFd` (a new file, never through a link), with the stored local
// date as its modification time and no write bits when it is stored read-only. A cabinet
// with other than one file, of a set, or that fails its checks gives false with a reason,
// and so does one that would write more than `maxBytes` (the file is then removed).
bool ExtractCabinet(int packageFd, uint64_t offset, uint64_t size, int dirFd, const std::string& name,
                    uint64_t maxBytes, std::string& error);

}  // namespace launcher
