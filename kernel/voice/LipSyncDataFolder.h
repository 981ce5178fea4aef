#pragma once
#include <string>

namespace kernel {

// The lip-sync engine's data folder: "OsculaData" of the program data (the user copy
// first, then the install folder), else (without a data root) the one beside the kernel
// library; when there is none, the install folder's path, so that errors name where it
// was looked for.
std::string LipSyncDataFolder();

}  // namespace kernel
