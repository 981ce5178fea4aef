#pragma once
// The .qvm container of a model and the slim copy of its script, and the working files
// that the page and mail builders share in the process's temporary folder.
#include <mutex>
#include <string>

namespace exportcontrol::pages {

// Held by every build that uses the fixed working names, so that two never overlap.
std::recursive_mutex& WorkingFilesLock();

// `name` in the process's temporary folder; empty when there is none.
std::string WorkingFilePath(const std::string& name, std::string* error = nullptr);

// Writes the container of `tjmName` (left out when empty) and the slim copy of
// `tpsName` (chunk "_qvpk1224.tps") to `path`, through a temporary file beside it. False
// when the container would be incomplete; `path` is then untouched.
bool PackTJM(const std::string& tjmName, const std::string& tpsName, const std::string& path,
             std::string* error = nullptr);

}  // namespace exportcontrol::pages
