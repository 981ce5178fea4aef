#pragma once
// The modules keep file dialog filters in one string ("Image File(*.jpg)|*.jpg||"); the
// window layer's file dialog takes NUL-separated pairs ended by an empty string.
#include <string>
#include <vector>

#include "platform/win/User.h"

namespace modules {

std::string DialogFilter(const std::string& filter);

// The window layer's open or save dialog over `filter` (the module form), starting in
// `folder`: the chosen name or names go into `buffer` (its size is the most it takes).
bool RunFileDialog(bool save, platform::win::HWND owner, const std::string& filter, const std::string& folder,
                   const char* defaultExtension, platform::win::DWORD flags, std::vector<char>* buffer);
// The same for one file: its path in `chosen`.
bool RunFileDialog(bool save, platform::win::HWND owner, const std::string& filter, const std::string& folder,
                   const char* defaultExtension, platform::win::DWORD flags, std::string* chosen);

}  // namespace modules
