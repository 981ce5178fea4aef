#pragma once
// libgcab is loaded with the library of our own over it, libQvCabinet.so, when the first
// cabinet is written: programs that never write one do not load libgcab and the GLib
// libraries behind it. WriteCabinet goes through this table.
#include <cstdint>
#include <string>

#include "exportcontrol/package/Cabinet.h"

namespace exportcontrol {

struct CabinetTable {
    uint32_t size = sizeof(CabinetTable);  // a library of another build is refused
    // Compresses `source` (a regular file of `sourceSize` bytes, checked by the caller) into
    // a one-file cabinet and writes it to `target` atomically. False with the reason.
    bool (*write)(const std::string& target, const std::string& nameInCabinet, const std::string& source,
                  uint64_t sourceSize, const CabinetStamp& stamp, std::string* error) = nullptr;
};

inline constexpr const char* kCabinetLibrary = "libQvCabinet.so";

}  // namespace exportcontrol
