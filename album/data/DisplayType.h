#pragma once
// The four kinds of items an album shows, and which files of a category are its items.
#include <cstddef>
#include <string>

namespace album {

enum class DisplayType { Models = 0, Scripts = 1, Cards = 2, Frames = 3 };

// The search pattern of the kind: "*.tjm", "*.tps", "c*.ini" or "f*.ini".
const char* ItemPattern(DisplayType type);
// Whether a file name matches the kind's pattern, without regard to case.
bool IsItemFileName(const std::string& name, DisplayType type);
// The display type of a number 0 to 3; Models for anything else.
DisplayType DisplayTypeFromInt(int value);

}  // namespace album
