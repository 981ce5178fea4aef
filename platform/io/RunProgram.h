#pragma once
// Running a helper program to completion: no shell, PATH looked up, no input, its output
// and errors written to a log file.
#include <string>
#include <vector>

namespace platform::io {

// Runs args[0] with args; true when it exits with 0. Otherwise false with a one-line
// reason: it could not start, or "<name> failed: " and the start of the log (`name`
// defaults to args[0]).
bool RunProgramLogged(const std::vector<std::string>& args, const std::string& logPath, std::string* error,
                      const std::string& name = {});

}  // namespace platform::io
