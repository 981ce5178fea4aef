#pragma once
// rename(2) that never replaces an existing target.
#include <cstddef>
#include <string>

namespace album {

// 0 on success, else the errno value (EEXIST when `to` exists). Where the file system
// cannot refuse atomically, a hard link and an unlink do the same.
int RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace album
