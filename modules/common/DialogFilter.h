#pragma once
// The modules keep file dialog filters in one string ("Image File(*.jpg)|*.jpg||"); the
// window layer's file dialog takes NUL-separated pairs ended by an empty string.
#include <string>

namespace modules {

std::string DialogFilter(const std::string& filter);

}  // namespace modules
