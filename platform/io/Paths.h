#pragma once
#include <string>

namespace platform::io {

// Parts of a path as the Windows path splitter gives them; both separators are accepted.
// "C:\\a\\b.x\\name.ext" -> drive "C:", dir "\\a\\b.x\\", name "name", ext ".ext".
struct PathParts {
    std::string drive, dir, name, ext;
};
PathParts SplitPath(const std::string& path);

// Backslashes become slashes (paths stored by the original programs use backslashes).
std::string ToNativeSeparators(std::string path);

// The existing file or folder whose path equals `path` but for letter case, one
// component at a time; the path itself when it exists or nothing matches.
std::string FindCaseInsensitive(const std::string& path);

// Case-insensitive ASCII comparison.
bool EqualsNoCase(const std::string& a, const std::string& b);

}  // namespace platform::io
