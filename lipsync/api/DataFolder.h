#pragma once
#include <string>

namespace lipsync {

// Name of the engine's data folder beside the library that contains it.
inline constexpr const char* kDataFolderName = "OsculaData";

// The folder that holds the binary (shared library or program) containing this code;
// empty when it cannot be told.
std::string EngineBinaryFolder();
// EngineBinaryFolder() + "/OsculaData" (the name matched exactly); empty when there is none.
std::string FindDataFolderBesideLibrary();

}  // namespace lipsync
