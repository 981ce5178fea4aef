#pragma once
// GIO is loaded with the library of our own over it, libQvGioTrash.so, on the first use of
// the desktop trash: programs that never put a file there do not load GIO and the
// libraries behind it. GioTrash goes through this table.
#include <cstdint>
#include <string>

namespace album {

struct GioTrashTable {
    uint32_t size = sizeof(GioTrashTable);  // a library of another build is refused
    bool (*available)(std::string*) = nullptr;
    bool (*moveToTrash)(const std::string&, std::string*) = nullptr;
    // Moves `path` to the trash with `restoreTo` as the place its record names for Restore.
    bool (*moveToTrashAs)(const std::string& path, const std::string& restoreTo, std::string*) = nullptr;
};

inline constexpr const char* kGioTrashLibrary = "libQvGioTrash.so";

}  // namespace album
