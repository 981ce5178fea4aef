#pragma once
// Names a user gives to album items and categories, checked before any file is touched.
#include <cstddef>
#include <string>

namespace album {

// Not empty, not "." or "..", no '/' or '\\', no control character.
bool IsValidItemName(const std::string& name);

}  // namespace album
