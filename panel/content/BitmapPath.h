#pragma once
// Where the pictures of a content are found.
#include <string>

namespace panel {

inline constexpr size_t kMaxBitmapPath = 260;

// The picture's path as the panel forms it: folder, a backslash, the name (blanks before
// the extension removed; ".bmp" added to a name without a "."). Without a folder a name
// holding a backslash stays as it is, else the program's folder is tried. Empty when the
// path would be longer than 260 characters.
std::string MakeBitmapPath(const std::string& folder, const std::string& name);

// The existing file a stored path names: backslashes accepted, letter case ignored; a
// relative path is tried from the working folder, then in the install data folder. Empty
// when there is none.
std::string ResolveDataPath(const std::string& storedPath);

// `name` joined to the extension as the loader does: a "." between them unless the
// extension starts with one; the name alone without an extension.
std::string JoinImageExtension(const std::string& name, const std::string& ext);

}  // namespace panel
