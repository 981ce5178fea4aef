#pragma once
#include <cstdint>
#include <string>

namespace platform::fs {

// The file system ("drive") that holds a path. Paths that do not exist yet are answered
// for their nearest existing parent folder.
struct VolumeInfo {
    bool ok = false;
    std::string mountPoint;  // where the file system is mounted, e.g. "/" or "/home"
    uint64_t device = 0;     // identity of the file system
    int64_t freeBytes = 0;   // bytes an unprivileged writer may still use
};
VolumeInfo QueryVolume(const std::string& path);

// True when both paths lie on the same file system.
bool SameVolume(const VolumeInfo& a, const VolumeInfo& b);

}  // namespace platform::fs
