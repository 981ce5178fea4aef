#pragma once
// The removable drives a device card may sit in: the mount points of removable block
// devices and every mount under /media/$USER or /run/media/$USER, in mount order, at most
// 22. QV_REMOVABLE_DRIVES (folders separated by ':') replaces the scan, so tests can
// offer folders of their own as cards.
#include <string>
#include <vector>

namespace exportcontrol {

inline constexpr size_t kMaxRemovableDrives = 22;

std::vector<std::string> RemovableDrives();

// The scan over a mount table in the form of /proc/self/mountinfo; `isRemovable` answers
// for a block device "major:minor".
std::vector<std::string> RemovableMounts(const std::string& mountinfo, const std::string& user,
                                         bool (*isRemovable)(const std::string& device));

}  // namespace exportcontrol
