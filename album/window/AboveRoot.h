#pragma once
// The files an album reads from the folder above its root: the program's texts (qvzoui.ini)
// and the busy cursor. An album whose root is one of the user's own folders has none of
// them beside it: the install folder's copies stand in.
#include <string>

namespace album {

// `name` (relative, found without regard to case) in the folder above `root`, else in the
// install folder; empty when neither has it.
std::string FileAboveRoot(const std::string& root, const std::string& name);

}  // namespace album
