#pragma once
// Reading what other programs keep in the registry stand-in: string values, and the folder
// of the program a file type opens with.
#include <string>

#include "platform/win/registry/Registry.h"

namespace platform::win {

// A REG_SZ value; false when the key or value is missing or of another type.
bool ReadRegistryString(HKEY root, const std::string& path, const char* name, std::string* out);
// The folder, with a trailing '/', of the program that opens files of `extension` (".tps"):
// the extension key's program identifier, then "<identifier>\shell\Open\Command", split
// at its last '\' or '/'. False when a key is missing or that folder does not exist (a
// command beginning with a quote does not).
bool OpenCommandFolder(const char* extension, std::string* out);

}  // namespace platform::win
